#include <marvix/foundation/Rounding.h>
#include <marvix/imaging/TiffTags.h>

#include <cstring>

namespace marvix {
namespace {

using enum TQXITIFFCompression;

// Of several codes for one coding, the first is the one that is written.
constexpr struct {
    TQXITIFFCompression compression;
    int code;
} Codings[] = {
    {qxitcNone, COMPRESSION_NONE},          {qxitcMH, COMPRESSION_CCITTFAX3},
    {qxitcMH, COMPRESSION_CCITTRLE},        {qxitcMH, COMPRESSION_CCITTRLEW},
    {qxitcMR, COMPRESSION_CCITTFAX3},       {qxitcMMR, COMPRESSION_CCITTFAX4},
    {qxitcPackbits, COMPRESSION_PACKBITS},  {qxitcZLib, COMPRESSION_DEFLATE},
    {qxitcZLib, COMPRESSION_ADOBE_DEFLATE}, {qxitcJPEG, COMPRESSION_JPEG},
};

}  // namespace

std::optional<int> DotsPerInch(TiffFile* tif, int tag) {
    // With one of the two resolutions, the library reports the other as well.
    const auto value = TIFFHasField(tif, tag) ? Field<float>(tif, tag) : std::nullopt;
    if (!value) return std::nullopt;
    const WORD unit = Field<WORD>(tif, TIFFTAG_RESOLUTIONUNIT).value_or(RESUNIT_INCH);
    const double dots = unit == RESUNIT_INCH ? *value : *value * 2.54;
    return dots >= 0 && dots <= 0xFFFF ? static_cast<int>(Round(dots)) : 0;
}

Bytes ReadPrivateTag(TiffFile* tif) {
    DWORD count = 0;
    const Byte* data = nullptr;
    return TIFFGetField3(tif, PrivateTag, &count, &data, nullptr) ? Bytes(data, data + count)
                                                                  : Bytes();
}

std::optional<TQXITIFFCompression> ReadCompression(TiffFile* tif) {
    const auto code = Field<WORD>(tif, TIFFTAG_COMPRESSION);
    if (code == COMPRESSION_CCITTFAX3 &&
        Field<DWORD>(tif, TIFFTAG_GROUP3OPTIONS).value_or(0) & GROUP3OPT_2DENCODING) {
        return qxitcMR;
    }
    for (const auto& coding : Codings) {
        if (coding.code == code) return coding.compression;
    }
    return std::nullopt;
}

int CompressionCode(TQXITIFFCompression compression) {
    for (const auto& coding : Codings) {
        if (coding.compression == compression) return coding.code;
    }
    return 0;
}

bool IsFaxCoding(TQXITIFFCompression compression) {
    return compression == qxitcMH || compression == qxitcMR || compression == qxitcMMR;
}

void Complement(std::span<Byte> bytes) {
    // By words, which the rows of a bitmap consist of: this runs twice over every fax page.
    for (std::size_t at = 0; at + sizeof(DWORD) <= bytes.size(); at += sizeof(DWORD)) {
        DWORD word = 0;
        std::memcpy(&word, &bytes[at], sizeof word);
        word = ~word;
        std::memcpy(&bytes[at], &word, sizeof word);
    }
}

}  // namespace marvix
