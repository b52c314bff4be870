#pragma once

#include <marvix/foundation/ComponentBase.h>
#include <marvix/imaging/UnitQXGraphic.h>
#include <marvix/platform/controls/ScrollingWinControl.h>
#include <marvix/waveeditor/ColumnTable.h>
#include <marvix/waveeditor/MouseHandler.h>

#include <array>

namespace marvix {

/// Minutes and seconds: "01:05"; with tenths: "01:05:2"; with hundredths: "01:05:25".
enum class TTimeFormat { MMSS, MMSST, MMSSUU };

struct OpenWave;

/// Shows a PCM WAVE file as an envelope, with a position line, two limit markers and a selected
/// block, and edits it in place on the disk. It plays nothing, and there is no undo.
///
/// All positions are byte offsets into the file's samples. The editor works without a screen: see
/// Snapshot() for its picture, and the desktop library for a window.
class QXWaveEditor : public TCMP_ComponentVCL2 {
public:
    explicit QXWaveEditor(TComponent* owner = nullptr);
    ~QXWaveEditor() override;

    // Loading

    /// Shows a file in a view that is `zoom` percent (10 to 500) of the control's width. The view
    /// keeps its size until the next load. A bad zoom or a file that does not open changes nothing;
    /// any later failure leaves the editor empty. The file is not kept open.
    [[nodiscard]] int WaveLoad(const WideString& fileName, float zoom);

    /// The same, with the marks and the scroll position to begin with. A mark that is negative or
    /// beyond the end goes to the last sample.
    [[nodiscard]] int cfWaveLoad(WideString fileName, float zoom, int position, int positionMin,
                                 int positionMax, int selStart, int selEnd, int hScrollPos);

    /// Empties the editor. The format properties and WaveZoom keep their values.
    void Clear();

    [[nodiscard]] bool cfGetIsEmpty() const { return !FLoaded; }

    // The selected block reaches from the sample at SelStart to the sample at SelEnd, both
    // included. Edits take its ends in either order, negative ones as 0, and widen it to whole
    // frames.

    [[nodiscard]] int Select(int selStart, int selEnd);
    [[nodiscard]] bool SelectionIsActive() const { return FLoaded && FSelStart != FSelEnd; }

    // Editing. A change that fails leaves the file as it was and still loaded; one that succeeds
    // loads it again. Deleting and inserting drop the chunks that follow the samples. A file that
    // somebody else has open is not touched (errors::FileInUse).

    [[nodiscard]] int EditCopy();
    [[nodiscard]] int EditCut();
    [[nodiscard]] int EditDelete();

    /// Both insert in front of `pos` and select what is new; -1, and any position from the last
    /// sample on, append. The source must have the format of the loaded file.
    [[nodiscard]] int EditPasteAt(int pos);
    [[nodiscard]] int InsertFromFile(const WideString& fileName, int pos);

    /// Blends another file into the block, with `percent` (0 to 100) as its share. When it is
    /// shorter than the block, it repeats with `loop`, and otherwise leaves the rest alone.
    [[nodiscard]] int MixWithFile(const WideString& fileName, int percent, bool loop);

    /// Writes the block as a new file, or over an existing one other than the loaded file.
    [[nodiscard]] int CopyToFile(const WideString& fileName);

    [[nodiscard]] bool CanCopy() const { return SelectionIsActive(); }
    [[nodiscard]] bool CanPaste() const { return FLoaded && Clipboard().HasFormat(CF_WAVE); }

    // The view

    /// The time at a position of the loaded file, in TimeFormat.
    [[nodiscard]] AnsiString FmtByteToTime(int bytePos) const;

    /// The pixel of the view that shows a position. Where several do: the first, the middle one and
    /// the last. The left margin for a view without columns.
    [[nodiscard]] int cfByteToPixelMin(int bytePos) const;
    [[nodiscard]] int cfByteToPixelPos(int bytePos) const;
    [[nodiscard]] int cfByteToPixelMax(int bytePos) const;

    /// Draws margins and columns; with `onControl` only the columns, as the window has them.
    void DrawWaveOnCanvas(TCanvas* canvas, bool onControl) const;

    void Redraw();      ///< shows the view as it was last drawn
    void PaintEmpty();  ///< draws and shows a view without a wave
    void Resized();     ///< PaintEmpty, if the editor is empty and has its window

    /// Replaces the handler. An editor that has none when it gets its window takes a
    /// TMouseWaveSelect.
    void SetMouseHandler(std::unique_ptr<TMouseHandler> handler);

    /// The mouse, in the pixels of the view. These pass it on to the handler.
    void ImageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ImageMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void ImageMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

    // Colours. A new one shows when its part is next drawn.

    TColor OutOfRangeWaveColor = clBlack;
    TColor OutOfRangeBackColor = clSilver;
    TColor InRangeWaveColor = clBlue;
    Property<TColor> InRangeBackColor =
        Accessors<&QXWaveEditor::FInRangeBackColor, &QXWaveEditor::cfSetInRangeBackColor>(this);
    TColor SelectionWaveColor = clBlue;
    TColor SelectionBackColor = 0xEBB99D;
    TColor PositionLineColor = clRed;
    Property<TColor> MarginColor =
        Accessors<&QXWaveEditor::FMarginColor, &QXWaveEditor::cfSetMarginColor>(this);

    /// At most 15 pixels. A loaded view takes a new size at its next load.
    Property<int> MarginSize =
        Accessors<&QXWaveEditor::FMarginSize, &QXWaveEditor::cfSetMarginSize>(this);

    // The marks. A value is lowered to the start of its sample. Position stays between the limits,
    // and a limit pushes it along. While the editor is empty they are merely stored.

    Property<int> Position =
        Accessors<&QXWaveEditor::FPosition, &QXWaveEditor::cfSetPosition>(this);
    Property<int> PositionMin =
        Accessors<&QXWaveEditor::FPositionMin, &QXWaveEditor::cfSetPositionMin>(this);
    Property<int> PositionMax =
        Accessors<&QXWaveEditor::FPositionMax, &QXWaveEditor::cfSetPositionMax>(this);
    ReadOnly<int> SelStart = Getter<&QXWaveEditor::FSelStart>(this);
    ReadOnly<int> SelEnd = Getter<&QXWaveEditor::FSelEnd>(this);

    // The time of the column that shows a mark; empty while the view has no columns.

    ReadOnly<AnsiString> PositionAsTime = Getter<&QXWaveEditor::cfGetPositionAsTime>(this);
    ReadOnly<AnsiString> PositionMinAsTime = Getter<&QXWaveEditor::cfGetPositionMinAsTime>(this);
    ReadOnly<AnsiString> PositionMaxAsTime = Getter<&QXWaveEditor::cfGetPositionMaxAsTime>(this);
    ReadOnly<AnsiString> SelStartAsTime = Getter<&QXWaveEditor::cfGetSelStartAsTime>(this);
    ReadOnly<AnsiString> SelEndAsTime = Getter<&QXWaveEditor::cfGetSelEndAsTime>(this);
    TTimeFormat TimeFormat = TTimeFormat::MMSS;

    ReadOnly<bool> IsEmpty = Getter<&QXWaveEditor::cfGetIsEmpty>(this);
    ReadOnly<int> WaveSize = Getter<&QXWaveEditor::FWaveSize>(this);  ///< in bytes of samples
    ReadOnly<WideString> WaveFileName = Getter<&QXWaveEditor::FWaveFileName>(this);
    ReadOnly<float> WaveZoom = Getter<&QXWaveEditor::FWaveZoom>(this);
    ReadOnly<int> WaveSamplesPerSec = Getter<&QXWaveEditor::FWaveSamplesPerSec>(this);
    ReadOnly<int> WaveChannels = Getter<&QXWaveEditor::FWaveChannels>(this);
    ReadOnly<int> WaveBitsPerSample = Getter<&QXWaveEditor::FWaveBitsPerSample>(this);

    bool MouseCanSetPosition = true;
    bool MouseCanSetPositionLimits = true;
    bool MouseCanSetSelection = true;

    const int VertScrollBar = 0;  ///< the view never scrolls up or down

    // The marks that one operation has changed are reported in this order, once all have moved.
    // A load reports twice: when it has emptied the editor, and when it is done.

    TNotifyEvent OnPositionChange;
    TNotifyEvent OnPositionMinChange;
    TNotifyEvent OnPositionMaxChange;
    TNotifyEvent OnSelectionChange;

    TNotifyEvent OnEditChange;  ///< the clipboard has changed, and perhaps CanPaste with it

protected:
    void CreateHandle() override;
    void WndProc(TMessage& message) override;
    void cfWndProc(TMessage& message) override;

private:
    friend class TMouseWaveSelect;

    /// Which of the pixels that show one position is meant.
    enum class Snap { First, Middle, Last };

    // Lifecycle.cpp
    void cfSetInRangeBackColor(TColor color);
    void cfSetMarginColor(TColor color);
    void cfSetMarginSize(int size);
    [[nodiscard]] std::shared_ptr<TMouseHandler> ActiveMouseHandler() const;

    // Loading.cpp
    [[nodiscard]] int cfOpenFile(const WideString& fileName, DWORD flags, bool clearFirst,
                                 OpenWave& wave);
    [[nodiscard]] int BuildView(OpenWave& wave);
    [[nodiscard]] int ViewWidth() const;
    [[nodiscard]] int ViewHeight() const;
    [[nodiscard]] int ReadColumns(TStream& samples);
    void PlaceMarks(int position, int positionMin, int positionMax, int selStart, int selEnd);
    void DropWave();

    // Positions.cpp
    void ChangeMarks(const std::function<void()>& change);
    void cfSetPosition(int value);
    void cfSetPositionMin(int value);
    void cfSetPositionMax(int value);
    void PlaceLine(int value);
    void MoveLine(int pixel, bool force, bool fromMouse);
    void MoveMarker(bool isMin, int pixel, bool force, bool fromMouse);
    void MoveSelection(int pixA, int pixB, bool fromMouse);
    [[nodiscard]] int cfRound(int pixel, Snap kind) const;
    [[nodiscard]] int NearestColumnPixel(int pixel) const;
    [[nodiscard]] int BytePosAt(int pixel) const;
    [[nodiscard]] int SampleWithin(int bytePos) const;
    [[nodiscard]] AnsiString TimeAt(int pixel) const;
    [[nodiscard]] AnsiString cfGetPositionAsTime() const { return TimeAt(FPositionPixel); }
    [[nodiscard]] AnsiString cfGetPositionMinAsTime() const { return TimeAt(FPositionMinPixel); }
    [[nodiscard]] AnsiString cfGetPositionMaxAsTime() const { return TimeAt(FPositionMaxPixel); }
    [[nodiscard]] AnsiString cfGetSelStartAsTime() const { return TimeAt(FSelStartPixel); }
    [[nodiscard]] AnsiString cfGetSelEndAsTime() const { return TimeAt(FSelEndPixel); }
    [[nodiscard]] bool HasColumns() const { return !FColumns.empty(); }
    [[nodiscard]] int SampleSize() const { return FWaveBitsPerSample == 16 ? 2 : 1; }
    [[nodiscard]] int LastSample() const { return LastSampleOffset(FWaveSize, SampleSize()); }

    // Drawing.cpp
    [[nodiscard]] int Margin() const;
    [[nodiscard]] bool IsBetweenBands(int y) const;
    [[nodiscard]] bool NewView(int width, int height);
    void DrawMargins(TCanvas& canvas) const;
    void DrawColumn(TCanvas& canvas, int pixel, int x) const;
    void RedrawColumns();
    void DrawLine(int x);
    void cfRemoveLinePosition();
    void DrawMarker(bool isMin, int pixel, bool erase);
    void cfAfterDraw();

    // Editing.cpp
    [[nodiscard]] int CheckBlock() const;
    [[nodiscard]] int CheckInsertion(int pos) const;
    [[nodiscard]] int OpenToChange(OpenWave& wave);
    [[nodiscard]] int cfWriteStream(OpenWave& wave, TStream& stream, bool withFact);
    [[nodiscard]] int cfInsertStream(TStream& stream, int pos);
    [[nodiscard]] int cfMixWithStream(TStream& stream, int percent, bool loop);
    [[nodiscard]] int Reload(OpenWave& wave, int position, int positionMin, int positionMax,
                             int selStart, int selEnd);

    bool FLoaded = false;
    WideString FWaveFileName;
    int FWaveSize = 0;
    int FWaveSamplesPerSec = 0;
    int FWaveChannels = 0;
    int FWaveBitsPerSample = 0;
    float FWaveZoom = 0;
    std::vector<TWaveColumn> FColumns;

    // Each mark has a value, and the pixel at which it is drawn.
    int FPosition = 0, FPositionPixel = 0;
    int FPositionMin = 0, FPositionMinPixel = 0;
    int FPositionMax = 100, FPositionMaxPixel = 0;
    int FSelStart = 0, FSelStartPixel = 0;
    int FSelEnd = 0, FSelEndPixel = 0;

    TColor FInRangeBackColor = clWhite;
    TColor FMarginColor = 0xFF953D;
    int FMarginSize = 8;
    int FLoadedMarginSize = 0;  // the one that FColumns was made for

    // The line and the markers are not in the view; they are drawn over it, on the window.
    TQXGraphic FViewBitmap;
    TImage* const FImage = new TImage(*this);
    TCanvas FCanvas{GetDC()};
    bool FHandleReady = false;

    std::shared_ptr<TMouseHandler> FMouseHandler;
    HWND FNextClipboardViewer = 0;
    std::array<Byte, 2048> FCopyBuffer{};
};

namespace UnitQXWaveEditor {
void Register();
}

}  // namespace marvix
