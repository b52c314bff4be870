/*
 * Checks Position, its two limits and the selection, as set by code and by the mouse. Both ways
 * must cut values to whole samples, keep Position between the limits and report only real changes.
 * Tests set marks or send mouse messages and then compare the five marks, the recorded events and
 * some pixels. The last ones compare partial painting with a full repaint, replace the mouse
 * handler, and let a notification clear, reload or destroy the editor that sent it.
 */
#include <tests/waveeditor/Editor.h>

#include <random>

namespace marvix::test {
namespace {

/// Pixel 8 stands for byte 0, and each later pixel x for byte (x - 7) * 100.
class Marking : public Editor {
protected:
    // 38400 bytes over 384 columns make 100 bytes a column. The pixel numbers in the tests rest on
    // this size, so those that load their own wave keep the same ratio where they convert pixels
    // to bytes.
    void SetUp() override { Load(RandomBytes(38400)); }
};

TEST_F(Marking, SettersKeepTheMarksOnSamplesAndInOrder) {
    editor.Position = 7;
    EXPECT_EQ(editor.Position, 6);
    // Cut to 6 again, so nothing changes and nothing is reported. The same goes for the limit
    // below, which is cut to the last sample, where it already stands.
    editor.Position = 7;
    editor.PositionMax = 50000;
    EXPECT_THAT(TakeEvents(), ElementsAre("position"));

    // Cut to 16000, which lies above Position, so the limit pushes Position along, and that is
    // reported first.
    editor.PositionMin = 16001;
    EXPECT_THAT(TakeEvents(), ElementsAre("position", "min"));
    editor.Position = 10;
    editor.PositionMax = 10;
    EXPECT_EQ(marks(), (Marks{16000, 16000, 16000, 0, 0}));
    EXPECT_THAT(TakeEvents(), ElementsAre("max"));

    // The ends are cut to samples, 38398 and 20, but keep their order. The second call comes to
    // the same pair and is therefore not reported.
    ASSERT_EQ(editor.Select(50000, 21), 0);
    ASSERT_EQ(editor.Select(38399, 20), 0);
    EXPECT_EQ(marks(), (Marks{16000, 16000, 16000, 38398, 20}));
    EXPECT_THAT(TakeEvents(), ElementsAre("selection"));

    editor.Clear();
    events.clear();
    // Without a wave there are no samples to be cut to, so the value is kept as given, and no
    // event is sent.
    editor.Position = -7;
    EXPECT_EQ(editor.Position, -7);
    EXPECT_EQ(editor.Select(0, 10), 52);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(Marking, TimesAreThoseOfTheColumns) {
    // The text belongs to the column that shows the mark, not to the mark's own byte. The column
    // nearest to 15990 stands for 16000, exactly one second, while the direct conversion below
    // gives 0.99.
    editor.Position = 15990;
    EXPECT_EQ(editor.PositionAsTime, "00:01");
    editor.TimeFormat = TTimeFormat::MMSSUU;
    EXPECT_EQ(editor.FmtByteToTime(15990), "00:00:99");
    ASSERT_EQ(editor.Select(4000, 8000), 0);
    EXPECT_EQ(editor.PositionMinAsTime, "00:00:00");
    EXPECT_EQ(editor.PositionMaxAsTime, "00:02:39");
    EXPECT_EQ(editor.SelStartAsTime, "00:00:25");
    editor.TimeFormat = TTimeFormat::MMSST;
    EXPECT_EQ(editor.SelEndAsTime, "00:00:5");
}

TEST_F(Marking, DraggingSelectsAndAClickSelectsNothing) {
    Load(Bytes(38400));
    // Pixels 207 and 107 are bytes 20000 and 10000. Dragging to the left still gives ordered ends,
    // unlike Select, and both end columns are coloured.
    Drag(207, 50, 107);
    EXPECT_EQ(marks(), (Marks{0, 0, 38398, 10000, 20000}));
    EXPECT_EQ(ColorAt(106, 20), clWhite);
    EXPECT_EQ(ColorAt(107, 20), editor.SelectionBackColor);
    EXPECT_EQ(ColorAt(207, 20), editor.SelectionBackColor);

    Drag(307, 50, 307);
    EXPECT_FALSE(editor.SelectionIsActive());
    EXPECT_EQ(ColorAt(307, 20), clWhite);
    // Two neighbouring samples share one column, which must still be shown as selected, unlike the
    // click above.
    ASSERT_EQ(editor.Select(30000, 30002), 0);
    EXPECT_EQ(ColorAt(307, 20), editor.SelectionBackColor);
}

TEST_F(Marking, MarkersPushTheLineAndStopAtEachOther) {
    Load(Bytes(38400));
    Drag(10, 50, 59);  // the line, taken two pixels off
    EXPECT_EQ(editor.Position, 5000);
    // A marker keeps the distance at which it was taken. The upper one stands at pixel 391, is
    // taken at 393 and dropped at 209, so it lands at 207, byte 20000.
    Drag(393, 95, 209);
    EXPECT_THAT(TakeEvents(), ElementsAre("position", "max"));
    // Taken two pixels to the left of pixel 8, so it lands at 107, byte 10000, and pushes Position
    // there from 5000.
    Drag(6, 5, 105);
    EXPECT_EQ(marks(), (Marks{10000, 10000, 20000, 0, 0}));
    EXPECT_THAT(TakeEvents(), ElementsAre("position", "min"));
    EXPECT_EQ(ColorAt(106, 8), clSilver);

    // The pixel stands for byte 34300, beyond the upper limit, so Position stops at 20000.
    Mouse(WM_RBUTTONUP, 350, 50);
    EXPECT_EQ(editor.Position, 20000);
    Drag(105, 5, 900);
    EXPECT_EQ(marks(), (Marks{20000, 20000, 20000, 0, 0}));
}

TEST_F(Marking, TheCursorShowsWhatMayBeDragged) {
    editor.Position = 10000;
    const auto grips = [&](int x, int y) {
        Mouse(WM_MOUSEMOVE, x, y);
        return editor.CurrentCursor() == TCursor::crSizeWE;
    };
    // Position is at pixel 107 and can be taken up to two pixels away, but not in row 8. The
    // limits stand at pixels 8 and 391, and their grips lie on the outer side: 395 is one, 390 is
    // not.
    const std::tuple<int, int, bool> cases[] = {
        {109, 50, true}, {110, 50, false}, {107, 8, false}, {4, 4, true},    {3, 4, false},
        {1, 92, true},   {1, 94, false},   {395, 4, true},  {396, 4, false}, {390, 4, false},
    };
    for (const auto& [x, y, grip] : cases) EXPECT_EQ(grips(x, y), grip) << x << ", " << y;

    // With all three switched off, neither the cursor, a drag nor the right button may respond.
    editor.MouseCanSetPosition = editor.MouseCanSetPositionLimits = false;
    editor.MouseCanSetSelection = false;
    EXPECT_FALSE(grips(107, 50) || grips(4, 4));
    Drag(107, 50, 200);
    Drag(4, 4, 200);
    Mouse(WM_RBUTTONUP, 200, 50);
    EXPECT_EQ(marks(), (Marks{10000, 0, 38398, 0, 0}));
}

TEST_F(Marking, DraggingOutOfTheWindowScrolls) {
    Load(RandomBytes(78400), Mono16, 200);
    // At this zoom there are 784 columns, again 100 bytes each. Pixel 450 is byte 44300, and the
    // view scrolls until that point is 5 pixels inside the right edge: 450 - 395 = 55.
    Drag(107, 40, 450);
    EXPECT_EQ(editor.HorzScrollBar.Position, 55);
    EXPECT_EQ(editor.SelEnd, 44300);
    // The view is now scrolled by 55, so the drag runs from pixel 157 of the picture, byte 15000,
    // to pixel 35, byte 2800. Scrolling to 30 leaves 5 pixels to the left of it.
    Drag(102, 40, -20);
    EXPECT_EQ(editor.HorzScrollBar.Position, 30);
    EXPECT_EQ(marks(), (Marks{0, 0, 78398, 2800, 15000}));
}

TEST_F(Marking, TheLineStandsInTheMiddleOfAWideSample) {
    // Three samples over 384 columns get 128 columns each, and sample 1 covers pixels 135 to 262.
    // The middle is 198.5, so the line is at 198, and the mouse anywhere on the sample, such as at
    // 140, is drawn to that pixel.
    Load(Bytes(3, 128), Mono8);
    editor.Position = 1;
    EXPECT_EQ(editor.cfByteToPixelMin(1), 135);
    EXPECT_EQ(editor.cfByteToPixelMax(1), 262);
    EXPECT_EQ(ColorAt(198, 20), clRed);
    EXPECT_EQ(TMouseWaveSelect(&editor).cfRound(140, 1), 198);
}

TEST_F(Marking, MovingMarksLeavesWhatAFullRepaintWould) {
    // The fixed seed makes a failing step repeat in the next run.
    std::minstd_rand random(1);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    // At this zoom there are 584 columns: the first two sizes have fewer samples than columns, the
    // last has many samples in each.
    for (const int size : {40, 600, 50000}) {
        Load(RandomBytes(size), Mono16, 150);
        for (int step = 0; step < 40; ++step) {
            Application.ProcessMessages();
            // Pixel positions of marks count from the start of the picture, mouse positions from
            // the window's edge. Step 4 needs the difference to hit the upper marker.
            const int scroll = editor.HorzScrollBar.Position;
            switch (step % 5) {
                case 0: editor.PositionMin = below(size / 2); break;
                case 1: editor.PositionMax = below(size); break;
                case 2: Mouse(WM_RBUTTONUP, below(400), 40); break;
                case 3: Drag(below(400), 40, below(600) - 100); break;
                case 4: Drag(editor.cfByteToPixelMax(editor.PositionMax) - scroll, 5, below(400));
            }
            ASSERT_LE(editor.PositionMin, editor.Position);
            ASSERT_LE(editor.Position, editor.PositionMax);
            // The copy must be taken before Redraw paints over the surface; it holds what the
            // partial updates left behind.
            const HBITMAP drawn = editor.Surface()->Clone();
            editor.Redraw();
            ASSERT_TRUE(std::ranges::equal(drawn->Bits(), editor.Surface()->Bits()))
                << size << " bytes, step " << step;
        }
    }
}

TEST_F(Marking, AnotherHandlerGetsTheMouseAndTheSettersStillWork) {
    struct Scrubber : TMouseHandler {
        explicit Scrubber(QXWaveEditor& target) : editor(target) {}
        void MouseDown(TMouseButton, TShiftState, int, int) override {}
        void MouseUp(TMouseButton, TShiftState, int, int) override {}
        void MouseMove(TShiftState shift, int x, int) override {
            // The plain conversion from pixel to byte holds because this wave is shown unscrolled.
            // Without Ctrl nothing happens, so the drag below must leave the marks alone.
            if (shift.Has(TShiftFlag::ssCtrl)) editor.Position = (x - 7) * 100;
        }
        QXWaveEditor& editor;
    };
    editor.SetMouseHandler(std::make_unique<Scrubber>(editor));
    Drag(200, 50, 300);
    SendMessage(window, WM_MOUSEMOVE, MK_CONTROL, PackPoint(107, 50));
    EXPECT_EQ(marks(), (Marks{10000, 0, 38398, 0, 0}));
    EXPECT_EQ(ColorAt(107, 20), clRed);
}

TEST_F(Marking, AHandlerMayDoAnythingToItsEditor) {
    using Owner = std::unique_ptr<QXWaveEditor>;
    // Only 6 bytes, so the marks the victim had before lie outside the wave that its handler
    // loads.
    const std::string other = folder.Write("other.wav", WaveImage(Bytes(6)));
    const std::function<void(Owner&)> deeds[] = {
        [](Owner& victim) { victim->Clear(); },
        [&](Owner& victim) { EXPECT_EQ(victim->WaveLoad(other, 10), 0); },
        [](Owner& victim) { victim->SetMouseHandler(nullptr); },
        [](Owner& victim) { victim.reset(); },
    };
    const std::function<void(QXWaveEditor&)> causes[] = {
        [](QXWaveEditor& victim) { victim.PositionMin = 3000; },
        [](QXWaveEditor& victim) { SendMessage(victim.Handle, WM_MOUSEMOVE, 0, PackPoint(99, 5)); },
        [](QXWaveEditor& victim) { EXPECT_EQ(victim.EditDelete(), 0); },
    };
    for (const auto& deed : deeds) {
        for (const auto& cause : causes) {
            Owner victim = std::make_unique<QXWaveEditor>();
            ASSERT_EQ(victim->cfWaveLoad(path, 100, 50, 0, -1, 100, 200, 0), 0);
            // Takes hold of the lower marker, so that the mouse move among the causes continues a
            // drag and pushes Position from 50.
            SendMessage(victim->Handle, WM_LBUTTONDOWN, 0, PackPoint(6, 5));
            int calls = 0;
            victim->OnPositionChange = [&](TObject*) {
                // The deed can change Position itself and so call this handler again; only the
                // first call may act, or it would repeat itself or use an editor already gone.
                if (++calls == 1) deed(victim);
            };
            cause(*victim);
            // Handles messages still waiting, which may be meant for a window that no longer
            // exists.
            Application.ProcessMessages();
            EXPECT_GT(calls, 0);
            if (victim) {
                // A surviving editor must not just have come through the call, but still be able
                // to load.
                EXPECT_EQ(victim->WaveLoad(path, 100), 0);
            }
        }
    }
}

}  // namespace
}  // namespace marvix::test
