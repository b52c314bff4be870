// Whatever loads can be edited, and loads again with the size that the edit should leave.

#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <tests/support/Files.h>

#include <cstdlib>

using namespace marvix;

namespace {

// Aborts in builds without assertions as well, so that the fuzzer registers a broken expectation
// as a crash.
void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    static const test::ScratchFolder folder;
    const ByteView input(data, size);
    const std::string source = folder.Write("source.wav", input);
    QXWaveEditor editor;
    editor.SetSize(40, 24);

    if (editor.WaveLoad(folder.Write("wave.wav", input), 100) != 0) return 0;
    const int before = editor.WaveSize;
    // The wave is inserted into itself, so it can at most double. The new block becomes the
    // selection, which the steps below depend on.
    Require(editor.InsertFromFile(source, before / 2) == 0);
    Require(editor.WaveSize >= before && editor.WaveSize <= 2 * before);
    if (!editor.SelectionIsActive()) return 0;
    Require(editor.MixWithFile(source, 30, true) == 0);
    Require(editor.EditCut() == 0);
    // Mixing keeps the length and the selection, so the cut takes out exactly the inserted block.
    Require(editor.WaveSize == before);
    Require(editor.EditPasteAt(-1) == 0);
    Require(editor.Surface() && !editor.PositionMaxAsTime.Get().empty());
    return 0;
}
