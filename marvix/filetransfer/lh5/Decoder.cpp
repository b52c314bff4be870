/*
 * Expands a stream that opens with its size in four little-endian bytes and goes on in
 * Huffman-coded blocks. Expand asks Decoder for a chunk and writes it out before asking for the
 * next, since a chunk is a view into the decoder's text buffer. Decoder starts a block whenever no
 * codes are left of the last one, reads its three tables, and then turns codes into literals or
 * copies of earlier text. Damage shows as a false or empty result, which Expand turns into an
 * error code.
 */
#include <marvix/filetransfer/lh5/Codec.h>
#include <marvix/filetransfer/lh5/Huffman.h>
#include <marvix/foundation/Errors.h>

#include <algorithm>
#include <memory>

namespace marvix::lh5 {
namespace {

constexpr int CheckpointStep = 10240;
constexpr int ChunkSize = 8192;
constexpr int CopyStride = 16;

// Reads a table: its count, then either its only symbol or, through `readLengths`, its lengths.
template <int AlphabetSize>
bool ReadTable(BitReader& in, auto& table, int countBits, auto readLengths) {
    const int count = in.Read(countBits);
    if (count == 0) {
        const int symbol = in.Read(countBits);
        table.AssignOnly(symbol);
        return symbol < AlphabetSize;
    }
    std::array<Byte, AlphabetSize> lengths{};
    // The field can name more symbols than there are, as nine bits reach 511 against an alphabet
    // of 510, so the count is checked before any length is stored.
    return count <= AlphabetSize && readLengths(count, lengths) && table.Assign(lengths);
}

bool ReadSmallLengths(BitReader& in, int count, std::span<Byte> lengths, bool withSkipField) {
    for (int i = 0; i < count;) {
        // Three bits give 0 to 6 outright. From 7 on, each further 1 adds one and a 0 ends the
        // length, so 111110 is 9. A length of 17 stops the loop and is refused.
        int length = in.Read(3);
        while (length >= 7 && length <= MaxCodeLength && in.Take(1) != 0) ++length;
        if (length > MaxCodeLength) return false;
        lengths[i++] = static_cast<Byte>(length);
        if (withSkipField && i == SkipFieldAt) i += in.Take(SkipFieldBits);
    }
    return true;
}

bool ReadSymbolLengths(BitReader& in, int count, std::span<Byte> lengths,
                       const NarrowTable& spelling) {
    int i = 0;
    while (i < count) {
        in.Refill();
        const int symbol = spelling.Take(in);
        if (symbol < std::ssize(Gaps)) {
            i += Gaps[symbol].shortest + in.Take(Gaps[symbol].extraBits);
        } else {
            lengths[i++] = static_cast<Byte>(symbol - LengthSymbolBias);
        }
    }
    return i <= NC;
}

// May write up to CopyStride bytes too many.
void CopyMatch(Byte* to, int distance, int length) {
    const Byte* const from = to - distance;
    if (distance >= CopyStride) {
        for (int i = 0; i < length; i += CopyStride) std::memcpy(to + i, from + i, CopyStride);
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        // Goes byte by byte because the copy feeds on its own output: distance 3 and length 7
        // after abc give abcabca.
        for (int i = 0; i < length; ++i) to[i] = from[i];
    }
}

class Decoder {
public:
    explicit Decoder(TStream& source) : FSupply(source) {
        FText.fill(' ');  // what other encoders of this method take to lie before the start
    }

    /// The next `count` bytes, at most ChunkSize; empty when the stream is corrupt.
    ByteView NextChunk(int count) {
        if (FUsed >= DictionarySize + ChunkSize) {
            // What was decoded beyond the chunk moves along: of 16390 bytes used 8198 remain, and
            // six bytes of the next chunk are already there. Only the last chunk may be shorter
            // than ChunkSize, since after a short one this step may not run.
            FUsed -= ChunkSize;
            std::memmove(FText.data(), &FText[ChunkSize], FUsed);
        }
        while (FUsed < DictionarySize + count) {
            if (FCodesLeft == 0 && !StartBlock()) return {};
            DecodeUpTo(DictionarySize + count);
        }
        return FBits.Overran() ? ByteView() : ByteView(&FText[DictionarySize], count);
    }

private:
    bool StartBlock() {
        FCodesLeft = FBits.Read(BlockCountBits);
        NarrowTable spelling;
        const auto ofSpelling = [&](int count, std::span<Byte> lengths) {
            return ReadSmallLengths(FBits, count, lengths, true);
        };
        const auto ofSymbols = [&](int count, std::span<Byte> lengths) {
            return ReadSymbolLengths(FBits, count, lengths, spelling);
        };
        const auto ofPositions = [&](int count, std::span<Byte> lengths) {
            return ReadSmallLengths(FBits, count, lengths, false);
        };
        // The order matters: the lengths of the symbol table are themselves written in the
        // spelling code.
        return ReadTable<NT>(FBits, spelling, TBIT, ofSpelling) &&
               ReadTable<NC>(FBits, FSymbols, CBIT, ofSymbols) &&
               ReadTable<NP>(FBits, FPositions, PBIT, ofPositions) && !FBits.Overran();
    }

    // Works on copies, since for the compiler any byte that is written might be a member.
    void DecodeUpTo(int limit) {
        BitReader in = FBits;
        int used = FUsed;
        int codesLeft = FCodesLeft;
        for (; used < limit && codesLeft > 0; --codesLeft) {
            // The only refill of a round, so it has to cover two codes of up to 16 bits and 12
            // extra bits, 44 in all.
            in.Refill();
            const int symbol = FSymbols.Take(in);
            if (symbol < FirstMatchSymbol) {
                FText[used++] = static_cast<Byte>(symbol);
                continue;
            }
            const int width = FPositions.Take(in);
            // Width 0 gives distance 1, and width 3 gives 4 plus two bits plus 1, so 5 to 8. The
            // greatest width, 13, reaches back 8192 bytes, which stays inside FText because FUsed
            // does not fall below DictionarySize.
            const int distance = (1 << width >> 1) + in.Take(std::max(width - 1, 0)) + 1;
            CopyMatch(&FText[used], distance, symbol - MatchSymbolBias);
            used += symbol - MatchSymbolBias;
        }
        FBits = in;
        FUsed = used;
        FCodesLeft = codesLeft;
    }

    ByteSupply FSupply;
    BitReader FBits{FSupply};
    WideTable FSymbols;
    NarrowTable FPositions;
    int FCodesLeft = 0;

    // The dictionary, the chunk, and what the chunk's last match brings of the next.
    std::array<Byte, DictionarySize + ChunkSize + MaxMatch + CopyStride> FText;
    int FUsed = DictionarySize;
};

}  // namespace

int Expand(TStream& source, TStream& dest, const Checkpoint& checkpoint) {
    std::array<Byte, sizeof(std::int32_t)> sizeField{};
    if (!source.ReadExactly(sizeField)) return errors::UnknownContainer;
    const int size = LoadLittleEndian<std::int32_t>(sizeField);
    if (size < 0) return errors::UnknownContainer;

    const auto decoder = std::make_unique<Decoder>(source);
    for (int done = 0, reported = 0; done < size;) {
        const ByteView chunk = decoder->NextChunk(std::min(size - done, ChunkSize));
        if (chunk.empty()) return errors::ContainerCorrupted;
        if (!dest.WriteAll(chunk)) return errors::FileWrite;
        done += static_cast<int>(chunk.size());
        // One whole chunk of 8192 bytes stays below the step, so a report comes with every second
        // one.
        if (done - reported <= CheckpointStep) continue;
        reported = done;
        if (!checkpoint(done, size)) return errors::CompressionAborted;
    }
    return 0;
}

}  // namespace marvix::lh5
