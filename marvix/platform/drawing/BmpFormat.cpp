#include <marvix/platform/drawing/BmpFormat.h>

#include <bit>
#include <cstring>
#include <optional>

namespace marvix {
namespace {

// The records are copied to and from the bytes as they stand.
static_assert(sizeof(BITMAPINFOHEADER) == 40 && std::endian::native == std::endian::little);

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t BitsOffsetField = 10;

/// Where red, green and blue lie in a pixel of 16 or 32 bits.
using ColorMasks = std::array<DWORD, 3>;

/// What stands in front of the pixels.
struct Preamble {
    BITMAPINFOHEADER header;
    ColorMasks masks{};
    TMaxLogPalette palette;
    std::size_t size = 0;

    [[nodiscard]] int Rows() const { return std::abs(header.biHeight); }

    /// The row of the picture that is stored at `index`.
    [[nodiscard]] int RowAt(int index) const {
        return header.biHeight < 0 ? index : Rows() - 1 - index;
    }

    [[nodiscard]] bool IsRunLengthCoded() const {
        return header.biCompression == BI_RLE4 || header.biCompression == BI_RLE8;
    }
};

bool IsSupported(const BITMAPINFOHEADER& header) {
    if (header.biSize < sizeof header || header.biHeight < -MaxBitmapSide) return false;
    if (header.biWidth < 1 || header.biWidth > MaxBitmapSide) return false;
    const int bits = header.biBitCount;
    const bool masked = bits == 16 || bits == 32;
    switch (header.biCompression) {
        case BI_RGB: return masked || PixelRoutinesOf(bits).Get;
        case BI_RLE8: return bits == 8;
        case BI_RLE4: return bits == 4;
        case BI_BITFIELDS: return masked;
        default: return false;
    }
}

std::optional<Preamble> ReadPreamble(ByteView block) {
    Preamble preamble;
    BITMAPINFOHEADER& header = preamble.header;
    if (block.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, block.data(), sizeof header);
    if (!IsSupported(header) || header.biClrUsed > 256) return std::nullopt;

    // The masks follow the first 40 bytes, whether a longer header counts them as its own or not.
    const bool hasMasks = header.biCompression == BI_BITFIELDS;
    const std::size_t table =
        std::max<std::size_t>(header.biSize, hasMasks ? sizeof header + sizeof(ColorMasks) : 0);
    const bool isFullTable = header.biClrUsed == 0 && header.biBitCount <= 8;
    const std::size_t colors = isFullTable ? 1U << header.biBitCount : header.biClrUsed;
    preamble.size = table + colors * sizeof(RGBQUAD);
    if (block.size() < preamble.size) return std::nullopt;

    preamble.masks = header.biBitCount == 16 ? ColorMasks{0x7C00, 0x03E0, 0x001F}
                                             : ColorMasks{0xFF0000, 0x00FF00, 0x0000FF};
    if (hasMasks) std::memcpy(&preamble.masks, &block[sizeof header], sizeof(ColorMasks));

    preamble.palette.palNumEntries = WORD(colors);
    for (std::size_t i = 0; i < colors; ++i) {
        const ByteView quad = block.subspan(table + i * sizeof(RGBQUAD));
        preamble.palette.palPalEntry[i] = {quad[2], quad[1], quad[0]};
    }
    return preamble;
}

Byte LevelOf(DWORD pixel, DWORD mask) {
    return mask ? Byte((std::uint64_t{pixel & mask} * 255 + mask / 2) / mask) : 0;
}

void ReadMaskedRow(const Preamble& preamble, ByteView stored, DibSection& bitmap, int y) {
    const auto [red, green, blue] = preamble.masks;
    for (int x = 0; x < bitmap.Width(); ++x) {
        const DWORD pixel = preamble.header.biBitCount == 16
                                ? LoadLittleEndian<WORD>(stored, x * sizeof(WORD))
                                : LoadLittleEndian<DWORD>(stored, x * sizeof(DWORD));
        const TRgb rgb = MakeRgb(LevelOf(pixel, red), LevelOf(pixel, green), LevelOf(pixel, blue));
        bitmap.SetPixel(x, y, int(rgb));
    }
}

/// False when the data end before the picture does.
bool ReadRuns(const Preamble& preamble, ByteView data, DibSection& bitmap) {
    enum Escape { EndOfLine, EndOfBitmap, Jump };
    const auto indexAt = PixelRoutinesOf(bitmap.BitCount()).Get;
    const int pixelsPerByte = 8 / bitmap.BitCount();
    int x = 0;
    int row = 0;
    const auto advance = [&](int count) { x = std::min(x + count, bitmap.Width()); };
    const auto put = [&](int index) {
        bitmap.SetPixel(x, preamble.RowAt(row), index);
        advance(1);
    };

    while (data.size() >= 2 && row < bitmap.Height()) {
        const Byte count = data[0];
        const Byte code = data[1];
        data = data.subspan(2);
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(indexAt(&code, i % pixelsPerByte));
        } else if (code == EndOfBitmap) {
            return true;
        } else if (code == EndOfLine) {
            x = 0;
            ++row;
        } else {
            const std::size_t operands =
                code == Jump ? 2 : (code * bitmap.BitCount() + 15) / 16 * 2;
            if (data.size() < operands) return false;
            if (code == Jump) {
                advance(data[0]);
                row += data[1];
            } else {
                for (int i = 0; i < code; ++i) put(indexAt(data.data(), i));
            }
            data = data.subspan(operands);
        }
    }
    return row >= bitmap.Height();
}

HBITMAP ReadPixels(const Preamble& preamble, ByteView data) {
    const BITMAPINFOHEADER& header = preamble.header;
    const std::size_t rowSize = DibRowSize(header.biWidth, header.biBitCount);
    if (!preamble.IsRunLengthCoded() && data.size() < rowSize * preamble.Rows()) return nullptr;

    const int bitCount = header.biBitCount <= 8 ? header.biBitCount : 24;
    HBITMAP bitmap =
        DibSection::Create(header.biWidth, preamble.Rows(), bitCount, preamble.palette);
    if (!bitmap) return nullptr;
    bitmap->SetPelsPerMeter(header.biXPelsPerMeter, header.biYPelsPerMeter);
    if (preamble.IsRunLengthCoded()) return ReadRuns(preamble, data, *bitmap) ? bitmap : nullptr;

    for (int i = 0; i < preamble.Rows(); ++i) {
        const ByteView stored = data.subspan(i * rowSize, rowSize);
        if (bitCount == header.biBitCount) {
            std::ranges::copy(stored, bitmap->Row(preamble.RowAt(i)).begin());
        } else {
            ReadMaskedRow(preamble, stored, *bitmap, preamble.RowAt(i));
        }
    }
    return bitmap;
}

}  // namespace

HBITMAP ReadPackedDib(ByteView block) {
    const auto preamble = ReadPreamble(block);
    if (!preamble) return nullptr;
    // Only the size of plain rows may be left unstated.
    const BITMAPINFOHEADER& header = preamble->header;
    if (header.biCompression != BI_RGB && header.biSizeImage == 0) return nullptr;
    return ReadPixels(*preamble, block.subspan(preamble->size));
}

HBITMAP ReadBmpFile(ByteView file) {
    if (file.size() < FileHeaderSize || !AsText(file).starts_with("BM")) return nullptr;
    const auto preamble = ReadPreamble(file.subspan(FileHeaderSize));
    const auto bitsOffset = LoadLittleEndian<DWORD>(file, BitsOffsetField);
    if (!preamble || bitsOffset > file.size()) return nullptr;
    return ReadPixels(*preamble, file.subspan(bitsOffset));
}

Bytes WriteBmpFile(const DibSection& bitmap) {
    const BITMAPINFO info = bitmap.Info();
    const std::size_t infoSize = sizeof info.bmiHeader + info.bmiHeader.biClrUsed * sizeof(RGBQUAD);
    const std::size_t bitsOffset = FileHeaderSize + infoSize;

    Bytes file(bitsOffset + bitmap.Bits().size());
    file[0] = 'B';
    file[1] = 'M';
    StoreLittleEndian<DWORD>(file, 2, DWORD(file.size()));
    StoreLittleEndian<DWORD>(file, BitsOffsetField, DWORD(bitsOffset));
    std::memcpy(&file[FileHeaderSize], &info, infoSize);
    std::ranges::copy(bitmap.Bits(), &file[bitsOffset]);
    return file;
}

}  // namespace marvix
