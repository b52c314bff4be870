#include <marvix/foundation/Errors.h>
#include <marvix/imaging/TiffStructure.h>
#include <marvix/imaging/UnitQXAux1.h>
#include <marvix/platform/base/Scope.h>
#include <marvix/platform/base/Utf16.h>
#include <marvix/platform/drawing/DibSection.h>

#include <tiffio.h>

#include <map>
#include <utility>

namespace marvix {

struct TiffFile {
    TStream& stream;
    TTiffOpenMode mode;
    // Taken before anything moves the stream, since RollBack returns to these two values. It must
    // stay above structure, which is built from it.
    StreamOffset start = stream.Position;
    StreamOffset formerSize = stream.Size;
    TiffStructure structure{stream, start};
    // Closing the library can still write through the callbacks, so the stream and start that they
    // use are declared earlier and outlive it.
    CHandle<TIFF, ::TIFFClose> library;

    /// What the header of a new file covers. All else is written behind the end of the stream.
    Bytes overwritten;
    /// Where the file points to the page being written.
    TiffStructure::Offset link = 0;
    /// The values of that page's text tags, for which the library is given stand-ins.
    std::map<int, Bytes> texts;
    // Owns the bytes whose address TIFFGetField3 hands out, so that address holds only until the
    // private tag is asked for again or the file is closed.
    Bytes privateTag;
};

namespace {

using enum TTiffOpenMode;

TiffFile& FileOf(thandle_t client) {
    return *static_cast<TiffFile*>(client);
}

// A size beyond int becomes 0, so a request for 3,000,000,000 bytes moves nothing and the library
// sees a short count instead of a truncated size.
int IntOrZero(std::int64_t size) {
    return std::in_range<int>(size) ? static_cast<int>(size) : 0;
}

tmsize_t ReadProc(thandle_t client, void* buffer, tmsize_t size) {
    return FileOf(client).stream.Read(buffer, IntOrZero(size));
}

tmsize_t WriteProc(thandle_t client, void* buffer, tmsize_t size) {
    return FileOf(client).stream.Write(buffer, IntOrZero(size));
}

toff_t SeekProc(thandle_t client, toff_t offset, int whence) {
    TiffFile& file = FileOf(client);
    constexpr auto Failed = static_cast<toff_t>(-1);
    StreamOffset distance = 0;
    // Only an absolute offset needs the start added; the other origins are relative already. With
    // start at 100, seeking to 8 puts the stream at 108 and reports 8. A position before the start
    // counts as a failure.
    if (__builtin_add_overflow(whence == SEEK_SET ? file.start : 0, offset, &distance))
        return Failed;
    const StreamOffset position = file.stream.Seek(distance, static_cast<TSeekOrigin>(whence));
    return position < file.start ? Failed : static_cast<toff_t>(position - file.start);
}

toff_t SizeProc(thandle_t client) {
    const TiffFile& file = FileOf(client);
    // The maximum keeps the unsigned result from wrapping when the stream ends before start: size
    // 40 and start 100 give 0.
    return static_cast<toff_t>(std::max(file.stream.Size.Get(), file.start) - file.start);
}

int CloseProc(thandle_t) {
    return 0;
}

/// The result keeps the report from the library's process-wide handlers.
int Discard(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

const char* ModeText(TTiffOpenMode mode) {
    switch (mode) {
        case omRead: return "rc";  // with the strips that the file has, not chopped up
        case omWrite: return "w";
        case omAppend: return "a";
        default: return "";
    }
}

TIFF* OpenLibrary(TiffFile& file) {
    const CHandle<TIFFOpenOptions, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Discard, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Discard, nullptr);
    // Makes a huge size claimed by a damaged file fail instead of being allocated.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxBitmapBytes);
    // The library reads the header from where the stream stands, and KeepOverwritten or
    // ReadStructure has moved it by now.
    file.stream.Position = file.start;
    return TIFFClientOpenExt("", ModeText(file.mode), &file, ReadProc, WriteProc, SeekProc,
                             CloseProc, SizeProc, nullptr, nullptr, options.get());
}

// Must run while the stream still stands at start, because it reads without seeking. If only 3
// bytes follow, 3 are kept and later put back; a failed read keeps none.
void KeepOverwritten(TiffFile& file) {
    file.overwritten.resize(sizeof(TIFFHeaderClassic));
    const int count = file.stream.Read(file.overwritten.data(), sizeof(TIFFHeaderClassic));
    file.overwritten.resize(std::max(count, 0));
}

bool ReadStructure(TiffFile& file) {
    if (file.mode == omWrite) return true;
    if (!file.structure.ReadHeader()) return false;
    if (file.mode != omAppend) return true;
    // In search of the last directory, the library would follow a circle of them for ever.
    const auto link = file.structure.LastLink();
    // A link of 0 tells RollBack that there is no chain of pages to cut.
    file.link = link.value_or(0);
    return link.has_value();
}

/// Runs a look at the file's structure without the library noticing that its stream was moved.
auto LookAside(TiffFile& file, const auto& look) {
    const Finally back(
        [&, position = file.stream.Position.Get()] { file.stream.Position = position; });
    return look(file.structure);
}

std::optional<TiffStructure::Entry> FindEntry(TiffFile& file, int tag) {
    return LookAside(file, [&](const TiffStructure& structure) {
        return structure.Find(TIFFCurrentDirOffset(file.library.get()), tag);
    });
}

Bytes ValueOf(TiffFile& file, const std::optional<TiffStructure::Entry>& entry) {
    // ReadValue takes the entry's count as a number of bytes, which is right only for types whose
    // elements are one byte wide.
    if (!entry || TIFFDataWidth(static_cast<TIFFDataType>(entry->type)) != 1) return {};
    return LookAside(file,
                     [&](const TiffStructure& structure) { return structure.ReadValue(*entry); });
}

// Runs after the library is closed, so that nothing can write the directory again. The header is
// read anew because a new file had none when it was opened. Only the directory behind link is
// patched, and a text whose entry is gone makes the whole close fail.
bool ReplaceStandIns(TiffFile& file) {
    if (file.texts.empty()) return true;
    if (!file.structure.ReadHeader()) return false;
    if (file.mode == omWrite) file.link = file.structure.FirstLink();
    const auto directory = file.structure.ReadLink(file.link);
    return directory && std::ranges::all_of(file.texts, [&](const auto& text) {
               const auto entry = file.structure.Find(*directory, text.first);
               return entry && file.structure.Rewrite(*entry, TIFF_BYTE, text.second);
           });
}

void RollBack(TiffFile& file) {
    // The library goes first, because closing it may still write. After that the former last page
    // gets its 0 link back, or the covered header its old bytes, and the stream is cut to its
    // former size.
    file.library.reset();
    if (file.mode == omAppend && file.link != 0) file.structure.WriteLink(file.link, 0);
    if (!file.overwritten.empty() && file.stream.SeekTo(file.start)) {
        static_cast<void>(file.stream.WriteAll(file.overwritten));
    }
    if (file.mode != omRead) file.stream.Size = file.formerSize;
    file.stream.Position = file.start;
}

}  // namespace

// The caller owns the result and ends it with TIFFClose or TIFFAbandon; the stream must live until
// then. Null means failure.
TiffFile* TIFFOpen(TStream* stream, TTiffOpenMode mode) {
    if (!stream) return nullptr;
    std::unique_ptr<TiffFile> file(new TiffFile{*stream, mode});
    if (file->start < 0 || file->formerSize < 0) return nullptr;
    // With nothing behind the start there is no header or page to append to, so a new file is
    // begun. From here on file->mode counts, not the parameter.
    if (mode == omAppend && file->formerSize <= file->start) file->mode = omWrite;
    if (file->mode == omWrite) KeepOverwritten(*file);

    if (ReadStructure(*file)) file->library.reset(OpenLibrary(*file));
    if (!file->library) {
        RollBack(*file);
        return nullptr;
    }
    return file.release();
}

bool TIFFClose(TiffFile* tif) {
    if (!tif) return false;
    const std::unique_ptr<TiffFile> file(tif);
    // Flushed separately because closing the library returns no result that would reveal a failed
    // write.
    const bool isWritten = file->mode != omRead && TIFFFlush(file->library.get()) == 1;
    file->library.reset();
    if (isWritten && ReplaceStandIns(*file)) return file->stream.Seek(0, TSeekOrigin::soEnd) >= 0;
    // Reached after reading too, where it only closes the library and puts the stream back at the
    // start; that counts as success, a failed write does not.
    RollBack(*file);
    return file->mode == omRead;
}

void TIFFAbandon(TiffFile* tif) {
    // The temporary owner lives to the end of the statement, so the file is deleted only after
    // RollBack is done with it.
    if (tif) RollBack(*std::unique_ptr<TiffFile>(tif));
}

int TIFFGetField(TiffFile* tif, int tag, void* value) {
    return ::TIFFGetField(tif->library.get(), tag, value);
}

// For the private tag, v1 receives the size as a DWORD, v2 the address of the bytes, and v3 is
// left alone. An empty value counts as absent.
int TIFFGetField3(TiffFile* tif, int tag, void* v1, void* v2, void* v3) {
    if (tag != PrivateTag) return ::TIFFGetField(tif->library.get(), tag, v1, v2, v3);
    // The form in which the library hands it out depends on what the application has registered.
    tif->privateTag = ValueOf(*tif, FindEntry(*tif, tag));
    *static_cast<DWORD*>(v1) = static_cast<DWORD>(tif->privateTag.size());
    *static_cast<const Byte**>(v2) = tif->privateTag.data();
    return !tif->privateTag.empty();
}

WideString TIFFGetTextField(TiffFile* tif, int tag) {
    const auto entry = FindEntry(*tif, tag);
    const Bytes value = ValueOf(*tif, entry);
    // TIFFSetPWCharField leaves its texts as BYTE entries holding UTF-16LE, so 41 00 42 00 00 00
    // reads as "AB". Other types give one character per byte. A zero ends the text, and an odd
    // last byte is dropped.
    const std::size_t step = entry && entry->type == TIFF_BYTE ? 2 : 1;
    WideString text;
    for (std::size_t at = 0; at + step <= value.size(); at += step) {
        const char16_t character = step == 2 ? LoadLittleEndian<char16_t>(value, at) : value[at];
        if (character == 0) break;
        text += character;
    }
    return text;
}

bool TIFFHasField(TiffFile* tif, int tag) {
    return FindEntry(*tif, tag).has_value();
}

// Gives the number as the file has it, which can differ from what the library reports after
// mending a directory. Anything but a single SHORT gives no value.
std::optional<int> TIFFGetStoredField(TiffFile* tif, int tag) {
    const auto entry = FindEntry(*tif, tag);
    if (!entry) return std::nullopt;
    return LookAside(*tif,
                     [&](const TiffStructure& structure) { return structure.ReadShort(*entry); });
}

int TIFFSetIntField(TiffFile* tif, int tag, int value) {
    if (tag != TIFFTAG_PAGENUMBER) return TIFFSetField(tif->library.get(), tag, value);
    // This tag takes two numbers, packed here into one int: 0x00020005 passes 2 and 5.
    return TIFFSetField(tif->library.get(), tag, WORD(value >> 16), WORD(value));
}

int TIFFSetFloatField(TiffFile* tif, int tag, float value) {
    return TIFFSetField(tif->library.get(), tag, double{value});
}

int TIFFSetPCharField(TiffFile* tif, int tag, const char* value) {
    // Otherwise a wide text set earlier for this tag would be written over the new one at closing.
    tif->texts.erase(tag);
    return TIFFSetField(tif->library.get(), tag, value);
}

int TIFFSetPWCharField(TiffFile* tif, int tag, const char16_t* value) {
    Bytes bytes = ToUtf16LE(value);
    AppendLittleEndian<char16_t>(bytes, 0);
    // The library writes these tags as ASCII alone, so it gets a text that takes up the same room.
    if (!TIFFSetPCharField(tif, tag, std::string(bytes.size() - 1, '?').c_str())) return 0;
    tif->texts[tag] = std::move(bytes);
    return 1;
}

int TIFFSetByteArrayField(TiffFile* tif, int tag, int count, const void* data) {
    // Made known to this handle only; a tag extender would reach every file of the process.
    static char name[] = "Private";
    static const TIFFFieldInfo field{PrivateTag,   TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED,
                                     FIELD_CUSTOM, true,           true,           name};
    TIFF* const library = tif->library.get();
    if (tag == PrivateTag) TIFFMergeFieldInfo(library, &field, 1);
    const TIFFField* const known = TIFFFindField(library, tag, TIFF_ANY);
    // The arguments are passed without types, so a tag that expects no count, or wider elements,
    // would misread them.
    if (!known || !TIFFFieldPassCount(known) || TIFFDataWidth(TIFFFieldDataType(known)) != 1)
        return 0;
    return TIFFSetField(library, tag, count, data);
}

int TIFFSetColorMap(TiffFile* tif, const WORD* red, const WORD* green, const WORD* blue) {
    return TIFFSetField(tif->library.get(), TIFFTAG_COLORMAP, red, green, blue);
}

int TIFFScanlineSize(TiffFile* tif) {
    return IntOrZero(::TIFFScanlineSize(tif->library.get()));
}

int TIFFStripSize(TiffFile* tif) {
    return IntOrZero(::TIFFStripSize(tif->library.get()));
}

int TIFFComputeStrip(TiffFile* tif, DWORD row, WORD sample) {
    return static_cast<int>(::TIFFComputeStrip(tif->library.get(), row, sample));
}

int TIFFIsTiled(TiffFile* tif) {
    return ::TIFFIsTiled(tif->library.get());
}

bool TIFFIsComplete(TiffFile* tif) {
    TIFF* const library = tif->library.get();
    // The library's client handle is this same pointer, so the callback can be asked directly.
    const toff_t size = SizeProc(tif);
    const DWORD count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(library) : TIFFNumberOfStrips(library);
    for (DWORD i = 0; i < count; ++i) {
        const toff_t offset = TIFFGetStrileOffset(library, i);
        const toff_t length = TIFFGetStrileByteCount(library, i);
        // Comparing with what is left after offset avoids a sum that could overflow. In 1000
        // bytes, a strip of 200 at 900 fails because only 100 remain.
        if (length == 0 || offset > size || length > size - offset) return false;
    }
    return true;
}

int TIFFReadEncodedStrip(TiffFile* tif, int strip, void* buffer, int size) {
    return static_cast<int>(::TIFFReadEncodedStrip(tif->library.get(), strip, buffer, size));
}

int TIFFReadScanline(TiffFile* tif, void* buffer, int row) {
    return ::TIFFReadScanline(tif->library.get(), buffer, row, 0);
}

int TIFFWriteScanline(TiffFile* tif, void* buffer, int row) {
    return ::TIFFWriteScanline(tif->library.get(), buffer, row, 0);
}

int TIFFReadRGBAImage(TiffFile* tif, int width, int height, DWORD* raster, int stopOnError) {
    TIFF* const library = tif->library.get();
    const auto read = [&] {
        return ::TIFFReadRGBAImage(library, width, height, raster, stopOnError);
    };
    WORD coding = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &coding);
    if (coding != COMPRESSION_NONE || !TIFFIsTiled(tif)) return read();

    // libtiff 4.5 rounds its buffer up to whole kilobytes, and then refuses an uncompressed tile
    // for not having the size of that buffer. So it is lent one that fits.
    const tmsize_t size = TIFFTileSize(library);
    if (size < 1 || size > MaxBitmapBytes) return 0;
    const CHandle<void, std::free> tile(std::calloc(size, 1));
    if (!tile || !TIFFReadBufferSetup(library, tile.get(), size)) return 0;
    // Declared after tile, so it runs before that memory is freed. Given null, the library
    // allocates a buffer of its own again and no longer points to the lent one.
    const Finally takeBack([&] { TIFFReadBufferSetup(library, nullptr, 1); });
    return read();
}

int TIFFSetDirectory(TiffFile* tif, WORD directory) {
    return ::TIFFSetDirectory(tif->library.get(), directory);
}

int TIFFReadDirectory(TiffFile* tif) {
    return ::TIFFReadDirectory(tif->library.get());
}

// Leaves the last readable directory current, so a caller must choose its page afterwards. A
// directory that cannot be read ends the count without an error.
int TiffImageCount(TiffFile* tif, int& count) {
    count = 0;
    if (!TIFFSetDirectory(tif, 0)) return errors::Failed;
    do ++count;
    while (TIFFReadDirectory(tif));
    return 0;
}

}  // namespace marvix
