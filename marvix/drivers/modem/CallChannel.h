#pragma once

#include <marvix/drivers/modem/Dialogue.h>

namespace marvix::modem {

/// A call's data modem. It is the modem's port while that is lent to it; before and after, it is
/// silent and swallows what is written.
class CallChannel final : public ByteChannel {
public:
    void Borrow(Dialogue& dialogue);

    /// What its user still holds back for lack of room is queued first.
    void GiveBack();

    void Fail();
    [[nodiscard]] bool HasPort() const { return FDialogue != nullptr; }

    std::size_t Read(std::span<Byte> buffer) override;
    std::size_t Write(ByteView bytes) override;
    std::size_t Unsent() override { return FDialogue ? FDialogue->Unsent() : 0; }
    bool Purge(bool input, bool output) override;
    [[nodiscard]] bool Failed() const override { return FFailed; }
    DWORD TakeLineErrors() override;

private:
    Dialogue* FDialogue = nullptr;
    bool FLastCall = false;
    bool FFailed = false;
};

}  // namespace marvix::modem
