/*
 * Makes Huffman codes of at most 16 bits from symbol frequencies, and lookup tables from code
 * lengths. For writing, HuffmanCode merges the rarest nodes of a heap into a tree, keeps only how
 * many leaves lie at each depth, fits those counts to the length limit and then hands out lengths
 * and codes. For reading, HuffmanTable rebuilds the same codes from the lengths alone, which works
 * because both sides number them through FirstCodes.
 */
#include <marvix/filetransfer/lh5/Huffman.h>

#include <algorithm>

namespace marvix::lh5 {
namespace {

constexpr int CodeSpace = 1 << MaxCodeLength;

using PerLength = std::array<int, MaxCodeLength + 2>;

PerLength CountLengths(ByteView lengths) {
    PerLength counts{};
    for (const Byte length : lengths) ++counts[length];
    return counts;
}

// Padded to MaxCodeLength bits. The last entry is the code space that is taken in all.
PerLength FirstCodes(const PerLength& counts) {
    PerLength first{};
    // Lengths 1, 2 and 2 give the first codes 0 for length 1 and 32768 for length 2, and a total
    // of 65536, exactly the code space.
    for (int length = 1; length <= MaxCodeLength; ++length) {
        first[length + 1] = first[length] + counts[length] * (CodeSpace >> length);
    }
    return first;
}

struct Node {
    int frequency;
    int id;  // a symbol, or from the alphabet's size upward a branch
};

// The way it breaks ties decides the compressed bits, so the library's heap will not do.
class NodeHeap {
public:
    explicit NodeHeap(std::span<const int> frequencies) {
        for (int symbol = 0; symbol < std::ssize(frequencies); ++symbol) {
            if (frequencies[symbol] != 0) FNodes.push_back({frequencies[symbol], symbol});
        }
        for (std::size_t at = FNodes.size() / 2; at-- > 0;) SiftDown(at, FNodes[at]);
    }

    [[nodiscard]] std::size_t Size() const { return FNodes.size(); }
    [[nodiscard]] Node Top() const { return FNodes.front(); }
    void ReplaceTop(Node node) { SiftDown(0, node); }

    // Needs at least two nodes, as GrowTree's loop ensures, because the last one is put back at
    // the top.
    Node Pop() {
        const Node top = Top();
        const Node last = FNodes.back();
        FNodes.pop_back();
        ReplaceTop(last);
        return top;
    }

private:
    void SiftDown(std::size_t at, Node node) {
        for (std::size_t child = 2 * at + 1; child < Size(); child = 2 * at + 1) {
            child += child + 1 < Size() && FNodes[child + 1].frequency < FNodes[child].frequency;
            if (node.frequency <= FNodes[child].frequency) break;
            FNodes[at] = FNodes[child];
            at = child;
        }
        FNodes[at] = node;
    }

    std::vector<Node> FNodes;
};

struct Tree {
    std::vector<int> leaves;  // the rarest first
    PerLength leavesAtDepth{};
};

Tree GrowTree(NodeHeap& heap, int alphabetSize) {
    Tree tree;
    std::vector<int> parents(2 * alphabetSize);
    int branch = alphabetSize;
    for (; heap.Size() > 1; ++branch) {
        const Node left = heap.Pop();
        const Node right = heap.Top();
        for (const Node& child : {left, right}) {
            parents[child.id] = branch;
            if (child.id < alphabetSize) tree.leaves.push_back(child.id);
        }
        heap.ReplaceTop({left.frequency + right.frequency, branch});
    }

    std::vector<int> depths(branch);  // the last branch is the root
    // A branch's parent has a higher id than the branch itself, so one pass downward finds each
    // parent's depth ready.
    for (int id = branch - 2; id >= alphabetSize; --id) depths[id] = depths[parents[id]] + 1;
    for (const int leaf : tree.leaves) {
        ++tree.leavesAtDepth[std::min(depths[parents[leaf]] + 1, MaxCodeLength)];
    }
    return tree;
}

// Leaves that were lifted to the greatest depth overfill the code space. Each round hangs one of
// them beside the deepest leaf that can still go down.
void MakeRoomForLiftedLeaves(PerLength& counts) {
    // Each round frees one unit of the code space: a leaf at the greatest depth goes, while the
    // two leaves at depth d + 1 take just the room of the one at depth d that they replace. The
    // number of leaves stays the same.
    for (int excess = FirstCodes(counts).back() - CodeSpace; excess > 0; --excess) {
        int depth = MaxCodeLength - 1;
        while (counts[depth] == 0) --depth;
        --counts[MaxCodeLength];
        --counts[depth];
        counts[depth + 1] += 2;
    }
}

}  // namespace

HuffmanCode::HuffmanCode(std::span<const int> frequencies)
    : lengths(frequencies.size()), codes(frequencies.size()) {
    NodeHeap heap(frequencies);
    if (heap.Size() < 2) {
        onlySymbol = heap.Size() == 0 ? 0 : heap.Top().id;
        return;
    }

    auto [leaves, counts] = GrowTree(heap, static_cast<int>(frequencies.size()));
    MakeRoomForLiftedLeaves(counts);
    auto leaf = leaves.begin();
    for (Byte length = MaxCodeLength; length > 0; --length) {
        // The leaves come rarest first, so the longest codes go to the rarest symbols, wherever
        // the tree had them.
        for (int i = 0; i < counts[length]; ++i) lengths[*leaf++] = length;
    }

    PerLength next = FirstCodes(counts);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        codes[symbol] = static_cast<std::uint16_t>(next[length] >> (MaxCodeLength - length));
        next[length] += CodeSpace >> length;
    }
}

ByteView HuffmanCode::UsedLengths() const {
    ByteView used = lengths;
    while (!used.empty() && used.back() == 0) used = used.first(used.size() - 1);
    return used;
}

template <int LookupBits>
bool HuffmanTable<LookupBits>::Assign(ByteView lengths) {
    const PerLength counts = CountLengths(lengths);
    FFirstCode = FirstCodes(counts);
    // Less than the full space would leave bit patterns without a symbol, and more would make
    // codes overlap. Lengths 1 and 2 alone fill 49152 and are refused.
    if (FFirstCode.back() != CodeSpace) return false;

    for (int length = 1; length <= MaxCodeLength; ++length) {
        FFirstIndex[length + 1] = FFirstIndex[length] + counts[length];
    }
    PerLength next = FFirstIndex;
    for (int symbol = 0; symbol < std::ssize(lengths); ++symbol) {
        const int length = lengths[symbol];
        if (length != 0) FSorted[next[length]++] = Entry(symbol, length);
    }

    auto slot = FLookup.begin();
    for (const std::uint16_t entry : std::span(FSorted).first(FFirstIndex[LookupBits + 1])) {
        // In a table of 4096 slots a code of length 3 fills 512 in a row, one for each value of
        // the nine bits after it.
        slot = std::fill_n(slot, FLookup.size() >> entry % LengthRange, entry);
    }
    std::fill(slot, FLookup.end(), Longer);
    return true;
}

template <int LookupBits>
std::uint16_t HuffmanTable<LookupBits>::FindLonger(int bits) const {
    // The search ends at length 16 at the latest, since the entry after that is the whole code
    // space.
    int length = LookupBits + 1;
    while (bits >= FFirstCode[length + 1]) ++length;
    // A code of length 9 spans 128 padded values, so `bits` that lie 300 past the first such code
    // pick the third.
    return FSorted[FFirstIndex[length] + ((bits - FFirstCode[length]) >> (MaxCodeLength - length))];
}

// The members are defined here and not in the header, so each size in use has to be instantiated
// here.
template class HuffmanTable<12>;
template class HuffmanTable<8>;

}  // namespace marvix::lh5
