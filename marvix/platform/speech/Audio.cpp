#include <marvix/platform/speech/Audio.h>

#include <iterator>

namespace marvix {
namespace {

constexpr int PcmRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int PcmTypesPerRate = 4;
constexpr int FirstCompressed = SAFT8kHz8BitMono + PcmTypesPerRate * std::ssize(PcmRates);

constexpr WORD Adpcm = 0x02;
constexpr WORD ALaw = 0x06;
constexpr WORD MuLaw = 0x07;
constexpr WORD TrueSpeech = 0x22;
constexpr WORD Gsm610 = 0x31;

// clang-format off
constexpr WAVEFORMATEX Compressed[] = {
    {TrueSpeech, 1, 8000, 1067, 32, 1},
    {ALaw, 1, 8000, 8000, 1, 8},      {ALaw, 2, 8000, 16000, 2, 8},
    {ALaw, 1, 11025, 11025, 1, 8},    {ALaw, 2, 11025, 22050, 2, 8},
    {ALaw, 1, 22050, 22050, 1, 8},    {ALaw, 2, 22050, 44100, 2, 8},
    {ALaw, 1, 44100, 44100, 1, 8},    {ALaw, 2, 44100, 88200, 2, 8},
    {MuLaw, 1, 8000, 8000, 1, 8},     {MuLaw, 2, 8000, 16000, 2, 8},
    {MuLaw, 1, 11025, 11025, 1, 8},   {MuLaw, 2, 11025, 22050, 2, 8},
    {MuLaw, 1, 22050, 22050, 1, 8},   {MuLaw, 2, 22050, 44100, 2, 8},
    {MuLaw, 1, 44100, 44100, 1, 8},   {MuLaw, 2, 44100, 88200, 2, 8},
    {Adpcm, 1, 8000, 4096, 256, 4},   {Adpcm, 2, 8000, 8192, 512, 4},
    {Adpcm, 1, 11025, 5644, 256, 4},  {Adpcm, 2, 11025, 11289, 512, 4},
    {Adpcm, 1, 22050, 11155, 512, 4}, {Adpcm, 2, 22050, 22311, 1024, 4},
    {Adpcm, 1, 44100, 22179, 1024, 4}, {Adpcm, 2, 44100, 44359, 2048, 4},
    {Gsm610, 1, 8000, 1625, 65, 0},   {Gsm610, 1, 11025, 2239, 65, 0},
    {Gsm610, 1, 22050, 4478, 65, 0},  {Gsm610, 1, 44100, 8957, 65, 0},
};
// clang-format on
static_assert(FirstCompressed + std::ssize(Compressed) - 1 == SAFTGSM610_44kHzMono);

}  // namespace

std::optional<SampleFormat> SpAudioFormat::Pcm() const {
    if (Type < SAFT8kHz8BitMono || Type >= FirstCompressed) return std::nullopt;
    const int index = Type - SAFT8kHz8BitMono;
    return SampleFormat{PcmRates[index / PcmTypesPerRate], index & 1 ? 2 : 1, index & 2 ? 16 : 8};
}

WAVEFORMATEX SpAudioFormat::GetWaveFormatEx() const {
    if (const auto pcm = Pcm()) return FormatRecord(*pcm);
    if (Type < FirstCompressed || Type > SAFTGSM610_44kHzMono) return {.wFormatTag = 0};
    return Compressed[Type - FirstCompressed];
}

HRESULT ResultOfOpening(MMRESULT result) {
    switch (result) {
        case MMSYSERR_NOERROR: return S_OK;
        case MMSYSERR_ALLOCATED: return SPERR_DEVICE_BUSY;
        case MMSYSERR_NOMEM: return E_OUTOFMEMORY;
        case WAVERR_BADFORMAT: return SPERR_UNSUPPORTED_FORMAT;
        default: return SPERR_GENERIC_MMSYS_ERROR;
    }
}

}  // namespace marvix
