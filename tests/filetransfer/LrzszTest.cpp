/*
 * Exchanges files with the real rz and sz programs, which run as child processes at the far end of
 * a null modem cable while the station under test uses the near end. The fixture starts the peer,
 * runs the transfer to its end and compares the folders outbox and inbox. The tamper hooks of the
 * cable serve to notice the peer's first output, to insert bytes and to damage chosen ones. Since
 * there is one hook for each direction, the order in which helpers set it matters.
 */
#include <marvix/package/Devices.h>

#include <tests/filetransfer/Station.h>
#include <tests/peers/NullModem.h>
#include <tests/support/Process.h>

#include <csignal>
#include <filesystem>

namespace marvix::test {
namespace {

using testing::StartsWith;

class Lrzsz : public testing::Test, protected Station {
protected:
    Lrzsz() {
        // Tests compare modification times to the second, so the time zone is fixed before
        // anything is transferred.
        setenv("TZ", "UTC", 1);
        UseComPort(1, cable.near.Path());
        EXPECT_EQ(port->Open(0), 0);
    }

    void Run(const CommandLine& command, const ScratchFolder& where) {
        peer.emplace(command, ProcessOptions{.folder = where.Path(), .terminal = terminal.Get()});
    }

    /// Returns once the peer has said its first words.
    void RunFirst(const CommandLine& command, const ScratchFolder& where) {
        bool spoke = false;
        // The hex header that opens a session ends in XON, 0x11, so a chunk ending in it means
        // that the greeting is complete. The hook is set before the peer starts, lest the greeting
        // slip by, and removed afterwards because it refers to a local variable. That also
        // discards a hook set earlier: call Damage after RunFirst, not before.
        cable.toNear.tamper = [&](Bytes& bytes, std::size_t) { spoke |= bytes.back() == 0x11; };
        Run(command, where);
        ASSERT_TRUE(Application.RunUntil([&] { return spoke; }, 30s));
        cable.toNear.tamper = nullptr;
    }

    CommandLine Sz(CommandLine options = {}) {
        // Options go between the program and the file names: {"-w", "4096"} with a file a gives
        // "sz -q -w 4096 a". The names are relative, so the command has to run in outbox.
        options.insert(options.begin(), {"sz", "-q"});
        for (const std::string& name : outbox.Names()) options.push_back(name);
        return options;
    }

    void Finish() {
        // A transfer counts as good when both sides say so: no error event here, and exit status 0
        // from the peer.
        ASSERT_TRUE(RunToEnd());
        EXPECT_THAT(events, Not(Contains(StartsWith("Error"))));
        EXPECT_EQ(peer->Wait(), 0) << peer->Errors();
    }

    void SendToRz(const CommandLine& command = {"rz", "-qy"}) {
        // Tests compare the complete event list of one session, so that of the previous one must
        // go. The progress list is not cleared here.
        events.clear();
        RunFirst(command, inbox);
        ASSERT_EQ(file->TransferSend(outbox / "*"), 0);
        Finish();
    }

    void ReceiveFromSz(const CommandLine& options = {}) {
        events.clear();
        // Listening starts before sz does; ReceivesFromAWaitingSz covers the opposite order.
        ASSERT_EQ(file->TransferListenMode(true), 0);
        Run(Sz(options), outbox);
        Finish();
    }

    void WriteAwkwardFiles() {
        // The sizes lie on and next to multiples of 1024, the usual limit of a data subpacket,
        // where an off-by-one in splitting would show.
        for (const int size : {1, 1023, 1024, 1025, 2048, 2049}) {
            outbox.Write("plain" + std::to_string(size), std::string(size, 'x'));
        }
        // XON, XOFF, DLE and CAN, three of them also with the high bit set, need escaping on the
        // line. Seven bytes at a time, the loop stops at 3003.
        std::string escaped;
        while (escaped.size() < 3000) escaped += "\x10\x11\x13\x18\x90\x91\x93";
        outbox.Write("escaped", escaped);
        // Sent without escapes, a run of CAN bytes would read as an abort of the session.
        outbox.Write("cancels", std::string(1500, '\x18'));
        outbox.Write("tildes", std::string(300, '~'));
        outbox.Write("pluses", std::string(301, '+'));
        outbox.Write("header-like", "*\1*\2**\2 and then some text");
        outbox.Write("r\u00E9sum\u00E9 1.bin", RandomBytes(100000));
    }

    void ExpectAllArrived() {
        // Comparing the names first also catches a file in inbox that nobody sent.
        ASSERT_EQ(inbox.Names(), outbox.Names());
        for (const std::string& name : outbox.Names()) {
            EXPECT_TRUE(ReadBytes(inbox / name) == ReadBytes(outbox / name)) << name;
        }
    }

    /// Flips a bit of the byte that is `after` bytes into the first `mark` to pass.
    static void Damage(NullModem::Lane& lane, const std::string& mark, std::size_t after = 0) {
        // The lambda keeps its own record of what has passed, so a mark split over two chunks is
        // still found. With a first chunk of 10 bytes, a mark at 8 and `after` 4, the target is 12
        // and byte 2 of the second chunk is changed. If the target went by before the mark was
        // complete, as with `after` 0 here, max() picks byte 0 of the current chunk. Once `done`
        // is set, repeated data passes unharmed.
        lane.tamper = [=, seen = std::string(), done = false](Bytes& bytes, std::size_t) mutable {
            const std::size_t before = seen.size();
            if (!done) seen += AsText(bytes);
            const std::size_t at = seen.find(mark);
            if (done || at == seen.npos || at + after >= seen.size()) return;
            bytes[std::max(at + after, before) - before] ^= 1;
            done = true;
        };
    }

    ScratchFolder outbox;
    NullModem cable;
    // Must stay below cable, whose far end it opens during initialization.
    UniqueDescriptor terminal = NullModem::Open(cable.far);
    std::optional<Process> peer;
};

TEST_F(Lrzsz, SendsToAWaitingRz) {
    WriteAwkwardFiles();
    // Set after writing, since writing a file renews its modification time.
    SetModified(outbox / "tildes", 1000000000);
    SendToRz();
    ExpectAllArrived();
    EXPECT_EQ(Modified(inbox / "tildes"), 1000000000);
}

TEST_F(Lrzsz, SendsToAnRzThatHasAnnouncedItselfManyTimes) {
    int announcements = 0;
    // Three more ZRINIT headers are appended to the first chunk from rz; the counter then stands
    // at 3 and later chunks pass unchanged.
    cable.toNear.tamper = [&](Bytes& bytes, std::size_t) {
        // As it would have every ten seconds, with nobody reading the port.
        if (announcements == 0) {
            const Bytes again = zmodem::HexHeader({zmodem::FrameType::ZRINIT});
            for (; announcements < 3; ++announcements) Append(bytes, again);
        }
    };
    Run({"rz", "-q"}, inbox);
    ASSERT_TRUE(Application.RunUntil([&] { return announcements > 0; }, 30s));
    ASSERT_EQ(file->TransferSend(outbox.Write("a", RandomBytes(5000))), 0);
    Finish();
    ExpectAllArrived();
}

TEST_F(Lrzsz, SendsToAnRzThatStartsLater) {
    ASSERT_EQ(file->TransferSend(outbox.Write("a", RandomBytes(5000))), 0);
    Application.RunFor(100ms);
    Run({"rz", "-q"}, inbox);
    Finish();
    ExpectAllArrived();
}

TEST_F(Lrzsz, ReceivesFromSzWhateverItsOptions) {
    WriteAwkwardFiles();
    // The four rounds send the same names into the same inbox, so existing files have to be
    // replaced.
    file->Transfer.ReceiveExistingFiles = TReceiveExistingFiles::efOverwrite;
    file->Transfer.ReceiveFileDateTime = TReceiveFileDateTime::dtUseOriginal;
    SetModified(outbox / "tildes", 1000000000);
    for (const CommandLine& options :
         {CommandLine{}, {"--escape"}, {"-w", "4096"}, {"-L", "256", "-l", "1024"}}) {
        ReceiveFromSz(options);
        ExpectAllArrived();
        EXPECT_THAT(events, Not(Contains(StartsWith("BadPacket"))));
    }
    EXPECT_EQ(Modified(inbox / "tildes"), 1000000000);
}

// An empty file is a file like any other, and the batch goes on after it.
TEST_F(Lrzsz, ReceivesAnEmptyFileInTheMiddleOfABatch) {
    outbox.Write("a", RandomBytes(5000));
    SetModified(outbox.Write("empty", ""), 1000000000);
    outbox.Write("b", "text");
    file->Transfer.ReceiveFileDateTime = TReceiveFileDateTime::dtUseOriginal;
    ASSERT_EQ(file->TransferListenMode(true), 0);
    // The command is written out instead of using Sz() to fix the order, with the empty file
    // between the other two.
    Run({"sz", "-q", "a", "empty", "b"}, outbox);
    Finish();
    ExpectAllArrived();
    EXPECT_EQ(Modified(inbox / "empty"), 1000000000);
    EXPECT_THAT(events,
                ElementsAre("Listen", "RecvStart", "RecvBegin a", "RecvDone a", "RecvBegin empty",
                            "RecvDone empty", "RecvBegin b", "RecvDone b", "RecvEnd", "Listen"));
    // The second file has 0 bytes and is at 100 percent, while the batch stands at 5000 of 5004
    // bytes, which is 99 percent rounded down.
    EXPECT_THAT(progress, Contains(std::array{2, 0, 100, 5000, 99}));
}

// What is empty when the list is made is left out, but not what has become empty since.
TEST_F(Lrzsz, SendsAFileThatHasBecomeEmpty) {
    outbox.Write("a", RandomBytes(5000));
    outbox.Write("b", "text");
    RunFirst({"rz", "-q"}, inbox);
    ASSERT_EQ(file->TransferSend(outbox / "*"), 0);
    // TransferSend has already made its list, and the file is cut before Finish lets the session
    // run on.
    std::filesystem::resize_file(outbox / "a", 0);
    Finish();
    ExpectAllArrived();
    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a", "SendDone a", "SendBegin b",
                                    "SendDone b", "SendEnd", "Idle"));
}

// A receiver that stops reading without a word leaves the stream in front of a port that takes
// nothing. That gets the patience of any silence, and ends the session like one.
TEST_F(Lrzsz, GivesUpOnAnRzThatNoLongerReads) {
    Pty line;  // unlike the cable, it holds the port back once rz has stopped taking anything
    // The station moves from the cable to the pty. Run would hand rz the cable's terminal, so the
    // peer is started directly below.
    port->Close();
    UseComPort(1, line.Path());
    ASSERT_EQ(port->Open(0), 0);
    peer.emplace(CommandLine{"rz", "-q"},
                 ProcessOptions{.folder = inbox.Path(), .terminal = line.DeviceEnd()});
    // The handler removes itself, so rz is stopped once, in the middle of the file. The wait below
    // also takes the empty handler as the sign that this has happened.
    onEvent = [&] {
        if (progress.size() < 3) return;
        onEvent = nullptr;
        peer->Signal(SIGSTOP);
    };
    ASSERT_EQ(file->TransferSend(outbox.Write("a", RandomBytes(1000000))), 0);
    // Waiting for a full output buffer makes sure that the port is really blocked before the
    // patience is measured.
    ASSERT_TRUE(Application.RunUntil([&] { return !onEvent && port->OutFreeSpace() == 0; }, 30s));
    {
        const VirtualClock patient;
        ASSERT_TRUE(RunToEnd(5min));
    }
    EXPECT_THAT(events,
                ElementsAre("SendStart", "SendBegin a", "Error a 600", "SendEnd 1", "Idle"));

    // The last that rz would have read
    peer->Signal(SIGKILL);
    std::string unread;
    line.OnReceive([&](ByteView bytes) { unread += AsText(bytes); });
    const std::string abort = std::string(8, '\x18') + std::string(8, '\b');
    EXPECT_TRUE(Application.RunUntil([&] { return unread.ends_with(abort); }, 30s));
}

TEST_F(Lrzsz, GetsUsedToSubpacketsThatAreOneByteShort) {
    outbox.Write("a", RandomBytes(30000));
    // Frames of at most 1023 bytes mean at least 30 of them for 30000 bytes. If the receiver
    // doubted each one as having lost a byte, two retries would soon be used up.
    file->Transfer.MaxRetries = 2;
    ReceiveFromSz({"-l", "1023"});
    ExpectAllArrived();
}

TEST_F(Lrzsz, ReceivesFromAWaitingSz) {
    outbox.Write("a", RandomBytes(5000));
    RunFirst(Sz(), outbox);
    ASSERT_EQ(file->TransferListenMode(true), 0);
    Finish();
    ExpectAllArrived();
}

TEST_F(Lrzsz, RzSkipsAndResumes) {
    const Bytes data = RandomBytes(50000);
    outbox.Write("a", data);
    outbox.Write("b", "text");
    // rz already holds the first 30000 of 50000 bytes. With --protect it declines the file, with
    // --resume it asks for the rest.
    inbox.Write("a", ByteView(data).first(30000));
    SendToRz({"rz", "-q", "--protect"});
    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a", "Skipped a", "SendBegin b",
                                    "SendDone b", "SendEnd", "Idle"));
    progress.clear();
    SendToRz({"rz", "-q", "--resume"});
    // The second report of a transfer from the start would be far below this; the bound allows for
    // a restart slightly before byte 30000.
    EXPECT_GT(progress.at(1)[1], 29000);
    ExpectAllArrived();
}

TEST_F(Lrzsz, FollowsEachRuleForExistingFiles) {
    using enum TReceiveExistingFiles;
    SetModified(outbox.Write("a.txt", "new text"), 1000000000);
    inbox.Write("a0.txt", "taken");
    // The number is how many seconds newer the existing file is than the one sent. Equal age does
    // not count as newer, so 0 keeps "OLD " and -10 replaces it. Resuming keeps the beginning and
    // adds the tail of "new text", giving "OLD text".
    const std::tuple<TReceiveExistingFiles, int, const char*> cases[] = {
        {efSkip, -10, "OLD "},
        {efOverwrite, 10, "new text"},
        {efOverwriteIfNewer, 0, "OLD "},
        {efOverwriteIfNewer, -10, "new text"},
        {efResumeTransfer, 10, "OLD text"},
        {efCreateWithNewName, 0, "OLD "},
    };
    for (const auto& [rule, newerBy, result] : cases) {
        SetModified(inbox.Write("a.txt", "OLD "), 1000000000 + newerBy);
        file->Transfer.ReceiveExistingFiles = rule;
        ReceiveFromSz();
        EXPECT_EQ(ReadText(inbox / "a.txt"), result) << static_cast<int>(rule);
    }
    // a.txt exists and a0.txt is taken, so the new name becomes a1.txt.
    EXPECT_THAT(inbox.Names(), ElementsAre("a.txt", "a0.txt", "a1.txt"));
    EXPECT_EQ(ReadText(inbox / "a1.txt"), "new text");
}

// The parameters are whether the station sends and whether it is the side that aborts, which makes
// four cases.
class AbortedLrzsz : public Lrzsz, public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(AbortedLrzsz, BothSidesEnd) {
    const bool sending = std::get<0>(GetParam());
    const bool byUs = std::get<1>(GetParam());
    outbox.Write("a", RandomBytes(1000000));
    // Three progress reports put the abort in the middle of the file. The handler clears itself
    // first, so it acts once.
    onEvent = [&] {
        if (progress.size() < 3) return;
        onEvent = nullptr;
        byUs ? file->TransferStop() : peer->Signal(SIGTERM);
    };

    // Through pipes: lrzsz flushes its terminal as it exits, and a pty then loses its last words.
    const std::string program = sending ? "rz -q" : "sz -q -w 4096 a";
    // An ignored SIGHUP stays ignored across exec, and exec puts the program in the place of bash,
    // so that SIGTERM reaches rz or sz itself.
    RunFirst({"bash", "-c", "trap '' HUP; exec " + program + " < <(cat) > >(cat)"},
             sending ? inbox : outbox);
    ASSERT_EQ(sending ? file->TransferSend(outbox / "a") : file->TransferListenMode(true), 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_THAT(events, Contains(sending ? "SendEnd 1" : "RecvEnd 1"));
    // The code 607 reports a cancellation by the other side, so it must be absent when the station
    // stops the transfer itself.
    EXPECT_THAT(events, Contains("Error a 607").Times(byUs ? 0 : 1));
    EXPECT_THAT(peer->Wait(), testing::Optional(testing::Ne(0)));
}

INSTANTIATE_TEST_SUITE_P(, AbortedLrzsz, testing::Combine(testing::Bool(), testing::Bool()));

// One place to damage: `after` counts from the first byte of `mark`, and `onTheWayBack` selects
// the direction opposite to the file data.
struct Hit {
    const char* what;
    std::string mark;
    std::size_t after;
    bool onTheWayBack = false;
};

class DamagedLrzsz : public Lrzsz, public testing::WithParamInterface<Hit> {
protected:
    DamagedLrzsz() {
        // Damage takes the first match in the stream, so the words used as marks occur once in the
        // contents. The dots put them in different subpackets.
        outbox.Write("file",
                     "first" + std::string(9000, '.') + "middle" + std::string(9000, '.') + "last");
    }
};

TEST_P(DamagedLrzsz, Sending) {
    RunFirst({"rz", "-q"}, inbox);
    // Follows RunFirst, which resets the hook toward the station.
    Damage(GetParam().onTheWayBack ? cable.toNear : cable.toFar, GetParam().mark, GetParam().after);
    ASSERT_EQ(file->TransferSend(outbox / "file"), 0);
    Finish();
    ExpectAllArrived();
}

TEST_P(DamagedLrzsz, Receiving) {
    // Set before the peer starts, which works because ReceiveFromSz uses Run and leaves the hooks
    // alone.
    Damage(GetParam().onTheWayBack ? cable.toFar : cable.toNear, GetParam().mark, GetParam().after);
    ReceiveFromSz();
    ExpectAllArrived();
}

INSTANTIATE_TEST_SUITE_P(, DamagedLrzsz,
                         testing::Values(Hit{"Zfile", "*\x18\x41\x04", 5}, Hit{"Name", "file", 3},
                                         Hit{"Zdata", "*\x18\x41\x0A", 5}, Hit{"First", "first", 4},
                                         Hit{"Middle", "middle", 5}, Hit{"Last", "last", 3},
                                         Hit{"LastFrameEnd", "last", 4},
                                         Hit{"Zeof", "*\x18\x41\x0B", 5},
                                         Hit{"Zrpos",
                                             "\x18\x42"
                                             "09",
                                             6, true}),
                         [](const auto& test) { return test.param.what; });

TEST_F(Lrzsz, TheZmodemExample) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    // The example program opens the near end itself, so the station has to let go of it.
    port->Close();
    const ProcessOptions onCable{.environment = {"MARVIX_COM1=" + cable.near.Path()}};
    const std::string a = outbox.Write("a", RandomBytes(5000));
    const std::string b = outbox.Write("b", "text");

    Process mistaken({Example("zmodem"), "send", a, outbox / "missing"}, onCable);
    EXPECT_EQ(mistaken.Wait(), 1);
    EXPECT_THAT(mistaken.Errors(), HasSubstr("missing"));

    RunFirst({"rz", "-q"}, inbox);
    Process sender({Example("zmodem"), "send", a, b}, onCable);
    EXPECT_EQ(sender.Wait(), 0) << sender.Errors();
    EXPECT_EQ(peer->Wait(), 0);
    ExpectAllArrived();

    const ScratchFolder received;
    // sz starts once the receiver has printed something; the check of its status keeps the loop
    // from waiting forever if it has exited.
    Process receiver({Example("zmodem"), "receive", received.Path()}, onCable);
    while (receiver.Output().empty() && !receiver.Status()) Application.RunFor(10ms);
    Run(Sz(), outbox);
    EXPECT_EQ(receiver.Wait(), 0) << receiver.Errors();
    EXPECT_EQ(peer->Wait(), 0);
    EXPECT_TRUE(ReadBytes(received / "a") == ReadBytes(a));
}

}  // namespace
}  // namespace marvix::test
