/*
 * Compresses the rest of a stream into its size and a row of Huffman-coded blocks, the form that
 * Expand reads. Compress moves a MatchFinder through the text, and at each step EncodeNext picks a
 * literal or a match and hands it to BlockWriter. That one first gathers tokens and counts them,
 * because a block's codes depend on all of its frequencies, and writes tables and tokens once the
 * block is full. The last block has to be written by Compress itself, before it finishes the bit
 * writer.
 */
#include <marvix/filetransfer/lh5/Codec.h>
#include <marvix/filetransfer/lh5/Huffman.h>
#include <marvix/filetransfer/lh5/MatchFinder.h>
#include <marvix/foundation/Errors.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace marvix::lh5 {
namespace {

constexpr int CheckpointStep = 5120;

/// A symbol, and the number that the bits after it give.
struct Token {
    std::uint16_t symbol;
    std::uint16_t value;
};

Token MakeToken(int symbol, int value = 0) {
    return {static_cast<std::uint16_t>(symbol), static_cast<std::uint16_t>(value)};
}

int PositionSymbol(unsigned distanceLessOne) {
    return static_cast<int>(std::bit_width(distanceLessOne));
}

void SpellGap(int length, std::vector<Token>& tokens) {
    while (length > 0) {
        int kind = Gaps.size() - 1;
        while (length < Gaps[kind].shortest) --kind;
        // A gap of 19 is too short for kind 2 and one too long for kind 1, which ends at 18. So
        // one unused symbol is spelled alone, and the remaining 18 become kind 1 with 15 as the
        // extra.
        if (length - Gaps[kind].shortest >= 1 << Gaps[kind].extraBits) kind = 0;
        const int extra = kind == 0 ? 0 : length - Gaps[kind].shortest;
        tokens.push_back(MakeToken(kind, extra));
        length -= Gaps[kind].shortest + extra;
    }
}

std::vector<Token> SpellLengths(ByteView lengths) {
    std::vector<Token> tokens;
    int gap = 0;
    for (const Byte length : lengths) {
        if (length == 0) {
            ++gap;
        } else {
            SpellGap(std::exchange(gap, 0), tokens);
            tokens.push_back(MakeToken(length + LengthSymbolBias));
        }
    }
    return tokens;
}

// Writes the count that opens a table, and the symbol of a table that has only one.
ByteView OpenTable(BitWriter& out, const HuffmanCode& code, int countBits) {
    const ByteView lengths = code.UsedLengths();
    out.Put(countBits, lengths.size());
    // Such a code has only zero lengths, so the count just written is 0, which tells the reader
    // that a symbol follows.
    if (code.onlySymbol) out.Put(countBits, *code.onlySymbol);
    return lengths;
}

void WriteSmallTable(BitWriter& out, const HuffmanCode& code, int countBits, bool withSkipField) {
    const ByteView lengths = OpenTable(out, code, countBits);
    for (std::size_t i = 0; i < lengths.size();) {
        const int length = lengths[i++];
        // Length 5 is written as 101, length 7 as 1110 and length 9 as 111110.
        length < 7 ? out.Put(3, length) : out.Put(length - 3, (1U << (length - 3)) - 2);
        // The reader expects this field right after the third length, even if that is the last
        // one. Two bits skip three entries at most, so `i` stops at 6.
        if (withSkipField && i == SkipFieldAt) {
            while (i + 1 < SkipFieldAt + (1 << SkipFieldBits) && code.lengths[i] == 0) ++i;
            out.Put(SkipFieldBits, i - SkipFieldAt);
        }
    }
}

void WriteSymbolTable(BitWriter& out, const HuffmanCode& code) {
    // Spelled before anything is written, because the spelling's own table goes first and needs
    // the frequencies. If `code` has only one symbol there are no tokens: the spelling table is
    // then written as two zeros, and the loop at the end does nothing.
    const std::vector<Token> tokens = SpellLengths(code.UsedLengths());
    std::array<int, NT> frequencies{};
    for (const Token token : tokens) ++frequencies[token.symbol];
    const HuffmanCode spelling(frequencies);

    WriteSmallTable(out, spelling, TBIT, true);
    OpenTable(out, code, CBIT);
    for (const auto [symbol, value] : tokens) {
        spelling.Put(out, symbol);
        if (symbol < Gaps.size()) out.Put(Gaps[symbol].extraBits, value);
    }
}

/// Gathers literals and matches, and writes them in blocks that each have their own codes.
class BlockWriter {
public:
    explicit BlockWriter(BitWriter& out) : FOut(out) { FTokens.reserve(FullWeight); }

    void AddLiteral(Byte literal) { Add(MakeToken(literal), 1); }

    void AddMatch(Match match) {
        // Add has to come before the position is counted: it may write out a full block and clear
        // the frequencies, and this match belongs to the new block.
        Add(MakeToken(match.length + MatchSymbolBias, match.distance - 1), 3);
        ++FPositionFrequencies[PositionSymbol(match.distance - 1)];
    }

    void WriteBlock() {
        const HuffmanCode symbols(FSymbolFrequencies);
        const HuffmanCode positions(FPositionFrequencies);
        FOut.Put(BlockCountBits, FTokens.size());
        WriteSymbolTable(FOut, symbols);
        WriteSmallTable(FOut, positions, PBIT, false);
        for (const auto [symbol, value] : FTokens) {
            symbols.Put(FOut, symbol);
            if (symbol >= FirstMatchSymbol) WritePosition(positions, value);
        }
        FTokens.clear();
        FWeight = 0;
        FSymbolFrequencies = {};
        FPositionFrequencies = {};
    }

private:
    // A block is weighed as if stored: a byte for a literal, three for a match, and one of flags
    // for each group of eight. It ends only between groups.
    static constexpr int FullWeight = 16360;
    static constexpr std::size_t GroupSize = 8;

    void Add(Token token, int weight) {
        if (FTokens.size() % GroupSize == 0) {
            // With literals alone a group weighs 9, so a block is full after 1818 groups. That
            // makes 14544 tokens, which fit the 16-bit count.
            if (FWeight >= FullWeight) WriteBlock();
            ++FWeight;
        }
        FWeight += weight;
        FTokens.push_back(token);
        ++FSymbolFrequencies[token.symbol];
    }

    void WritePosition(const HuffmanCode& code, unsigned value) {
        const int symbol = PositionSymbol(value);
        const int extraBits = std::max(symbol - 1, 0);
        // Distance 6 arrives as value 5, binary 101, and has symbol 3. Its code is followed by the
        // two low bits, 01, since the symbol already implies the leading 1.
        FOut.Put(code.lengths[symbol] + extraBits,
                 code.codes[symbol] << extraBits | (value & ((1U << extraBits) - 1)));
    }

    BitWriter& FOut;
    std::vector<Token> FTokens;
    int FWeight = 0;
    std::array<int, NC> FSymbolFrequencies{};
    std::array<int, NP> FPositionFrequencies{};
};

// Encodes one literal or match. `match` is the one at the cursor, and so is the result. A match
// gives way to a longer one that starts a byte later.
Match EncodeNext(Match match, MatchFinder& text, BlockWriter& blocks) {
    const Byte literal = text.Current();
    text.Advance(1);
    const Match next = text.Find(match.length);
    if (match.length == 0 || next.length != 0) {
        blocks.AddLiteral(literal);
        return next;
    }
    blocks.AddMatch(match);
    text.Advance(match.length - 1);
    return text.Find();
}

}  // namespace

int Compress(TStream& source, TStream& dest, const Checkpoint& checkpoint) {
    const std::int64_t rest = std::int64_t{source.Size} - source.Position;
    if (rest < 0 || !std::in_range<int>(rest)) return errors::InvalidArgument;
    const int size = static_cast<int>(rest);

    Bytes sizeField;
    AppendLittleEndian<std::int32_t>(sizeField, size);
    if (!dest.WriteAll(sizeField)) return errors::FileWrite;

    const auto text = std::make_unique<MatchFinder>(source, size);
    BitWriter out(dest);
    BlockWriter blocks(out);
    int reported = 0;
    for (Match match; !text->AtEnd();) {
        match = EncodeNext(match, *text, blocks);
        if (text->BytesRead() - reported <= CheckpointStep) continue;
        reported = text->BytesRead();
        if (out.Failed()) return errors::FileWrite;
        if (!checkpoint(reported, size)) return errors::CompressionAborted;
    }
    // The size has been written already and must hold, so a source that ran short is an error.
    if (text->BytesRead() != size) return errors::FileReadWrite;
    blocks.WriteBlock();
    out.Finish();
    // Asked after Finish, so that a failure while finishing counts too.
    return out.Failed() ? errors::FileWrite : 0;
}

}  // namespace marvix::lh5
