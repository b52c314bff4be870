#pragma once

#include <memory>

namespace marvix {

/// Joins the package to a Qt application for as long as it exists:
///
///  - Qt's event loop runs the components, and its windows live on while a component pumps.
///  - The package's clipboard is the desktop's: CF_WAVE is "audio/wav", CF_BITMAP an image.
///  - Message boxes, the telephony dialogs and the hourglass appear on the screen.
///
/// There is one at a time, on the thread of the components, within the life of the QApplication.
class Desktop {
public:
    Desktop();
    ~Desktop();

    /// Whether the environment names a screen. Without one, a QApplication aborts the program.
    [[nodiscard]] static bool HasScreen();

private:
    struct Bridges;
    std::unique_ptr<Bridges> FBridges;
};

}  // namespace marvix
