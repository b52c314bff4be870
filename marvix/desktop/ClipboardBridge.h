#pragma once

#include <marvix/platform/base/Scope.h>
#include <marvix/platform/drawing/Clipboard.h>

#include <QMimeData>
#include <QPointer>

namespace marvix {

/// Keeps the package's clipboard and the desktop's alike. What another program offers is fetched
/// only when it is pasted.
class ClipboardBridge : public QObject {
public:
    ClipboardBridge();
    ~ClipboardBridge() override;

private:
    void Export();
    void Import();

    QPointer<QMimeData> FExported;  // Qt deletes it when somebody else takes the clipboard
    ScopedValue<decltype(TClipboard::OnExport)> FHook{Clipboard().OnExport, [this] { Export(); }};
};

}  // namespace marvix
