#include <marvix/desktop/ControlWidget.h>
#include <marvix/desktop/Desktop.h>
#include <marvix/platform/tapi/FieldDialog.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWheelEvent>

namespace marvix::test {
namespace {

class OnDesktop : public testing::Test {
protected:
    /// Runs `action` from a timer of the package's, which shows that its loop is being served.
    void Soon(std::function<void()> action) {
        pending = std::move(action);
        ASSERT_TRUE(SetTimer(window, 1, 10));
    }

    std::string arguments[3] = {"test", "-platform", "offscreen"};
    char* argv[3] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
    int argc = 3;
    QApplication application{argc, argv};
    Desktop desktop;

    std::function<void()> pending;
    UniqueWindow window{[this](TMessage&) {
        KillTimer(window, 1);
        std::exchange(pending, {})();
    }};
};

TEST_F(OnDesktop, EachLoopServesTheOther) {
    bool qtRanInThePump = false;
    int turns = 0;
    Soon([&] {
        QTimer::singleShot(100, [&] { qtRanInThePump = true; });
        EXPECT_TRUE(Application.RunUntil([&] { return ++turns && qtRanInThePump; }, 60s));
        Application.RunFor(20ms);  // ends although Qt has nothing more to do
        QApplication::quit();
    });
    QApplication::exec();
    EXPECT_TRUE(qtRanInThePump);
    EXPECT_LT(turns, 20) << "the pump should sleep";
}

TEST_F(OnDesktop, ShowsMessageBoxesAndTheHourglass) {
    Soon([] {
        auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Grüße");
        box->accept();
    });
    ShowMessage("Grüße");
    EXPECT_FALSE(pending);
    {
        const auto hourGlass = ShowHourGlass();
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(OnDesktop, TheFieldDialogChangesValuesOnlyWhenAccepted) {
    FieldDialog fields{.title = "Modem",
                       .fields = {{"Area", "030"}, {"Dialling", "Tone", {"Pulse", "Tone"}}}};
    for (const bool accept : {false, true}) {
        Soon([&] {
            auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->findChild<QComboBox*>()->currentText(), "Tone");
            dialog->findChild<QComboBox*>()->setCurrentIndex(0);
            dialog->findChild<QLineEdit*>()->insert("9");
            dialog->done(accept);
        });
        EXPECT_EQ(ShowFieldDialog(fields), accept);
        EXPECT_EQ(fields.fields[0].value.ends_with('9'), accept);
        EXPECT_EQ(fields.fields[1].value, accept ? "Pulse" : "Tone");
    }
}

TEST_F(OnDesktop, PicturesCrossTheClipboardBothWays) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(2, 0, 0xFF123456);
    QApplication::clipboard()->setImage(image);
    TQXGraphic picture;
    picture.Assign(&Clipboard());
    EXPECT_EQ(picture.GetRGB(2, 0), 0x123456U);
    EXPECT_EQ(picture.GetRGB(2, 1), 0xFFFFFFU);

    for (const auto colors : {TQXIColorCount::qxiccTrueColor, TQXIColorCount::qxiccBlackWhite}) {
        picture.NewImage(5, 4, colors, nullptr, 0, 0);
        picture.SetRGB(4, 1, 0xFFFFFF);
        Clipboard().Assign(&picture);
        image = QApplication::clipboard()->image();
        EXPECT_EQ(image.pixel(4, 1), 0xFFFFFFFF);
        EXPECT_EQ(image.pixel(4, 2), 0xFF000000);
    }
}

TEST_F(OnDesktop, AWidgetSizesItsControlAndMayOutliveIt) {
    auto editor = std::make_unique<QXWaveEditor>();
    editor->MarginColor = clRed;
    ControlWidget widget(*editor);
    widget.resize(300, 50);
    widget.show();
    EXPECT_EQ(widget.grab().toImage().pixelColor(299, 25), Qt::red);
    editor.reset();
    widget.resize(310, 50);
    Application.ProcessMessages();
    EXPECT_NE(widget.grab().toImage().pixelColor(0, 25), Qt::red);
}

TEST_F(OnDesktop, TheWheelScrollsAZoomedView) {
    const ScratchFolder folder;
    QXWaveEditor editor;
    ASSERT_EQ(editor.WaveLoad(folder.Write("wave.wav", WaveImage(Bytes(5000))), 200), 0);
    ControlWidget widget(editor);
    widget.show();
    QWheelEvent turn({50, 50}, {50, 50}, {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &turn);
    EXPECT_GT(editor.HorzScrollBar.Position, 0);
}

}  // namespace
}  // namespace marvix::test
