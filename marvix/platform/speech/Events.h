#pragma once

#include <marvix/platform/loop/Windows.h>

#include <deque>
#include <initializer_list>
#include <optional>

namespace marvix {

enum SPEVENTENUM {
    SPEI_START_INPUT_STREAM = 1,
    SPEI_END_INPUT_STREAM = 2,
    SPEI_TTS_BOOKMARK = 4,  ///< with its name
    SPEI_SOUND_START = 35,
    SPEI_SOUND_END = 36,
    SPEI_RECOGNITION = 38,     ///< with the phrase
    SPEI_INTERFERENCE = 44,    ///< with one of the values below
    SPEI_SR_AUDIO_LEVEL = 50,  ///< with a value from 0 to 100
};

inline constexpr int SPINTERFERENCE_NOISE = 1;     ///< a tone or a steady noise
inline constexpr int SPINTERFERENCE_NOSIGNAL = 2;  ///< a dead or broken input
inline constexpr int SPINTERFERENCE_TOOLOUD = 3;
inline constexpr int SPINTERFERENCE_TOOQUIET = 4;

inline constexpr std::uint64_t SPFEI_FLAGCHECK = 1ULL << 30 | 1ULL << 33;

/// The mask of interest in these events.
[[nodiscard]] constexpr std::uint64_t SPFEI(std::initializer_list<SPEVENTENUM> events) {
    std::uint64_t mask = SPFEI_FLAGCHECK;
    for (const SPEVENTENUM event : events) mask |= 1ULL << event;
    return mask;
}

struct SPEVENT {
    SPEVENTENUM id;
    int value = 0;
    WideString text;
};

/// Keeps events until they are fetched, and announces each one where messages are pumped.
class SpEventSource {
public:
    /// The callback may destroy the source.
    void SetNotifyCallbackFunction(std::function<void()> callback) {
        FCallback = std::move(callback);
    }

    /// Other events are dropped. At first, that is all of them.
    void SetInterest(std::uint64_t mask) { FInterest = mask; }

    /// Takes the oldest event, if there is one.
    [[nodiscard]] std::optional<SPEVENT> GetEvent();

protected:
    SpEventSource();
    ~SpEventSource() = default;

    void AddEvent(SPEVENT event);
    void DropEvents() { FEvents.clear(); }

private:
    std::function<void()> FCallback;
    std::uint64_t FInterest = 0;
    std::deque<SPEVENT> FEvents;
    UniqueWindow FWindow;
};

}  // namespace marvix
