/*
 * Sends files from one station to another over a simulated data call and checks that what either
 * end reports as done really arrived intact. A Link sets up the call, opens both ports and puts
 * the receiver in listen mode, so a test only has to start the sender. Try runs one such session
 * under seeded line faults and an optional mishap, and the later tests judge how many sessions
 * complete. CheckFiles compares the contents and counts the confirmations.
 */
#include <tests/filetransfer/Station.h>
#include <tests/support/Parties.h>

#include <filesystem>
#include <random>

namespace marvix::test {
namespace {

using testing::StartsWith;

class DataCall : public Parties {
protected:
    // Three files, none of them empty: a complete session is one with 3 confirmations, and Try
    // depends on that number.
    DataCall() {
        folder.Write("a", RandomBytes(9000, 1));
        folder.Write("b", RandomBytes(1, 2));
        folder.Write("c", RandomBytes(5000, 3));
    }

    /// A sender and a listening receiver, on a call between two phones.
    struct Link {
        Link(Party& caller, Party& callee) {
            // The call has to stand before the ports are linked to it and opened, and listening
            // needs an open port.
            Connect(caller, callee, TMediaMode::mmData);
            sender.port->LinkedTo = &caller;
            receiver.port->LinkedTo = &callee;
            EXPECT_EQ(sender.port->Open(0), 0);
            EXPECT_EQ(receiver.port->Open(0), 0);
            Settle();
            EXPECT_EQ(receiver.file->TransferListenMode(true), 0);
        }

        Station sender;
        Station receiver;
    };

    /// How many files the sender has had confirmed. What either end calls done must be right.
    int CheckFiles(const Link& link) {
        int confirmed = 0;
        for (const std::string& name : folder.Names()) {
            // A file that neither end calls done is left alone. If the receiver reports "RecvDone
            // c" but the sender aborts before "SendDone c", the contents of c are still compared
            // while the count stays at 2.
            const auto sent = std::ranges::count(link.sender.events, "SendDone " + name);
            if (sent + std::ranges::count(link.receiver.events, "RecvDone " + name) == 0) continue;
            EXPECT_TRUE(ReadBytes(link.receiver.inbox / name) == ReadBytes(folder / name)) << name;
            confirmed += static_cast<int>(sent);
        }
        return confirmed;
    }

    /// One session, in which `mishap` strikes at a time that the seed chooses. True when it is
    /// complete for all that.
    bool Try(LineFaults faults, const std::function<void()>& mishap = nullptr) {
        SCOPED_TRACE("seed " + std::to_string(faults.seed));
        Link link(alice, bob);
        auto& [sender, receiver] = link;
        exchange->SetFaults(bob.line, faults);
        // The other direction gets its own seed, so the two lines do not suffer the same faults.
        faults.seed += 1000;
        exchange->SetFaults(alice.line, faults);

        EXPECT_EQ(sender.file->TransferSend(folder / "*"), 0);
        if (mishap) {
            // The delay is 0 to 1299 ms and repeats for the same seed. Tests that expect a mishap
            // to be fatal need a session that is still running after 1299 ms.
            Application.RunFor(std::mt19937(faults.seed)() % 1300 * 1ms);
            mishap();
        }
        const auto isAtRest = [&] {
            return sender.events.back() == "Idle" && !receiver.port->TimerEnabled;
        };
        EXPECT_TRUE(Application.RunUntil(isAtRest, 180s));

        // Both outcomes are acceptable here, but an abort must come with an error and a released
        // port, and anything else must have confirmed all three files.
        const bool aborted = std::ranges::count(sender.events, "SendEnd 1") > 0;
        const int confirmed = CheckFiles(link);
        if (aborted) {
            EXPECT_THAT(sender.events, Contains(StartsWith("Error")));
            EXPECT_TRUE(sender.PortIsGivenBack());
        } else {
            EXPECT_EQ(confirmed, 3);
        }
        EXPECT_EQ(receiver.file->TransferListenMode(false), 0);
        EXPECT_TRUE(receiver.PortIsGivenBack());

        // Both parties are used again by the next call of Try, so faults and call are cleared
        // away. The result of Hangup is ignored because the mishap may have hung up already.
        for (const Party* party : {&alice, &bob}) exchange->SetFaults(party->line, {});
        static_cast<void>(alice.Hangup());
        Settle();
        return !aborted;
    }
};

TEST_F(DataCall, TwoTransfersRunSideBySide) {
    Link first(alice, bob);
    Link second(carol, dave);
    ASSERT_EQ(first.sender.file->TransferSend(folder / "*"), 0);
    const ScratchFolder copies;  // a file that is being sent is not shared
    for (const std::string& name : folder.Names()) copies.Write(name, ReadBytes(folder / name));
    ASSERT_EQ(second.sender.file->TransferSend(copies / "*"), 0);
    int lead = 0;  // in progress reports
    // Both senders share this handler, so the gap is measured at the events of either one.
    first.sender.onEvent = second.sender.onEvent = [&] {
        const auto gap = std::ssize(first.sender.progress) - std::ssize(second.sender.progress);
        lead = std::max(lead, static_cast<int>(std::abs(gap)));
    };
    ASSERT_TRUE(first.sender.RunToEnd());
    Application.RunFor(100ms);
    EXPECT_GT(first.sender.progress.size(), 30U);
    EXPECT_LT(lead, 10);
    for (const Link* link : {&first, &second}) {
        EXPECT_EQ(CheckFiles(*link), 3);
        EXPECT_EQ(link->receiver.events.back(), "Listen");
        EXPECT_EQ(link->receiver.passedOn + link->sender.passedOn, "");
    }
}

TEST_F(DataCall, TheAnswerToAnAbortDoesNotEndTheNextSession) {
    Link link(alice, bob);
    // Events of both sessions stay in the list. A file completed before the stop is skipped in the
    // second session, not confirmed twice, which keeps the total at 3.
    link.receiver.file->Transfer.ReceiveExistingFiles = TReceiveExistingFiles::efResumeTransfer;
    ASSERT_EQ(link.sender.file->TransferSend(folder / "*"), 0);
    Application.RunFor(400ms);
    link.sender.file->TransferStop();
    ASSERT_TRUE(link.receiver.RunToEnd());
    Application.RunFor(1s);

    ASSERT_EQ(link.sender.file->TransferSend(folder / "*"), 0);
    ASSERT_TRUE(link.sender.RunToEnd());
    EXPECT_EQ(CheckFiles(link), 3) << testing::PrintToString(link.sender.events);
}

TEST_F(DataCall, AFileThatHasBecomeEmptyArrivesEmpty) {
    Link link(alice, bob);
    ASSERT_EQ(link.sender.file->TransferSend(folder / "*"), 0);
    // Truncated after the list was made; CheckFiles then compares the arrival with the file that
    // is now empty.
    std::filesystem::resize_file(folder / "a", 0);
    ASSERT_TRUE(link.sender.RunToEnd());
    EXPECT_EQ(CheckFiles(link), 3);
    EXPECT_THAT(link.receiver.events, Contains("RecvDone a"));
}

TEST_F(DataCall, DamageIsRepairedOrReported) {
    const auto completed = [&](double share) {
        int count = 0;
        for (unsigned seed = 1; seed <= 20; ++seed) {
            count += Try({seed, share, share, share});
        }
        return count;
    };
    EXPECT_GE(completed(0.0001), 15);
    EXPECT_LT(completed(0.01), 20);
}

TEST_F(DataCall, SilenceIsBridgedOrReported) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const int deaf = seed % 2 ? bob.line : alice.line;
        const auto fallSilent = [&] { exchange->SetFaults(deaf, {.silent = true}); };
        // The same seed makes the silence begin at the same moment in both runs; just its length
        // decides between failure and success.
        EXPECT_FALSE(Try({seed}, fallSilent));
        EXPECT_TRUE(Try({seed}, [&] {
            fallSilent();
            Application.RunFor(700ms);
            exchange->SetFaults(deaf, {});
        }));
    }
}

TEST_F(DataCall, ADroppedCallEndsBothSides) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        EXPECT_FALSE(Try({seed}, [&] { EXPECT_EQ((seed % 2 ? bob : alice).Hangup(), 0); }));
    }
}

}  // namespace
}  // namespace marvix::test
