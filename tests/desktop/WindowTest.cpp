// The wave-editor example on an X server, worked with xdotool and watched through its frame buffer.

#include <marvix/platform/drawing/Colors.h>
#include <marvix/platform/loop/Waits.h>

#include <tests/support/Process.h>
#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

#include <csignal>
#include <fstream>

namespace marvix::test {
namespace {

constexpr TColor Margin = 0xFF953D;
constexpr TColor Selected = 0xEBB99D;

bool Eventually(const std::function<bool()>& done) {
    for (const TimePoint deadline = DeadlineAfter(60s); Clock::now() < deadline; Sleep(20ms)) {
        if (done()) return true;
    }
    return false;
}

/// The view is 800 pixels wide, and so is the screen. Points count from the view's top left.
class Window : public testing::Test {
protected:
    ~Window() override {
        example.reset();
        server.Signal(SIGTERM);  // so that it removes its socket
        server.Join();
    }

    /// Starts the example on a file of such a length that pixel x shows byte (x - 7) * 100.
    void Open(int zoom) {
        Samples noise = SamplesOf(RandomBytes((8 * zoom - 16) * 100));
        for (auto& sample : noise) sample /= 2;  // leaves some background to look at
        samples = BytesOf(noise);
        folder.Write("call.wav", WaveImage(samples));

        ASSERT_TRUE(Eventually([&] { return server.Output().ends_with('\n'); })) << server.Errors();
        onScreen.environment = {"DISPLAY=:" + std::string(Trim(server.Output())),
                                "QT_QPA_PLATFORM=xcb", "QT_SCREEN_SCALE_FACTORS=1",
                                "XDG_RUNTIME_DIR=" + folder.Path()};
        example.emplace(CommandLine{Example("wave-editor"), path, "--zoom", std::to_string(zoom)},
                        onScreen);
        ASSERT_TRUE(Eventually([&] {
            for (top = 0; top < 100; ++top) {
                if (ColorAt(400, 0) == Margin) return true;
            }
            return false;
        })) << example->Errors();
        // The first paint may have come while that search was already inside the margin.
        while (top > 0 && ColorAt(400, -1) == Margin) --top;
        Do({"search", "--onlyvisible", "--name", "^call.wav$", "windowfocus", "--sync"});
    }

    void Do(CommandLine command) {
        command.insert(command.begin(), "xdotool");
        OutputOf(command, onScreen);
    }

    void MoveTo(int x, int y) { Do({"mousemove", std::to_string(x), std::to_string(top + y)}); }

    void Drag(int x, int y, int toX) {
        MoveTo(x, y);
        Do({"mousedown", "1"});
        MoveTo(toX, y);
        Do({"mouseup", "1"});
    }

    /// The frame buffer is a file that ends with its pixels, four bytes each.
    [[nodiscard]] TColor ColorAt(int x, int y) const {
        std::ifstream screen(folder / "Xvfb_screen0", std::ios::binary);
        screen.seekg(-4 * (800 * (400 - top - y) - x), std::ios::end);
        char pixel[4] = {};
        screen.read(pixel, 3);
        return RgbToColor(LoadLittleEndian<TRgb>(AsBytes({pixel, 4})));
    }

    [[nodiscard]] bool Shows(int x, TColor color) const {
        return Eventually([&] { return ColorAt(x, 12) == color; });
    }

    [[nodiscard]] bool FileHolds(std::initializer_list<std::pair<int, int>> runs) const {
        Bytes expected;
        for (const auto& [first, end] : runs) {
            Append(expected, ByteView(samples).subspan(first, end - first));
        }
        // ReadBytes would fail on a file that is cut while it is being read.
        return Eventually([&] {
            std::ifstream file(path, std::ios::binary);
            return Bytes(std::istreambuf_iterator(file), {}) == WaveImage(expected);
        });
    }

    ScratchFolder folder;
    const std::string path = folder / "call.wav";
    Bytes samples;
    Process server{{"Xvfb", "-displayfd", "1", "-screen", "0", "800x400x24", "-nocursor",
                    "-noreset", "-nolisten", "tcp", "-fbdir", folder.Path()}};
    ProcessOptions onScreen;
    std::optional<Process> example;
    int top = 0;
};

TEST_F(Window, TheMouseMovesTheMarksAndScrolls) {
    ASSERT_NO_FATAL_FAILURE(Open(200));
    Drag(8, 50, 300);
    ASSERT_TRUE(Shows(300, clRed));
    Drag(6, 5, 98);
    ASSERT_TRUE(Shows(99, clSilver));
    EXPECT_EQ(ColorAt(100, 12), clWhite);

    Drag(200, 232, 799);  // the scroll bar's thumb, to the far end
    ASSERT_TRUE(Shows(795, Margin));
    Drag(793, 5, 602);
    ASSERT_TRUE(Shows(601, clSilver));
    Drag(107, 50, 207);
    ASSERT_TRUE(Shows(207, Selected));
    Do({"key", "Delete"});
    EXPECT_TRUE(FileHolds({{0, 90000}, {100002, 158400}}));
}

TEST_F(Window, CutsPastesAndSharesTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(Open(100));
    Drag(107, 50, 207);
    ASSERT_TRUE(Shows(207, Selected));
    Do({"key", "ctrl+x"});
    ASSERT_TRUE(FileHolds({{0, 10000}, {20002, 78400}}));
    const std::string cut =
        OutputOf({"xclip", "-o", "-selection", "clipboard", "-t", "audio/wav"}, onScreen);
    EXPECT_TRUE(
        std::ranges::equal(WaveSamples(AsBytes(cut)), std::span(samples).subspan(10000, 10002)));

    Do({"key", "ctrl+v"});
    ASSERT_TRUE(FileHolds({{10000, 20002}, {0, 10000}, {20002, 78400}}));

    const std::string block = folder.Write("block.wav", WaveImage(ByteView(samples).first(500)));
    const Process xclip({"xclip", "-quiet", "-selection", "clipboard", "-t", "audio/wav", block},
                        onScreen);
    ASSERT_TRUE(Eventually([&] {
        return OutputOf({"xclip", "-o", "-selection", "clipboard", "-t", "audio/wav"}, onScreen) ==
               ReadText(block);
    }));
    Do({"key", "ctrl+v"});
    EXPECT_TRUE(FileHolds({{0, 500}, {10000, 20002}, {0, 10000}, {20002, 78400}}));
}

TEST_F(Window, TheWaveFollowsTheWindowHoweverSmallItHasBeen) {
    ASSERT_NO_FATAL_FAILURE(Open(200));
    Do({"getwindowfocus", "windowsize", "--sync", "800", "48"});
    Do({"getwindowfocus", "windowsize", "--sync", "800", "380"});
    EXPECT_TRUE(Eventually([&] { return ColorAt(8, 300) == clRed; }));
}

TEST(WaveEditorExample, SaysWhyItCannotStart) {
    Process example({Example("wave-editor"), "/no/such.wav"});
    EXPECT_EQ(example.Join(), 1);
    EXPECT_THAT(example.Errors(), HasSubstr("was not found"));
}

}  // namespace
}  // namespace marvix::test
