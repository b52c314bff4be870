/*
 * Carries clipboard contents both ways between the package and Qt. A change on the desktop runs
 * Import, which registers fetch functions but reads no data; a change in the package runs Export,
 * which copies the data at once. FExported marks the bridge's own offer, so that it is not
 * imported back.
 */
#include <marvix/desktop/ClipboardBridge.h>
#include <marvix/desktop/Pictures.h>

#include <QClipboard>
#include <QGuiApplication>

namespace marvix {
namespace {

constexpr const char* WaveType = "audio/wav";

THandle FetchWave() {
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    const QByteArray image = offer ? offer->data(WaveType) : QByteArray();
    if (image.isEmpty()) return {};
    return HGLOBAL(std::make_shared<Bytes>(image.begin(), image.end()));
}

THandle FetchBitmap() {
    const HBITMAP bitmap = FromQt(QGuiApplication::clipboard()->image());
    return bitmap ? THandle(bitmap) : THandle();
}

}  // namespace

ClipboardBridge::ClipboardBridge() {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardBridge::Import);
    // Picks up what was on the desktop's clipboard before the bridge existed.
    Import();
}

ClipboardBridge::~ClipboardBridge() {
    if (!FExported) Clipboard().Import({});  // nothing can be fetched any more
}

void ClipboardBridge::Export() {
    // Set before setMimeData, whose change signal leads to Import, where this pointer is compared.
    FExported = new QMimeData;
    if (const auto wave = HandleAs<HGLOBAL>(Clipboard().GetAsHandle(CF_WAVE))) {
        FExported->setData(WaveType, QByteArrayView(*wave).toByteArray());
    }
    if (const auto bitmap = HandleAs<HBITMAP>(Clipboard().GetAsHandle(CF_BITMAP))) {
        FExported->setImageData(ToQt(*bitmap));
    }
    QGuiApplication::clipboard()->setMimeData(FExported);
}

void ClipboardBridge::Import() {
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    // A null offer must go on, even though FExported may be null too: it empties the package's
    // clipboard.
    if (offer && offer == FExported) return;
    TClipboard::Content content;
    if (offer && offer->hasFormat(WaveType)) content[CF_WAVE] = FetchWave;
    if (offer && offer->hasImage()) content[CF_BITMAP] = FetchBitmap;
    try {
        Clipboard().Import(std::move(content));
    } catch (...) {
        Application.HandleException(nullptr);  // a viewer's exception must not pass through Qt
    }
}

}  // namespace marvix
