/*
 * Takes pages from sheets to line data and back without a call. Sheets are coded by libtiff
 * through CodeOf(), wrapped in bits such as a modem delivers, saved by PagesReceived and read back
 * for comparison. In the other direction PagesToSend or PageForModem() produces the data for a
 * modem, and PageReader undoes the shielding before the page is saved. The remaining tests feed
 * small byte strings straight to PageForModem(), PageReader and JudgeTraining().
 */
#include <marvix/fax/Frames.h>
#include <marvix/fax/LineData.h>
#include <marvix/fax/Pages.h>

#include <tests/fax/Sheets.h>
#include <tests/support/Testing.h>

#include <bitset>

namespace marvix::test {
namespace {

using namespace UnitQXFax;
using enum TFaxClass;
using namespace std::string_literals;

const std::string Eol = "000000000001";

// Writes the highest bit of each byte first, the order in which CodeOf() delivers its code.
std::string BitsOf(ByteView bytes) {
    std::string bits;
    for (const Byte value : bytes) bits += std::bitset<8>(value).to_string();
    return bits;
}

Bytes BytesOf(std::string bits) {
    // The size is unsigned, so its negation wraps and the remainder is the number of bits missing
    // from the last byte: 13 bits give 3, and 16 give 0.
    bits.append(-bits.size() % 8, '0');
    Bytes bytes;
    for (std::size_t i = 0; i < bits.size(); i += 8)
        bytes.push_back(std::bitset<8>(bits, i, 8).to_ulong());
    return bytes;
}

// Six EOLs in a row end a page. In two-dimensional coding a tag bit follows each, which makes 78
// bits instead of 72.
std::string EndOfPage(bool twoDimensional) {
    std::string bits;
    for (int i = 0; i < 6; ++i) bits += Eol + (twoDimensional ? "1" : "");
    return bits;
}

class PageData : public VirtualTime {
protected:
    struct Received {
        Bytes data;
        Terms terms;
    };

    // Creates the file anew and returns the result of saving. Afterwards `kept` holds one answer
    // for each page of this call only, in the order given.
    int Save(const std::vector<Received>& pages) {
        PagesReceived received;
        EXPECT_EQ(received.CreateFile(path), 0);
        kept.clear();
        for (const auto& [data, terms] : pages) kept.push_back(received.Add(data, terms));
        return received.cfSaveListOfPagesReceived();
    }

    /// Converts each page of a file as a class 1 sender does, and saves what a receiver makes of
    /// the line data.
    Sheets SentThrough(TMemoryStream& file, bool lengthLimited = false) {
        PagesToSend pages;
        EXPECT_EQ(pages.List(file, 1, -1, false), 0);
        std::vector<Received> received;
        for (int index = 0; index < pages.Count(); ++index) {
            const Terms terms{.FFine = pages.IsFine(index), .FLengthLimited = lengthLimited};
            Bytes lineData;
            EXPECT_EQ(pages.LoadNext(nullptr, file), 0);
            EXPECT_EQ(pages.cfLoadFAXStreamFromPage(index, terms, fcClass1, lineData), 0);
            // Removes the shielding that the class 1 data carries, so that Save() gets the bare
            // page.
            PageReader reader(fcClass1);
            reader.Take(lineData);
            received.push_back({reader.Data(), terms});
        }
        EXPECT_EQ(Save(received), 0);
        return ReadSheets(path);
    }

    const std::string path = folder / "in.tif";
    std::vector<bool> kept;
};

TEST_F(PageData, EachPageKeepsItsLinesItsCodingAndItsResolutionAtAnyAlignment) {
    std::vector<Received> pages;
    Sheets sent;
    // The page begins after 44 + `ones` bits, at bit 4 of a byte for 0 and at bit 3 for 7. The
    // first eight rounds thus cover every alignment in one dimension, and the last eight do so in
    // two.
    for (int ones = 0; ones < 16; ++ones) {
        const Terms terms{.FFine = ones % 3 == 0, .FTwoDimensional = ones >= 8};
        sent.push_back(MakeSheet(ones, terms.FFine, 600));
        // What the modem makes of a rising and a falling carrier surrounds the page.
        const std::string bits = "0110" + std::string(40 + ones, '1') +
                                 BitsOf(CodeOf(sent.back(), terms.FTwoDimensional)) +
                                 EndOfPage(terms.FTwoDimensional) + "1011" + Eol + "1101" + Eol;
        pages.push_back({BytesOf(bits), terms});
    }
    EXPECT_EQ(Save(pages), 0);
    EXPECT_THAT(kept, testing::Each(true));
    EXPECT_EQ(ReadSheets(path), sent);
}

// Such a page could not be saved, so the receiver refuses it and the sender sends it again.
TEST_F(PageData, APageWithoutLinesIsNotKept) {
    const Sheet sheet = MakeSheet(1, false);
    const Bytes good = BytesOf(BitsOf(CodeOf(sheet, false)) + EndOfPage(false));
    // Bytes of 0x55 alternate zeros and ones, so no EOL occurs in them. The refusal of that page
    // must not cost the good one after it.
    EXPECT_EQ(Save({{Bytes(100, 0x55), {}}, {good, {}}}), 0);
    EXPECT_THAT(kept, ElementsAre(false, true));
    EXPECT_THAT(ReadSheets(path), ElementsAre(sheet));

    // An end of page with nothing before it holds no lines either. With no page kept, saving still
    // returns 0 but leaves no file, not even the one from the call above.
    EXPECT_EQ(Save({{BytesOf(EndOfPage(false)), {}}}), 0);
    EXPECT_THAT(kept, ElementsAre(false));
    EXPECT_FALSE(Exists(path));
}

TEST_F(PageData, WhatWeSendEndsWithoutCostingTheLastLineItsZeros) {
    for (unsigned seed = 0; seed < 32; ++seed) {
        const Sheet sheet = MakeSheet(seed, true, 7);
        // Odd seeds are coded in two dimensions, every third seed asks for a scan time of 40, and
        // the two halves of the range differ in class, so the settings occur in many combinations.
        const Terms terms{
            .FFine = true, .FTwoDimensional = seed % 2 == 1, .FScanTime = {0, seed % 3 ? 0 : 40}};
        const TFaxClass faxClass = seed < 16 ? fcClass1 : fcClass20;
        PageReader reader(faxClass);
        // Take() returns a value only once it has found the end of the stream, and PageForModem()
        // does not append that mark.
        EXPECT_FALSE(
            reader.Take(PageForModem(CodeOf(sheet, terms.FTwoDimensional), terms, faxClass)));
        ASSERT_EQ(Save({{reader.Data(), terms}}), 0);
        EXPECT_THAT(ReadSheets(path), ElementsAre(sheet)) << seed;
    }
}

TEST(PageForModem, FillsShortLinesAheadOfTheirEol) {
    const Terms terms{.FFaxRate = UnitQXFax::TBaudRate::br9600, .FScanTime = {20, 0}};
    // At 9600 bit/s, 20 ms last 192 bits, or 24 bytes. They go in ahead of the 0x01 that completes
    // the EOL, where zeros only lengthen it. Between the two EOLs stand 0xAA, 0xAB, the zero from
    // the input and 22 of fill, again 25 bytes.
    Bytes expected(1 + 24);
    Append(expected, Bytes{0x01, 0xAA, 0xAB, 0x00});
    expected.resize(expected.size() + 22);
    Append(expected, Bytes{0x01, 0xFF});
    expected.resize(expected.size() + 25);
    EXPECT_EQ(PageForModem(Bytes{0x00, 0x01, 0xAA, 0xAB, 0x00, 0x01, 0xFF}, terms, fcClass2),
              expected);
}

TEST(PageForModem, ShieldsInTheBitOrderOfItsClass) {
    const auto sent = [](const Bytes& strip, TFaxClass faxClass) {
        return std::string(AsText(PageForModem(strip, {}, faxClass)));
    };
    // Class 1 reverses the bits of each byte: 0x08 becomes 0x10, which must be doubled, 0xC0
    // becomes 0x03 and 0x34 becomes 0x2C. The three groups at the end are six EOLs, 00 10 01
    // before reversal.
    EXPECT_EQ(sent({0x08, 0xC0, 0x08, 0x34}, fcClass1),
              "\x10\x10\x10\x41\x03\x10\x10\x2C\0\x08\x80\0\x08\x80\0\x08\x80"s);
    // Class 2 keeps the bit order and gets no EOLs at the end.
    EXPECT_EQ(sent({0x10, 0xC0, 0x10, 0x34}, fcClass2), "\x10\x10\x10\x41\xC0\x10\x10\x34");
    // Class 2.0 keeps the bit order too, but the closing EOLs are added, and the 0x10 within them
    // has to be doubled like any other.
    EXPECT_EQ(sent({0x10, 0x34}, fcClass20),
              "\x10\x10\x10\x41\x34\0\x10\x10\x01\0\x10\x10\x01\0\x10\x10\x01"s);
}

TEST(PageReader, FindsTheEndWhereverTheBlocksAreCut) {
    for (const std::string end : {"\x10\x03", ""}) {
        // The bytes before the first 0x01 are dropped, a doubled 0x10 counts once, and 0x10 with Z
        // vanishes. The single plus is page data, even where the response follows it directly
        // without an end mark.
        const std::string stream = "\xFF\xFF\x01\xFF\x10\x10\x03\x10Z+" + end + "+FET:2";
        // The response is six characters long, so the first block stops short of the complete end
        // and the second always has to find it.
        for (std::size_t cut = 0; cut < stream.size() - 6; ++cut) {
            PageReader reader(fcClass2);
            EXPECT_FALSE(reader.Take(AsBytes(stream).first(cut)));
            const std::optional<Bytes> rest = reader.Take(AsBytes(stream).subspan(cut));
            EXPECT_EQ(AsText(rest.value()), "+FET:2");
            EXPECT_EQ(AsText(reader.Data()), "\x01\xFF\x10\x03+");
        }
    }
}

TEST(TrainingCheck, ToleratesOneShortInterruption) {
    const std::string zeros(300, '\0');
    // A gap of five bytes is forgiven and one of six is not. Two gaps fail even at one byte each.
    const std::pair<std::string, Training> cases[] = {
        {"CONNECT noise" + zeros + "noise", Training::Good},
        {zeros + "12345" + zeros, Training::Good},
        {zeros + "123456" + zeros, Training::Failed},
        {zeros + "1" + zeros + "1" + zeros, Training::Failed},
        {"nothing but noise", Training::Failed},
        {"", Training::Unheard},
    };
    for (const auto& [data, verdict] : cases) {
        // The modem's closing message follows in every case, so the empty one still contains text
        // and must count as unheard, not as failed.
        EXPECT_EQ(JudgeTraining(AsBytes(data + "\r\nNO CARRIER\r\n")), verdict) << data.size();
    }
}

TEST_F(PageData, PagesAreFittedToAReceiverThatTakesOnlyA4) {
    const Sheets sheets = {MakeSheet(1, false, 1000), MakeSheet(2, true, 2400)};
    TMemoryStream file(ReadBytes(WriteSheets(folder / "out.tif", sheets)));
    const Sheets fitted = SentThrough(file, true);
    Sheet padded = sheets[0];
    // Zero bytes are white, so the short page is expected to be extended with blank rows and
    // otherwise unchanged.
    padded.rows.resize(1143, Bytes(Sheet::Width / 8));
    EXPECT_EQ(fitted.at(0), padded);
    EXPECT_EQ(fitted.at(1).rows.size(), 2287);
    // Scaling drops rows, so the blackness should shrink about in proportion to 2287 / 2400.
    EXPECT_NEAR(fitted.at(1).BlackPixels(), sheets[1].BlackPixels() * 2287 / 2400, 1000);
}

TEST_F(PageData, AOneBitPageWithAPaletteGoesOutInItsDarkerColourOnItsLighter) {
    const Sheets sheets = {MakeSheet(1, true, 300), MakeSheet(2, false, 200)};
    const Sheets negatives = {sheets[0].Negative(), sheets[1].Negative()};
    // The stored bits are the same in each case and only the colours change. With 0x000080 for 0
    // and 0xFFFFE0 for 1, the zeros are the darker ones and must arrive black, which gives the
    // negative.
    const std::tuple<std::uint32_t, std::uint32_t, const Sheets&> cases[] = {
        {0xFFFFFF, 0x000000, sheets},
        {0x000000, 0xFFFFFF, negatives},
        {0xFFFFE0, 0x000080, sheets},  // navy on light yellow
        {0x000080, 0xFFFFE0, negatives},
    };
    for (const auto& [paper, ink, expected] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << ink << " on " << paper);
        TMemoryStream file(ReadBytes(WritePaletteSheets(folder / "out.tif", sheets, paper, ink)));
        EXPECT_EQ(SentThrough(file), expected);
    }
}

}  // namespace
}  // namespace marvix::test
