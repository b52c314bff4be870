/*
 * Provides the fixture on which the editor tests are built. It loads a wave from a scratch file,
 * records the editor's notifications by name and plays the mouse through window messages, so tests
 * can compare marks, events and pixels. Loading empties the record, so what follows is due to the
 * test's own steps.
 */
#pragma once

#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

namespace marvix::test {

// Both rely on the defaults of SampleFormat, 8000 samples a second and one channel, so a second
// takes 16000 bytes in Mono16.
inline constexpr SampleFormat Mono8{.bits = 8};
inline constexpr SampleFormat Mono16{};

/// Position, the two limits and the two ends of the selection.
using Marks = std::array<int, 5>;

/// An editor with its window: 400 by 100 pixels, so 384 columns from pixel 8 on.
class Editor : public VirtualTime {
protected:
    Editor() {
        editor.OnPositionChange = Log("position");
        editor.OnPositionMinChange = Log("min");
        editor.OnPositionMaxChange = Log("max");
        editor.OnSelectionChange = Log("selection");
    }

    // The returned handler keeps the pointer, not the text, so the name must be a literal or live
    // as long.
    TNotifyEvent Log(const char* name) {
        return [this, name](TObject* sender) {
            EXPECT_EQ(sender, &editor);
            events.emplace_back(name);
        };
    }

    void LoadImage(ByteView image, float zoom = 100) {
        ASSERT_EQ(editor.WaveLoad(folder.Write("wave.wav", image), zoom), 0);
        events.clear();
    }

    void Load(ByteView samples, const SampleFormat& format = Mono16, float zoom = 100) {
        LoadImage(WaveImage(samples, format), zoom);
    }

    [[nodiscard]] Marks marks() const {
        return {editor.Position, editor.PositionMin, editor.PositionMax, editor.SelStart,
                editor.SelEnd};
    }

    // Empties the record too, so the next call shows only what happened in between.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    TColor ColorAt(int x, int y) { return RgbToColor(editor.Surface()->Pixel(x, y)); }

    // SendMessage returns after the message is handled, so results can be checked at once. The 0
    // means that no key or button is reported as held.
    void Mouse(UINT message, int x, int y) { SendMessage(window, message, 0, PackPoint(x, y)); }

    void Drag(int x, int y, int toX) {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_MOUSEMOVE, toX, y);
        Mouse(WM_LBUTTONUP, toX, y);
    }

    const std::string path = folder / "wave.wav";
    // Declared before the editor and so destroyed after it: a late notification still finds the
    // list.
    std::vector<std::string> events;
    QXWaveEditor editor;
    const HWND window = editor.Handle;
};

}  // namespace marvix::test
