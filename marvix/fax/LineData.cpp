#include <marvix/fax/LineData.h>

#include <algorithm>
#include <bit>

namespace marvix::UnitQXFax {
namespace {

constexpr int EolZeros = 11;
constexpr int EolsAfterPage = 6;
constexpr int EolsThatEndPage = 5;  // one may be lost as the carrier falls

/// Classes 1 and 1.0 carry the first bit of each byte in the lowest place.
bool IsReversed(TFaxClass faxClass) {
    return !IsClass2(faxClass);
}

Byte Reversed(Byte value) {
    unsigned result = 0;
    for (int bit = 0; bit < 8; ++bit) result = result << 1 | (value >> bit & 1U);
    return static_cast<Byte>(result);
}

bool BitAt(ByteView bytes, std::size_t position) {
    return bytes[position / 8] >> (7 - position % 8) & 1;
}

/// Appends to whole bytes; what is left of the last one is zero, which T.4 takes for fill.
class BitWriter {
public:
    explicit BitWriter(Bytes& bytes) : FBytes(bytes) {}

    void Put(bool bit) {
        if (FUsed == 0) FBytes.push_back(0);
        FBytes.back() |= bit << (7 - FUsed);
        FUsed = (FUsed + 1) % 8;
    }

    void PutEol() {
        for (int i = 0; i < EolZeros; ++i) Put(false);
        Put(true);
    }

private:
    Bytes& FBytes;
    int FUsed = 0;
};

/// Lengthens with zeros the lines that would arrive faster than the receiver can print.
Bytes FillShortLines(ByteView strip, const Terms& terms) {
    if (terms.LineMilliseconds() <= 0) return {strip.begin(), strip.end()};
    const int minBytes = terms.BytesIn(std::chrono::milliseconds(terms.LineMilliseconds())) + 1;

    Bytes filled;
    int count = 0;
    const auto endLine = [&] {
        filled.resize(filled.size() + std::max(0, minBytes - std::exchange(count, 0) + 1));
    };
    int zeros = 0;
    for (const Byte value : strip) {
        ++count;
        const bool eol = zeros + std::countl_zero(value) >= EolZeros;
        if (eol) endLine();
        zeros = value != 0 ? std::countr_zero(value) : eol ? 0 : zeros + 8;
        filled.push_back(value);
    }
    endLine();
    return filled;
}

/// The first EOL has all its zeros: those that end the data may belong to the last code word.
void AppendEndOfPage(Bytes& page, bool twoDimensional) {
    BitWriter writer(page);
    for (int i = 0; i < EolsAfterPage; ++i) {
        writer.PutEol();
        if (twoDimensional) writer.Put(true);
    }
}

/// Whether the byte, once reversed, is one that would end the page if it followed a single DLE.
bool ResemblesEndMark(Byte stored, TFaxClass faxClass) {
    const Byte value = Reversed(stored);
    return value == ETX ||
           (faxClass == TFaxClass::fcClass20 && (value == ',' || value == ';' || value == '.'));
}

}  // namespace

std::optional<Bytes> PageReader::Take(ByteView block) {
    // Some class 2 modems go on to their reports without marking the end of the data.
    constexpr std::string_view Report = "+FET:";

    for (std::size_t i = 0; i < block.size(); ++i) {
        if (FByteTotal == 0 && block[i] == 0xFF) continue;
        const ByteView rest = block.subspan(i + 1);
        if (!FPage.Take(block[i])) return Bytes(rest.begin(), rest.end());
        ++FByteTotal;
        if (IsClass2(FClass) && AsText(FPage.data).ends_with(Report)) {
            FPage.data.resize(FPage.data.size() - Report.size());
            Bytes text(Report.begin(), Report.end());
            Append(text, rest);
            return text;
        }
    }
    return {};
}

Bytes PageReader::Data() const {
    Bytes data = FPage.data;
    if (IsReversed(FClass)) std::ranges::transform(data, data.begin(), Reversed);
    return data;
}

Strip ScanLines(ByteView page, bool twoDimensional) {
    // In two-dimensional coding, the bit after an EOL tells how the line is coded.
    const std::size_t tagBits = twoDimensional ? 1 : 0;

    Strip strip;
    BitWriter writer(strip.data);
    std::optional<std::size_t> lineStart;
    std::size_t afterLastOne = 0;
    int eolsInRow = 0;
    for (std::size_t bit = 0; bit < page.size() * 8 && eolsInRow < EolsThatEndPage; ++bit) {
        if (!BitAt(page, bit)) continue;
        const std::size_t zerosStart = std::exchange(afterLastOne, bit + 1);
        if (bit - zerosStart < EolZeros) continue;

        if (lineStart && zerosStart > *lineStart + tagBits) {
            writer.PutEol();
            for (std::size_t i = *lineStart; i < bit - EolZeros; ++i) writer.Put(BitAt(page, i));
            ++strip.lines;
            eolsInRow = 0;
        }
        if (strip.lines > 0) ++eolsInRow;
        lineStart = bit + 1;
    }
    writer.PutEol();  // a decoder looks ahead of the last code word
    return strip;
}

Bytes WrapInTiff(const Strip& strip, const Terms& terms) {
    enum Type : std::uint16_t { Short = 3, Long = 4, Rational = 5 };
    struct Entry {
        std::uint16_t tag;
        Type type;
        std::size_t value;
    };
    constexpr std::size_t Header = 8;
    constexpr std::size_t Entries = 15;
    const std::size_t stripSize = strip.data.size() + strip.data.size() % 2;
    const std::size_t directory = Header + stripSize;
    const std::size_t resolutions = directory + 2 + 12 * Entries + 4;
    const auto lines = static_cast<std::size_t>(strip.lines);
    const Entry entries[Entries] = {
        {254, Long, 0},                      // NewSubfileType
        {256, Short, PageWidth},             // ImageWidth
        {257, Long, lines},                  // ImageLength
        {258, Short, 1},                     // BitsPerSample
        {259, Short, 3},                     // Compression: T.4
        {262, Short, 0},                     // PhotometricInterpretation: 0 is white
        {273, Long, Header},                 // StripOffsets
        {277, Short, 1},                     // SamplesPerPixel
        {278, Long, lines},                  // RowsPerStrip
        {279, Long, stripSize},              // StripByteCounts
        {282, Rational, resolutions},        // XResolution
        {283, Rational, resolutions + 8},    // YResolution
        {284, Short, 1},                     // PlanarConfiguration
        {292, Long, terms.FTwoDimensional},  // T4Options
        {296, Short, 2},                     // ResolutionUnit: inch
    };

    Bytes file{'I', 'I', 42, 0};
    AppendLittleEndian<std::uint32_t>(file, directory);
    Append(file, strip.data);
    file.resize(directory);
    AppendLittleEndian<std::uint16_t>(file, Entries);
    for (const Entry& entry : entries) {
        AppendLittleEndian<std::uint16_t>(file, entry.tag);
        AppendLittleEndian<std::uint16_t>(file, entry.type);
        AppendLittleEndian<std::uint32_t>(file, 1);
        AppendLittleEndian<std::uint32_t>(file, entry.value);
    }
    AppendLittleEndian<std::uint32_t>(file, 0);  // no next directory
    for (const int dotsPerInch : {200, terms.FFine ? 200 : 100}) {
        AppendLittleEndian<std::uint32_t>(file, dotsPerInch);
        AppendLittleEndian<std::uint32_t>(file, 1);
    }
    return file;
}

Bytes PageForModem(ByteView strip, const Terms& terms, TFaxClass faxClass) {
    Bytes page = FillShortLines(strip, terms);
    // A class 2 modem ends the page itself.
    if (faxClass != TFaxClass::fcClass2) AppendEndOfPage(page, terms.FTwoDimensional);

    Bytes shielded;
    for (std::size_t i = 0; i < page.size(); ++i) {
        AppendShielded(shielded, IsReversed(faxClass) ? Reversed(page[i]) : page[i]);
        // An escape without a meaning keeps the two apart for modems that mistake them.
        if (shielded.back() == DLE && i + 1 < page.size() &&
            ResemblesEndMark(page[i + 1], faxClass)) {
            shielded.push_back(DLE);
            shielded.push_back('A');
        }
    }
    return shielded;
}

}  // namespace marvix::UnitQXFax
