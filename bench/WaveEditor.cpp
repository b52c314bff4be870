#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <bench/Figures.h>
#include <tests/support/Files.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>

using namespace marvix;

namespace {

/// From the mouse message to the finished pixels.
double MillisecondsPerDragStep(QXWaveEditor& editor) {
    constexpr int Steps = 50;
    const auto mouse = [&](UINT message, int x) {
        SendMessage(editor.Handle, message, MK_LBUTTON, PackPoint(x, 100));
        if (!editor.Surface() || (x > 100 && !editor.SelectionIsActive()))
            throw Exception("No drag");
    };
    const double seconds = bench::BestSeconds(5, [&] {
        mouse(WM_LBUTTONDOWN, 100);
        for (int step = 1; step <= Steps; ++step) mouse(WM_MOUSEMOVE, 100 + 30 * step);
        mouse(WM_LBUTTONUP, 100);
    });
    return 1000 * seconds / Steps;
}

}  // namespace

int main() {
    const test::ScratchFolder folder;
    const std::string file = folder / "noise.wav";
    test::OutputOf(
        {"sox", "-n", "-r", "50000", "-c", "2", "-b", "16", file, "synth", "500", "noise"});

    QXWaveEditor editor;
    editor.SetSize(1920, 300);
    const auto load = [&] { marvix::test::Check(editor.WaveLoad(file, 100)); };
    bench::Report("memory to load 100 MB into 1920 x 300 pixels", bench::PeakGrowthMiB(load), "MiB",
                  "about twice the view's 1.6 MiB");
    bench::Compare("loading 100 MB", bench::BestSeconds(5, load), "sox stat",
                   bench::BestSeconds(3,
                                      [&] {
                                          test::OutputOf({"sox", file, "-n", "stat"});
                                      }),
                   "s", "ratio at most 0.5");
    for (const int zoom : {100, 500}) {
        marvix::test::Check(editor.WaveLoad(file, static_cast<float>(zoom)));
        bench::Report("a step of a drag, 1920 x 300 pixels, zoom " + std::to_string(zoom),
                      MillisecondsPerDragStep(editor), "ms", "at most 16");
    }
}
