/*
 * Collects received text until it ends in one of the registered delimiters, reaches a size limit
 * or runs out of time. WaitResponse checks the request and holds off the poll by setting FInPoll,
 * and cfCollectResponse then reads block after block itself. After each one, FirstToEnd picks the
 * enabled response that ends earliest. Messages are handled in between, so a handler may abort the
 * wait or destroy the port at those points.
 */
#include <marvix/serial/UnitQXSerialPort.h>

#include <algorithm>

namespace marvix {
namespace {

using enum TWaitResult;

struct Match {
    std::size_t end;
    int id;
    TWaitResult result;
};

std::optional<std::size_t> DelimiterEnd(std::string_view text, const TResponse& response) {
    // A search for an empty delimiter would succeed at once; this way such a response ends by its
    // size only.
    if (response.Delimiter.empty()) return std::nullopt;
    if (response.CaseSensitive) {
        const std::size_t start = text.find(response.Delimiter);
        if (start == std::string_view::npos) return std::nullopt;
        return start + response.Delimiter.size();
    }
    // In UTF-16, where a letter and its capital have the same length.
    const WideString wide(text);
    const WideString delimiter = WideUpperCase(response.Delimiter);
    const std::size_t start = WideUpperCase(wide).find(delimiter);
    if (start == WideString::npos) return std::nullopt;
    // Converted back because the caller counts bytes: where a character takes two bytes in the
    // code page, one of them followed by "ok" ends at 3 in UTF-16 but at 4 here.
    return WideString(wide.substr(0, start + delimiter.size())).ToAnsi().size();
}

// `total` also counts the bytes that were left out of `text`.
std::optional<Match> FirstToEnd(std::span<const TResponse> responses, std::string_view text,
                                std::size_t total) {
    std::optional<Match> best;
    const auto consider = [&](const Match& match) {
        // On a tie the response that was added earlier wins.
        if (!best || match.end < best->end) best = match;
    };
    for (const TResponse& response : responses) {
        if (!response.Enabled) continue;
        const auto maxSize = static_cast<std::size_t>(response.MaxSize);
        // The text is cut first, so a delimiter must end within the limit. With a limit of 10, one
        // that ends at 12 counts as size reached, with an end of 10.
        if (const auto end = DelimiterEnd(text.substr(0, maxSize), response)) {
            consider({*end, response.ID, wrDelimiterFound});
        } else if (total >= maxSize) {
            consider({maxSize, response.ID, wrMaxSizeReached});
        }
    }
    return best;
}

void SetEnabled(std::span<TResponse> responses, int id, bool enabled) {
    const auto found = std::ranges::find(responses, id, &TResponse::ID);
    if (found != responses.end()) found->Enabled = enabled;
}

}  // namespace

int QXSerialPort::AddResponse(int id, int maxSize, const AnsiString& delimiter,
                              bool caseSensitive) {
    // A negative size fails the second test even with an empty delimiter, which keeps the cast in
    // FirstToEnd in range.
    if (maxSize == 0 || maxSize < std::ssize(delimiter)) return errors::InvalidArgument;
    // Keeps each ID single. A response that is added again moves to the end of the list, and so
    // loses ties.
    DeleteResponse(id);
    FResponses.push_back({id, maxSize, delimiter, caseSensitive});
    return 0;
}

void QXSerialPort::DeleteResponse(int id) {
    std::erase_if(FResponses, [id](const TResponse& response) { return response.ID == id; });
}

void QXSerialPort::DisableResponse(int id) {
    SetEnabled(FResponses, id, false);
}

void QXSerialPort::EnableResponse(int id) {
    SetEnabled(FResponses, id, true);
}

int QXSerialPort::WaitResponse(AnsiString& response, int& responseID, int timeOut,
                               TWaitResult& waitResult) {
    if (std::ranges::none_of(FResponses, &TResponse::Enabled)) return errors::NoResponseEnabled;
    response.clear();
    if (timeOut == 0) return errors::InvalidArgument;
    // A handler that runs during a wait can get here again.
    if (FWaitBusy) return errors::WaitInProgress;

    FAbortWait = false;
    FWaitBusy = true;
    // The exchange happens as the guard is built, so cfPoll does nothing during the wait. The old
    // value is put back since the wait may have begun inside a poll, and only then can cfWake have
    // an effect.
    const Finally leave([this, life = WatchLifetime(), wasInPoll = std::exchange(FInPoll, true)] {
        if (life.expired()) return;
        FWaitBusy = false;
        FInPoll = wasInPoll;
        cfWake();
    });
    return cfCollectResponse(response, responseID, DeadlineAfter(Milliseconds(timeOut)),
                             waitResult);
}

int QXSerialPort::cfCollectResponse(AnsiString& response, int& responseID, TimePoint deadline,
                                    TWaitResult& waitResult) {
    // The lifetime is tested first, because FAbortWait is gone with the port.
    const auto aborted = [this, life = WatchLifetime()] { return life.expired() || FAbortWait; };
    std::size_t total = 0;
    while (Clock::now() < deadline) {
        Bytes data;
        if (const int code = cfReadData(data, false)) return code;
        // Passes a copy, as the bytes are needed again below.
        if (FMonitorReceiveData && cfHasReceiver()) cfDeliver(data);
        if (aborted()) return errors::WaitAborted;

        if (!data.empty()) {
            // Text stops at the first zero byte of a block, but the total counts the whole block.
            response.append(data.begin(), std::ranges::find(data, 0));
            total += data.size();
            if (const auto match = FirstToEnd(FResponses, response, total)) {
                // Skipped bytes can make the text shorter than the match: with 6 characters and an
                // end of 10, it stays at 6.
                response.resize(std::min(response.size(), match->end));
                responseID = match->id;
                waitResult = match->result;
                return 0;
            }
        }
        // Does not wait when a read has already ended; otherwise the wait is bounded by the time
        // left.
        Application.HandleMessage(cfReadAwaitsUs() ? Duration::zero() : deadline - Clock::now());
        if (aborted()) return errors::WaitAborted;
    }
    // Running out of time is no error: the text so far stays in `response`, and `responseID` is
    // left untouched.
    waitResult = wrTimeOut;
    return 0;
}

}  // namespace marvix
