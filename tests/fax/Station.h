#pragma once

#include <marvix/fax/UnitQXFax.h>
#include <marvix/phone/UnitQXPhone.h>

namespace marvix::test {

/// A phone with its QXFax, driven as an application would, and a record of what they did.
struct Station {
    explicit Station(int line, TMediaMode mode = TMediaMode::mmFax);

    /// Each begins a new record.
    void Send(const std::string& number, const std::string& tiff);
    /// Answers the next call.
    void Receive(const std::string& tiff);
    /// For a line that does not ring.
    void PickUpAndReceive(const std::string& tiff);
    /// Runs `start` when the phone waits for a fax command.
    void Expect(std::function<int()> start);

    /// The fax has ended and its call has been released.
    [[nodiscard]] bool Idle() const;
    /// Pumps until then. False when the time ran out first.
    bool Finish(Duration timeout = 10min) const;

    /// "done", or "failed" followed by the codes of fsError; joined by ", " if there are several.
    [[nodiscard]] std::string Outcome() const;
    /// The StrParam2 of each event of one kind.
    [[nodiscard]] std::vector<std::string> Texts(TFaxState state) const;
    [[nodiscard]] std::size_t Count(TFaxState state) const;

    struct Event {
        TFaxState state;
        int param1;
        std::string text;
    };
    std::vector<Event> events;
    std::vector<TCallState> callStates;

    /// Called after an event has been recorded.
    std::function<void(TFaxState, int param1)> onState;

    std::unique_ptr<QXPhone> phone = std::make_unique<QXPhone>();
    std::unique_ptr<QXFax> fax = std::make_unique<QXFax>();

private:
    std::function<int()> FStart;
};

}  // namespace marvix::test
