// A window with a wave editor in it.

#include <marvix/desktop/ControlWidget.h>
#include <marvix/desktop/Desktop.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include "CommandLine.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

using namespace marvix;

namespace {

// Shows an editor that it does not own, so the editor must outlive the window. Menu actions call
// the editor, and the editor's events come back through ShowState, which refreshes the actions and
// the status bar.
class EditorWindow : public QMainWindow {
public:
    explicit EditorWindow(QXWaveEditor& editor) : FEditor(editor) {
        const QFileInfo file(QString::fromStdU16String(editor.WaveFileName.Get()));
        setWindowTitle(file.fileName());
        FView->setMinimumSize(100, 50);  // a load without room for a view empties the editor
        setCentralWidget(FView);
        statusBar()->addWidget(FTimes);

        // The lambdas refer to the editor itself and not to the constructor's parameter, so they
        // stay valid after the constructor returns.
        FCut = AddEdit("Cu&t", QKeySequence::Cut, [&] { return editor.EditCut(); });
        FCopy = AddEdit("&Copy", QKeySequence::Copy, [&] { return editor.EditCopy(); });
        FPaste = AddEdit("&Paste", QKeySequence::Paste,
                         [&] { return editor.EditPasteAt(editor.Position); });
        FDelete = AddEdit("&Delete", QKeySequence::Delete, [&] { return editor.EditDelete(); });

        editor.TimeFormat = TTimeFormat::MMSSUU;
        // One handler serves all five events. It is set after the actions exist, because ShowState
        // uses them.
        editor.OnPositionChange = editor.OnPositionMinChange = editor.OnPositionMaxChange =
            editor.OnSelectionChange = editor.OnEditChange = [this](TObject*) { ShowState(); };
        // No event has come yet, so the first state is shown by hand.
        ShowState();
        resize(sizeHint());
    }

    // The handlers capture `this` and the editor lives on, so they are removed before the window
    // goes.
    ~EditorWindow() override {
        FEditor.OnPositionChange = FEditor.OnPositionMinChange = FEditor.OnPositionMaxChange =
            FEditor.OnSelectionChange = FEditor.OnEditChange = nullptr;
    }

private:
    QAction* AddEdit(const QString& text, QKeySequence::StandardKey key,
                     std::function<int()> edit) {
        return FMenu->addAction(text, key, [this, edit] { Report(edit()); });
    }

    void Report(int error) const {
        if (error != 0) ShowMessage(FEditor.GetErrorMsg(error));
    }

    void ShowState() {
        // Cut, copy and delete all need something that can be copied, so one test decides for the
        // three.
        for (QAction* action : {FCut, FCopy, FDelete}) action->setEnabled(FEditor.CanCopy());
        FPaste->setEnabled(FEditor.CanPaste());
        std::string times = "Position " + FEditor.PositionAsTime.Get() + "    Limits " +
                            FEditor.PositionMinAsTime.Get() + " - " +
                            FEditor.PositionMaxAsTime.Get();
        if (FEditor.SelectionIsActive()) {
            times +=
                "    Selected " + FEditor.SelStartAsTime.Get() + " - " + FEditor.SelEndAsTime.Get();
        }
        FTimes->setText(QString::fromStdString(times));
    }

    // A view keeps the size that it was loaded in.
    void resizeEvent(QResizeEvent*) override {
        if (FEditor.IsEmpty) return;
        // The wave is loaded again at the new size. Zoom, position, limits, selection and scroll
        // position are read from the editor and passed back, so that resizing does not lose them.
        FEditor.SetSize(FView->width(), FView->height());
        const int error = FEditor.cfWaveLoad(
            FEditor.WaveFileName, FEditor.WaveZoom, FEditor.Position, FEditor.PositionMin,
            FEditor.PositionMax, FEditor.SelStart, FEditor.SelEnd, FEditor.HorzScrollBar.Position);
        // The message disappears after 5000 ms.
        if (error != 0) statusBar()->showMessage(FEditor.GetErrorMsg(error).c_str(), 5000);
    }

    QXWaveEditor& FEditor;
    // Members are initialised in this order before the constructor's body runs: FEditor must
    // precede FView, and FMenu is ready when AddEdit needs it. The window owns the widgets as
    // their parent.
    QWidget* FView = new ControlWidget(FEditor, this);
    QMenu* FMenu = menuBar()->addMenu("&Edit");
    QLabel* FTimes = new QLabel(this);
    QAction* FCut;
    QAction* FCopy;
    QAction* FPaste;
    QAction* FDelete;
};

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string zoom = "100";
    return Command("Edits a WAVE file in place. Drag to select; right-click to set the position.")
        .Argument("FILE", file, "a PCM WAVE file")
        .Option("--zoom", zoom, "the width of the wave in percent of the window's, 10 to 500")
        .Does([&] {
            QXWaveEditor editor;
            // The load needs a size before there is a window, and the first resize replaces this
            // one.
            editor.SetSize(800, 240);
            // A zoom that is not a number becomes 0, which lies below the 10 that the option's
            // description gives as its least.
            Check(editor.WaveLoad(file, static_cast<float>(ParseInteger(zoom).value_or(0))));
            // Asked before QApplication is constructed, since that ends the whole process when it
            // finds no display, and no exception could report it.
            if (!Desktop::HasScreen())
                throw std::runtime_error("There is no screen to show it on.");

            const QApplication application(argc, argv);
            const Desktop desktop;
            // Declared last and so destroyed first, while the application and the editor that it
            // uses still exist.
            EditorWindow window(editor);
            window.show();
            QApplication::exec();
        })
        .Run(argc, argv);
}
