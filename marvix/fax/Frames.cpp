/*
 * Translates between the bytes of T.30 frames and the values the class 1 engines work with. On the
 * way in, ReadFrameAnswer splits a modem reply into result codes and one frame, and the Read
 * functions take that frame's information apart. On the way out, the Write functions build the
 * information and FrameForModem wraps it with header, shielding and end mark. Field describes
 * where a value lies in DIS and DCS, so reading and writing share one layout. JudgeTraining stands
 * apart and rates the zeros of a training check.
 */
#include <marvix/fax/Frames.h>
#include <marvix/fax/Shielding.h>
#include <marvix/platform/base/Strings.h>

#include <algorithm>

namespace marvix::UnitQXFax {
namespace {

using enum TBaudRate;

constexpr Byte Address = 0xFF;
constexpr Byte MoreFollow = 0x03;
constexpr Byte FinalFrame = 0x13;
constexpr Byte FromCaller = 0x01;
constexpr std::size_t HeaderLength = 3;
constexpr std::size_t CheckLength = 2;

/// Bits of DIS and DCS, numbered from 1 as T.30 numbers them.
struct Field {
    int first;
    int width = 1;

    // Bit 1 is the lowest bit of the first byte. Rate, at 11 with width 4, is read from the second
    // byte, shifted right by 2 and masked with 15. A field must lie within one byte, and the
    // information must be long enough to hold it.
    [[nodiscard]] unsigned In(ByteView information) const {
        return information[(first - 1) / 8] >> (first - 1) % 8 & ((1U << width) - 1);
    }
    // Adds bits without clearing old ones, so the field must still be zero and the value must fit
    // its width.
    void Set(Bytes& information, unsigned value) const {
        information[(first - 1) / 8] |= value << (first - 1) % 8;
    }
};

constexpr std::size_t FieldBytes = 3;
constexpr Field Receiving{10};
constexpr Field Rate{11, 4};
constexpr Field Fine{15};
constexpr Field TwoDimensional{16};
constexpr Field Width{17, 2};
constexpr Field UnlimitedLength{20};
constexpr Field MinimumScanTime{21, 3};

// The values of Rate in a DIS: the modulations on offer.
constexpr unsigned OffersFallback = 0;
constexpr unsigned OffersV29 = 3;
constexpr unsigned OffersV17 = 11;

// Indexed by the four bits of Rate, so 16 entries cover whatever a station sends. What we offer
// reads back as expected: 0 gives 2400, 3 gives 9600 and 11 gives 14400.
constexpr TBaudRate FastestOffered[16] = {
    br2400,      br9600,      br4800,      br9600,      brV17_14400, brV17_14400,
    brV17_14400, br9600,      brV17_14400, brV17_14400, brV17_14400, brV17_14400,
    brV17_14400, brV17_14400, brV17_14400, brV17_14400,
};

// The values of Rate in a DCS. We only read the last two, which once stood for V.33.
constexpr std::pair<unsigned, TBaudRate> ChosenRates[] = {
    {8, brV17_14400}, {10, brV17_12000}, {9, brV17_9600}, {11, brV17_7200}, {1, br9600},
    {3, br7200},      {2, br4800},       {0, br2400},     {4, brV17_14400}, {6, brV17_12000},
};

constexpr ScanTime ScanTimes[8] = {{20, 20}, {5, 5},   {10, 10}, {20, 10},
                                   {40, 40}, {40, 20}, {10, 5},  {0, 0}};

// Looks for the entry with the same time at both resolutions: 0 gives code 7, 10 gives 2. A time
// without such an entry falls back to code 0, which is 20 ms.
unsigned ScanTimeCode(int milliseconds) {
    for (unsigned code = 0; code < std::size(ScanTimes); ++code) {
        const auto [normal, fine] = ScanTimes[code];
        if (normal == milliseconds && fine == milliseconds) return code;
    }
    return 0;
}

bool IsCommandOfCaller(Fcf type) {
    return type == Fcf::TSI || type == Fcf::DCS || type == Fcf::DCN || PostPageOf(type);
}

std::optional<Frame> ParseFrame(ByteView bytes) {
    if (bytes.size() < HeaderLength) return {};
    ByteView information = bytes.subspan(HeaderLength);
    // Drops the two check bytes. The maximum keeps the unsigned subtraction from wrapping when
    // fewer than two bytes follow the header.
    information = information.first(std::max(information.size(), CheckLength) - CheckLength);

    // With the caller's bit, DIS and CSI are other frames: those of a station that polls.
    const auto plain = static_cast<Fcf>(bytes[2] & ~FromCaller);
    const Fcf type = plain == Fcf::DIS || plain == Fcf::CSI ? static_cast<Fcf>(bytes[2]) : plain;
    // Refusing short frames here is what lets the fields be read without a length check later.
    if ((type == Fcf::DIS || type == Fcf::DCS) && information.size() < FieldBytes) return {};
    return Frame{type, bytes[1] == FinalFrame, {information.begin(), information.end()}};
}

}  // namespace

Fcf FrameTypeOf(PostPage message) {
    return message == PostPage::EOM ? Fcf::EOM : message == PostPage::MPS ? Fcf::MPS : Fcf::EOP;
}

std::optional<PostPage> PostPageOf(Fcf type) {
    for (const PostPage message : {PostPage::EOM, PostPage::MPS, PostPage::EOP}) {
        if (FrameTypeOf(message) == type) return message;
    }
    return {};
}

// Takes the first FF byte as the start of a frame and unshields from there to the end mark. The
// text around the frame stays in `results`, so a NO CARRIER after it can still be found while the
// frame's own bytes cannot pass for a result.
FrameAnswer ReadFrameAnswer(ByteView answer) {
    FrameAnswer read{.frame = {}, .results = std::string(AsText(answer))};
    const std::size_t start = read.results.find(static_cast<char>(Address));
    if (start == std::string::npos) return read;

    Unshielder frame;
    std::size_t end = start;
    while (end < answer.size() && frame.Take(answer[end])) ++end;
    // A frame without its end mark is still arriving, unless the modem has begun a new line.
    const std::size_t after = end < answer.size() ? end + 1 : read.results.find("\r\n", start);
    // With neither an end mark nor a new line, `after` is npos and the rest of the reply is
    // erased.
    read.results.erase(start, after - start);
    read.frame = ParseFrame(frame.data);
    read.tooShort = !read.frame;
    return read;
}

std::string FrameForModem(Fcf type, ByteView information) {
    // CSI and TSI are followed by DIS and DCS in the same exchange, so they are marked as not
    // final. The modem adds the check bytes itself.
    const bool final = type != Fcf::CSI && type != Fcf::TSI;
    Bytes bytes{Address, final ? FinalFrame : MoreFollow, static_cast<Byte>(type)};
    if (IsCommandOfCaller(type)) bytes.back() |= FromCaller;
    for (const Byte value : information) AppendShielded(bytes, value);
    return std::string(AsText(bytes)).append(EndOfData);
}

// The identification travels last character first, padded to full length: 123 becomes 17 spaces
// and then 321.
Bytes WriteIdentification(std::string_view faxID) {
    std::string padded(faxID);
    padded.resize(IdentificationLength, ' ');
    return {padded.rbegin(), padded.rend()};
}

std::string ReadIdentification(ByteView information) {
    return std::string(Trim(std::string(information.rbegin(), information.rend())));
}

Bytes WriteCapabilities(TBaudRate fastest) {
    Bytes information(FieldBytes);
    Receiving.Set(information, 1);
    // Greater values are slower, so the slowest group is tested first: br4800 and br2400 offer the
    // fallback, br9600 and br7200 offer V.29, and the V.17 rates offer V.17.
    Rate.Set(information, fastest >= br4800   ? OffersFallback
                          : fastest >= br9600 ? OffersV29
                                              : OffersV17);
    Fine.Set(information, 1);
    TwoDimensional.Set(information, 1);
    UnlimitedLength.Set(information, 1);
    MinimumScanTime.Set(information, ScanTimeCode(0));
    return information;
}

Terms ReadCapabilities(ByteView information) {
    return {.FFaxRate = FastestOffered[Rate.In(information)],
            .FLengthLimited = !UnlimitedLength.In(information),
            .FScanTime = ScanTimes[MinimumScanTime.In(information)]};
}

Bytes WriteChoice(const Terms& terms) {
    Bytes information(FieldBytes);
    Receiving.Set(information, 1);
    // The first eight entries of ChosenRates stand in the order of TBaudRate, so the rate is the
    // index: br7200 is 5 and gives code 3. Reordering either breaks this.
    Rate.Set(information, ChosenRates[static_cast<int>(terms.FFaxRate)].first);
    Fine.Set(information, terms.FFine);
    TwoDimensional.Set(information, terms.FTwoDimensional);
    UnlimitedLength.Set(information, !terms.FLengthLimited);
    MinimumScanTime.Set(information, ScanTimeCode(terms.LineMilliseconds()));
    return information;
}

std::optional<Terms> ReadChoice(ByteView information) {
    for (const auto& [code, rate] : ChosenRates) {
        if (code != Rate.In(information)) continue;
        return Terms{.FFaxRate = rate,
                     .FFine = Fine.In(information) != 0,
                     .FTwoDimensional = TwoDimensional.In(information) != 0};
    }
    // A rate code outside the table, such as 5, gives no terms.
    return {};
}

bool ChoosesWidePage(ByteView information) {
    const unsigned width = Width.In(information);
    return width == 1 || width == 2;
}

// Finds the first run of four zeros, then looks for later breaks in it. One break shorter than six
// bytes is forgiven: 100 zeros, 3 other bytes and zeros to the end are Good. A second break, or a
// single one of six bytes or more, is Failed. Noise with no further run of four zeros after it
// counts as the carrier's end.
Training JudgeTraining(ByteView received) {
    constexpr std::string_view Zeros("\0\0\0\0", 4);
    constexpr std::size_t ResultCodeOnly = 15;
    constexpr std::size_t LongInterruption = 6;
    const std::string_view data = AsText(received);

    // What precedes the first zeros and follows the last is the carrier coming and going.
    std::size_t zeros = data.find(Zeros);
    // Without such a run, fewer than 15 bytes are taken for a mere result code, so the check was
    // not heard at all.
    if (zeros == data.npos)
        return data.size() < ResultCodeOnly ? Training::Unheard : Training::Failed;
    for (bool interrupted = false;; interrupted = true) {
        const std::size_t noise = data.find_first_not_of('\0', zeros);
        zeros = data.find(Zeros, noise);
        if (zeros == data.npos) return Training::Good;
        if (interrupted || zeros - noise >= LongInterruption) return Training::Failed;
    }
}

}  // namespace marvix::UnitQXFax
