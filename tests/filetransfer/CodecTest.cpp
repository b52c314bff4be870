#include <marvix/filetransfer/lh5/Codec.h>
#include <marvix/filetransfer/lh5/Huffman.h>
#include <marvix/filetransfer/lh5/MatchFinder.h>
#include <marvix/foundation/Errors.h>

#include <tests/peers/Lha.h>
#include <tests/support/Process.h>
#include <tests/support/Testing.h>

#include <map>
#include <random>

namespace marvix::test {
namespace {

using namespace lh5;

bool GoOn(std::int64_t, std::int64_t) {
    return true;
}

Bytes Compressed(const Bytes& data) {
    TMemoryStream source(data);
    TMemoryStream dest;
    EXPECT_EQ(Compress(source, dest, GoOn), 0);
    return {dest.Memory().begin(), dest.Memory().end()};
}

struct Expansion {
    int code;
    Bytes data;
    bool operator==(const Expansion&) const = default;
};

Expansion Expanded(const Bytes& stream) {
    TMemoryStream source(stream);
    TMemoryStream dest;
    const int code = Expand(source, dest, GoOn);
    return {code, {dest.Memory().begin(), dest.Memory().end()}};
}

Bytes OfSymbols(std::size_t size, int symbols) {
    Bytes data = RandomBytes(size);
    for (Byte& byte : data) byte %= symbols;
    return data;
}

Bytes Text(std::size_t size) {
    constexpr std::string_view Words[] = {"the ", "line ", "rings", ".\n",
                                          "    ", "and ",  "modem "};
    std::mt19937 random(1);
    Bytes text;
    while (text.size() < size) Append(text, AsBytes(Words[random() % std::size(Words)]));
    text.resize(size);
    return text;
}

Bytes Repeating(std::size_t period) {
    const Bytes unit = RandomBytes(period);
    Bytes data;
    for (int i = 0; i < 3; ++i) Append(data, unit);
    return data;
}

// Rare symbols among common ones make codes that are longer than the decoder's tables are wide.
Bytes Skewed(std::size_t size) {
    std::mt19937 random(1);
    Bytes data(size);
    for (Byte& byte : data) byte = random() % 16 + 16 * (std::countr_zero(random()) % 16);
    return data;
}

std::map<std::string, Bytes> Samples() {
    std::map<std::string, Bytes> samples{{"empty", {}},
                                         {"one", {'x'}},
                                         {"run", Bytes(70000, 'a')},
                                         {"blanks", Bytes(300, ' ')},
                                         {"two", OfSymbols(20000, 2)},
                                         {"skewed", Skewed(60000)},
                                         {"text", Text(200000)}};
    for (const std::size_t edge : {8192, 8448, 16384}) {
        for (const std::size_t size : {edge - 1, edge, edge + 1}) {
            samples["text" + std::to_string(size)] = Text(size);
        }
    }
    for (const std::size_t size : {8191, 8192, 8193}) {
        samples["period" + std::to_string(size)] = Repeating(size);
    }
    for (const std::size_t size : {14543, 14544, 14545, 14560, 40000}) {
        samples["random" + std::to_string(size)] = RandomBytes(size);
    }
    return samples;
}

TEST(Codec, LhasaExpandsOurStreams) {
    const ScratchFolder folder;
    for (const auto& [name, data] : Samples()) {
        const Bytes stream = Compressed(data);
        const std::string archive = folder.Write("sample.lzh", LhaArchive(stream, data));
        EXPECT_TRUE(OutputOf({"lhasa", "pq", archive}) == AsText(data)) << name;
        EXPECT_TRUE(Expanded(stream) == Expansion(0, data)) << name;
    }
}

TEST(Codec, ExpandsJlhaStreams) {
    const ScratchFolder folder;
    std::map<std::string, Bytes> samples = Samples();
    CommandLine command{"jlha", "a0o5q", "all.lzh"};
    for (auto& [name, data] : samples) {
        // What does not shrink is stored as it is, which would test nothing.
        if (data.size() < 2 || name.starts_with("random") || name == "period8193") {
            data.resize(data.size() + 3000);
        }
        folder.Write(name, data);
        command.push_back(name);
    }
    OutputOf(command, {.folder = folder.Path()});

    const Bytes archive = ReadBytes(folder / "all.lzh");
    ByteView rest = archive;
    for (const auto& [name, data] : samples) {
        const std::optional<Bytes> stream = TakeLhaStream(rest);
        ASSERT_TRUE(stream) << name;
        EXPECT_TRUE(Expanded(*stream) == Expansion(0, data)) << name;
    }
}

Match BruteForce(const Bytes& data, int at) {
    Match best;
    for (int distance = 1; distance <= std::min(at, DictionarySize - 1); ++distance) {
        const Byte* const here = &data[at];
        int length = 0;
        while (length < MaxMatch && here[length] == here[length - distance]) ++length;
        if (length >= MinMatch && length > best.length) best = {length, distance};
    }
    return best;
}

TEST(Codec, FindsTheLongestMatchAndTheNearestAmongEquals) {
    Bytes runs = OfSymbols(20000, 40);
    for (Byte& byte : runs) byte = byte == 1;
    for (const Bytes& data : {OfSymbols(20000, 2), OfSymbols(20000, 20), Text(20000), runs,
                              Repeating(8191), Repeating(8192)}) {
        TMemoryStream source(data);
        MatchFinder finder(source, static_cast<int>(data.size()));
        constexpr int Step = 61;
        for (int at = 0; at + MaxMatch < std::ssize(data); at += Step, finder.Advance(Step)) {
            const Match best = BruteForce(data, at);
            ASSERT_EQ(finder.Find(), best) << at;
            ASSERT_EQ(finder.Find(best.length - 1), best) << at;
            ASSERT_EQ(finder.Find(best.length), Match{}) << at;
        }
    }
}

int CodesInFirstBlock(const Bytes& data) {
    const Bytes stream = Compressed(data);
    return stream[4] << 8 | stream[5];
}

TEST(Codec, ChoosesItsCodesByFixedRules) {
    EXPECT_EQ(Compressed({}), Bytes(11));
    EXPECT_EQ(CodesInFirstBlock(Bytes(1 + 3 * 256, 'a')), 4);

    // Eight literals, then "a" gives way to "bcde" instead of being taken with "bc".
    const std::string_view lazy = "abc-bcdeabcdefg";
    EXPECT_EQ(CodesInFirstBlock({lazy.begin(), lazy.end()}), 8 + 1 + 1 + 2);
    EXPECT_EQ(CodesInFirstBlock({lazy.begin(), lazy.end() - 3}), 8 + 1 + 1);

    // Counting in two bytes with a marker bit never repeats three bytes.
    Bytes literals;
    for (int i = 0; i < 8000; ++i) Append(literals, Bytes{Byte(0x80 | i >> 7), Byte(i & 0x7F)});
    EXPECT_EQ(CodesInFirstBlock(literals), 14544);
}

TEST(Codec, BuildsHuffmanCodesOfAtMostSixteenBits) {
    EXPECT_THAT(HuffmanCode(std::vector{1, 1, 1, 0, 1, 1}).lengths, ElementsAre(3, 2, 2, 0, 2, 3));

    std::vector<int> fibonacci{1, 1};
    while (fibonacci.size() < 19) fibonacci.push_back(fibonacci.back() + fibonacci.end()[-2]);
    const HuffmanCode code(fibonacci);
    EXPECT_THAT(code.lengths,
                ElementsAre(16, 16, 16, 16, 15, 15, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1));
}

TEST(Codec, AStreamThatEndsEarlyIsCorrupt) {
    for (const Bytes& data : {Text(600), Bytes(20000, 'a'), Bytes{'x'}}) {
        Bytes stream = Compressed(data);
        while (!stream.empty()) {
            stream.pop_back();
            ASSERT_EQ(Expanded(stream).code,
                      stream.size() < 4 ? errors::UnknownContainer : errors::ContainerCorrupted);
        }
    }
    EXPECT_EQ(Expanded({0, 0, 0, 0x80}).code, errors::UnknownContainer);
}

TEST(Codec, RefusesImpossibleTables) {
    using Fields = std::vector<std::pair<int, unsigned>>;  // widths and values
    const auto expand = [](const Fields& tables) {
        TMemoryStream stream;
        BitWriter out(stream);
        out.Put(32, 0x01000000);
        out.Put(16, 1);
        for (const auto& [width, value] : tables) out.Put(width, value);
        for (int i = 0; i < 100; ++i) out.Put(32, 0);
        out.Finish();
        return Expanded({stream.Memory().begin(), stream.Memory().end()}).code;
    };
    EXPECT_EQ(expand({{10, 0}, {9, 0}, {9, 'x'}, {8, 13}}), 0);

    const std::map<std::string, Fields> corrupt{
        {"too many code lengths", {{5, 20}}},
        {"no such code length", {{10, 19}}},
        {"a code of 17 bits", {{5, 2}, {14, 0x3FFE}}},
        {"an incomplete code", {{5, 2}, {3, 1}, {3, 2}}},
        {"twice the code space", {{10, 3}, {9, 4}}},
        {"too many symbols", {{10, 3}, {9, 511}}},
        {"no such symbol", {{10, 0}, {9, 0}, {9, 510}}},
        {"a gap past the end", {{10, 2}, {9, 1}, {9, 511}}},
        {"too many positions", {{10, 0}, {18, 'x'}, {4, 15}}},
        {"no such position", {{10, 0}, {18, 'x'}, {8, 14}}},
    };
    for (const auto& [name, tables] : corrupt) {
        EXPECT_EQ(expand(tables), errors::ContainerCorrupted) << name;
    }
}

}  // namespace
}  // namespace marvix::test
