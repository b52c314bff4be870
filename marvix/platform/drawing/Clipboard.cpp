#include <marvix/platform/drawing/Clipboard.h>
#include <marvix/platform/drawing/Graphics.h>

#include <utility>

namespace marvix {
namespace {

// Not a member of the clipboard: a viewer with static lifetime may leave after that is gone.
HWND firstViewer = 0;

void TellViewers() {
    SendMessage(firstViewer, WM_DRAWCLIPBOARD, 0, 0);
}

}  // namespace

void TClipboard::Close() {
    if (FOpenCount == 0 || --FOpenCount > 0 || !std::exchange(FChanged, false)) return;
    Raise(OnExport);
    TellViewers();
}

void TClipboard::Clear() {
    Open();
    FContent.clear();
    FChanged = true;
    Close();
}

void TClipboard::SetAsHandle(WORD format, THandle data) {
    Open();
    if (!FChanged) Clear();
    FContent[format] = [data = std::move(data)] { return data; };
    Close();
}

void TClipboard::Assign(TPersistent* source) {
    auto* const picture = dynamic_cast<TPicture*>(source);
    TGraphic* const graphic = picture ? picture->Graphic.Get() : dynamic_cast<TGraphic*>(source);
    if (!graphic) return TPersistent::Assign(source);

    WORD format = 0;
    THandle data;
    HPALETTE palette;
    graphic->SaveToClipboardFormat(format, data, palette);
    Open();
    SetAsHandle(format, std::move(data));
    if (palette) SetAsHandle(CF_PALETTE, std::move(palette));
    Close();
}

THandle TClipboard::GetAsHandle(WORD format) const {
    const auto found = FContent.find(format);
    if (found == FContent.end()) return {};
    // A copy, because the content can change while another program is asked for its data.
    const auto fetch = found->second;
    return fetch();
}

void TClipboard::Import(Content content) {
    FContent = std::move(content);
    TellViewers();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

HWND SetClipboardViewer(HWND viewer) {
    return std::exchange(firstViewer, viewer);
}

void ChangeClipboardChain(HWND leaving, HWND next) {
    if (firstViewer == leaving) {
        firstViewer = next;
    } else {
        SendMessage(firstViewer, WM_CHANGECBCHAIN, leaving, static_cast<LPARAM>(next));
    }
}

}  // namespace marvix
