// Seeded misfortunes at any moment of a fax.

#include <marvix/package/Devices.h>

#include <tests/fax/FaxTest.h>
#include <tests/peers/Class2Modem.h>
#include <tests/peers/FaxTerminal.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace marvix::test {
namespace {

enum class Misfortune { Noise, FarEndHangsUp, WeHangUp, Stop, MuteModem, FullDisk };
constexpr int Misfortunes = 6;

/// Set MARVIX_SWEEP_ROUNDS for a longer search, and MARVIX_SWEEP_FIRST to begin at another seed.
int FromEnvironment(const char* name, int usual) {
    const char* const wanted = std::getenv(name);
    return wanted ? std::atoi(wanted) : usual;
}

int Rounds(int usual) {
    return FromEnvironment("MARVIX_SWEEP_ROUNDS", usual);
}

/// Whether each kept page is one of the sheets, in the order they were sent, none twice.
bool KeptInOrder(const Sheets& kept, const Sheets& sent) {
    auto next = sent.begin();
    for (const Sheet& page : kept) {
        next = std::find(next, sent.end(), page);
        if (next == sent.end()) return false;
        ++next;
    }
    return true;
}

/// Our station on line 0, and something at the far end that tells how many pages were confirmed.
class Sweep : public FaxTest, public testing::WithParamInterface<bool> {
protected:
    virtual void Begin() = 0;
    virtual void DisturbLine(Misfortune misfortune) = 0;
    /// Mends the line, ends what is left of the call, and returns the pages that were confirmed.
    virtual std::size_t End() = 0;

    void Run(int rounds) {
        Prepare();
        const int first = FromEnvironment("MARVIX_SWEEP_FIRST", 0);
        for (int seed = first; seed < first + rounds * Misfortunes && !HasFailure(); ++seed) {
            RunSeed(seed);
        }
        ExpectCleanFax();
    }

    /// Sends the document once without misfortune, which also tells how long a fax lasts.
    void Prepare() {
        Document("ffn", 16);
        const TimePoint began = Clock::now();
        ExpectCleanFax();
        FLength = Clock::now() - began;
    }

    void RunSeed(int seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        chance.seed(seed);
        Suffer(static_cast<Misfortune>(seed % Misfortunes), Duration(chance() % FLength.count()));
    }

    const bool sending = GetParam();
    std::optional<Station> station;
    std::mt19937 chance;

private:
    void ExpectCleanFax() {
        Begin();
        ASSERT_TRUE(station->Finish());
        EXPECT_EQ(End(), sheets.size());
        EXPECT_EQ(station->Outcome(), "done");
        EXPECT_EQ(ReadSheets(received), sheets);
    }

    void Suffer(Misfortune misfortune, Duration moment) {
        std::remove(received.c_str());
        Begin();
        ASSERT_TRUE(Application.RunUntil([&] { return !station->events.empty(); }, 1min))
            << "not ready";
        Application.RunFor(moment);
        std::optional<FullDiskAt> fullDisk;
        switch (misfortune) {
            case Misfortune::Stop: station->fax->FaxStop(); break;
            case Misfortune::WeHangUp: static_cast<void>(station->phone->Hangup()); break;
            case Misfortune::FullDisk: fullDisk.emplace(chance() % 3000); break;
            default: DisturbLine(misfortune);
        }
        ASSERT_TRUE(station->Finish(22min)) << station->Outcome();
        const std::size_t confirmed = End();
        fullDisk.reset();

        const bool succeeded = station->Outcome() == "done";
        EXPECT_EQ(station->Texts(fsFaxDone).size(), 1);
        if (succeeded && sending) {
            EXPECT_EQ(confirmed, sheets.size());
        }
        if (sending) return;

        Sheets kept = ReadSheets(received);
        const bool diskFailed = misfortune == Misfortune::FullDisk;
        // A sender may give up a page that we refused, and still end the fax well.
        const bool refused = station->Count(fsReceivePageBegin) > station->Count(fsReceivePageDone);
        const std::size_t owed = succeeded && !refused ? sheets.size() : diskFailed ? 0 : confirmed;
        ASSERT_GE(kept.size(), owed) << station->Outcome();
        // A page that the sender sends again after our answer went astray is not kept twice.
        if (succeeded) {
            EXPECT_LE(kept.size(), sheets.size());
        }
        // Without error correction, noise may spoil lines of a page that is confirmed all the same.
        if (misfortune == Misfortune::Noise) return;
        if (succeeded) {
            EXPECT_TRUE(KeptInOrder(kept, sheets));
        }
        for (std::size_t page = 0; page < owed; ++page) EXPECT_EQ(kept[page], sheets[page]);
    }

    Duration FLength{};
};

class Class1Sweep : public Sweep {
protected:
    void SetUp() override { station.emplace(0); }

    void Begin() override {
        terminal.emplace(1);
        sending ? terminal->Receive(received) : station->Receive(received);
        sending ? station->Send("102", document) : terminal->Send("101", document);
    }

    void DisturbLine(Misfortune misfortune) override {
        if (misfortune == Misfortune::FarEndHangsUp) return terminal->HangUp();
        if (misfortune == Misfortune::MuteModem) return exchange->SetFaults(0, {.muteModem = true});
        const int line = chance() % 2;
        exchange->SetFaults(line, {.seed = unsigned(chance()), .noiseDbm0 = -15.0 - chance() % 30});
        if (chance() % 2) calm.After(Milliseconds(chance() % 3000));
    }

    std::size_t End() override {
        Calm();
        terminal->HangUp();
        Application.RunFor(1s);
        // It may repeat a confirmation, and may confirm a page that it does not count. RTP
        // confirms the page as MCF does, and asks for training before the next.
        if (sending) {
            const auto confirmations = std::ranges::count_if(
                terminal->frames,
                [](const std::string& frame) { return frame == ">MCF" || frame == ">RTP"; });
            return std::min<std::size_t>(confirmations, sheets.size());
        }
        return terminal->outcome ? terminal->outcome->pages : 0;
    }

    void Calm() {
        calm.Cancel();
        for (const int line : {0, 1}) exchange->SetFaults(line, {});
    }

    std::shared_ptr<Exchange> exchange = UseExchange();
    std::optional<FaxTerminal> terminal;
    Alarm calm{[this] { Calm(); }};
};

class Class2Sweep : public Sweep {
protected:
    void SetUp() override {
        UseSimulatedModems({modems[0], modems[1]});
        station.emplace(0);
        far.emplace(1);
    }

    void Begin() override {
        for (const auto& modem : modems) {
            modem->classes = chance() % 2 ? "0,2" : "0,2,2.0";
            modem->pieceSize = 7 + chance() % 200;
            modem->pagesConfirmed = 0;
        }
        (sending ? far : station)->PickUpAndReceive(received);
        (sending ? station : far)->Send("102", document);
    }

    void DisturbLine(Misfortune misfortune) override {
        if (misfortune != Misfortune::MuteModem) return modems[0]->CutLine();
        (chance() % 2 ? modems[0]->mute : modems[0]->stalled) = true;
    }

    std::size_t End() override {
        Application.RunFor(10s);
        far->fax->FaxStop();
        far->Finish();
        for (const auto& modem : modems) modem->PowerCycle();
        return modems[sending]->pagesConfirmed;
    }

    Class2Modem::Pair modems = Class2Modem::MakePair();
    std::optional<Station> far;
};

TEST_P(Class1Sweep, EveryFaxEndsOnceAndHonestly) {
    Run(Rounds(4));
}

/// Our receiver refuses the page.
class Class1Refusal : public Class1Sweep {};

// At these seeds noise leaves a page without a line, and MPS follows it. Such a page was once
// confirmed and then lost.
TEST_P(Class1Refusal, APageWithoutALineIsRefusedAndComesAgain) {
    Prepare();
    for (const int seed : {3360, 8040}) {
        RunSeed(seed);
        EXPECT_THAT(terminal->frames, Contains("<RTN")) << "the seed no longer shows this";
        EXPECT_EQ(station->Outcome(), "done");
        EXPECT_EQ(ReadSheets(received).size(), sheets.size());
    }
}

// At these seeds noise spoils the carrier of a page that follows MPS. The sender's next post-page
// command was once answered with MCF, as if it were MPS said again, and the page was lost.
TEST_P(Class1Refusal, NoiseWhereAPageShouldBeConfirmsNothing) {
    Prepare();
    for (const int seed : {3528, 10014, 20172}) RunSeed(seed);
}

/// The far end receives.
class Class1Retraining : public Class1Sweep {};

// At this seed noise makes the far end confirm the last page with RTP, which confirms it as MCF
// does. The sweep once took the fax for a failure.
TEST_P(Class1Retraining, RtpConfirmsAPage) {
    Prepare();
    RunSeed(6216);
    EXPECT_THAT(terminal->frames, Contains(">RTP")) << "the seed no longer shows this";
    EXPECT_EQ(station->Outcome(), "done");
}

TEST_P(Class2Sweep, EveryFaxEndsOnceAndHonestly) {
    Run(Rounds(8));
}

INSTANTIATE_TEST_SUITE_P(, Class1Sweep, testing::Bool(), Direction);
INSTANTIATE_TEST_SUITE_P(, Class2Sweep, testing::Bool(), Direction);
INSTANTIATE_TEST_SUITE_P(, Class1Refusal, testing::Values(false), Direction);
INSTANTIATE_TEST_SUITE_P(, Class1Retraining, testing::Values(true), Direction);

}  // namespace
}  // namespace marvix::test
