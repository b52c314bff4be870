#include <tests/filetransfer/Station.h>

#include <map>

namespace marvix::test {
namespace {

using namespace std::string_literals;
using testing::EndsWith;

using Session = Scripted;

TEST_F(Session, BorrowsThePortAndGivesItBack) {
    QXSerialPort other;
    other.MaxReceiveSize = other.MaxSendSize = 2048;
    file->Transfer.LinkedTo = &other;
    EXPECT_TRUE(PortIsGivenBack());

    const std::function<void()> endings[] = {
        [&] { EXPECT_EQ(file->TransferListenMode(false), 0); },
        [&] { file->Transfer.LinkedTo = &other; },
        [&] { file.reset(); },
    };
    for (const auto& end : endings) {
        passedOn.clear();
        file->Transfer.LinkedTo = port.get();
        ASSERT_EQ(file->TransferListenMode(true), 0);
        ASSERT_EQ(file->TransferListenMode(true), 0);
        Answer("hello");
        EXPECT_EQ(passedOn, "hello");
        end();
        EXPECT_TRUE(PortIsGivenBack());
    }
    EXPECT_THAT(events, ElementsAre("Listen", "Idle", "Listen", "Idle", "Listen"));
}

TEST_F(Session, ListenModeChangesWhenTheTransferEnds) {
    ASSERT_EQ(file->TransferSend(folder.Write("a", "text")), 0);
    ASSERT_EQ(file->TransferListenMode(true), 0);
    file->TransferStop();
    EXPECT_EQ(Take(), request + abort);
    EXPECT_EQ(Answer(request), ready);
    ASSERT_EQ(file->TransferListenMode(false), 0);
    Answer(Hex(ZFIN));
    EXPECT_EQ(Answer("OO" + request), ready);  // after a normal end the port is still ours
    port.reset();
    EXPECT_EQ(Take(), abort);
    EXPECT_EQ(file->Transfer.LinkedTo.Get(), nullptr);
    EXPECT_THAT(events, ElementsAre("SendStart", "SendEnd 1", "Listen", "RecvStart", "RecvEnd",
                                    "Idle", "RecvStart", "Error 603", "RecvEnd 1", "Idle"));
}

TEST_F(Session, AListThatFailsStopsWhatListens) {
    ASSERT_EQ(file->TransferListenMode(true), 0);
    EXPECT_EQ(Answer(request), ready);
    Answer(Bin(ZFILE) + Sub("a\0004 0 0 0 3 12\0"s, ZCRCW));
    Answer(Bin(ZDATA) + Sub("text", ZCRCE) + Bin(ZEOF, 4));
    EXPECT_EQ(Answer(Hex(ZFIN)), Hex(ZFIN));
    EXPECT_EQ(file->Transfer.TotalFileCount, 3);  // while it listens, of the last session

    Send(AsBytes(std::string_view("unread")));
    EXPECT_EQ(file->TransferSend(folder / "*.none"), errors::NoFileToSend);
    EXPECT_EQ(file->Transfer.TotalFileCount, 0);
    EXPECT_EQ(During(1s), "");
    EXPECT_EQ(passedOn, "");
    EXPECT_EQ(events.back(), "Listen");
}

TEST_F(Session, AnOwnerMayDeleteThePortFirst) {
    port->Close();
    auto form = std::make_unique<TComponent>();
    auto* const ownedFile = new QXFile(form.get());
    auto* const ownedPort = new QXSerialPort(form.get());
    ownedPort->MaxReceiveSize = ownedPort->MaxSendSize = 2048;
    ownedFile->Transfer.LinkedTo = ownedPort;
    ASSERT_EQ(ownedPort->Open(0), 0);
    ASSERT_EQ(ownedFile->TransferSend(folder.Write("a", "text")), 0);
    form.reset();
    EXPECT_EQ(During(10s), request);
}

TEST_F(Session, TheReceiveFolderIsTrimmedAndEndsInASeparator) {
    for (const auto& [given, kept] :
         {std::pair{"  C:\\In  ", "C:\\In\\"}, {"/in", "/in/"}, {"   ", ""}}) {
        file->Transfer.ReceiveFolder = given;
        EXPECT_EQ(file->Transfer.ReceiveFolder, kept);
    }
}

TEST_F(Session, SurvivesAnyDeedOfAHandlerInAnyEvent) {
    const std::string a = folder.Write("a", "te~xt");
    const std::string announcement = Bin(ZFILE) + Sub("a\0004\0"s, ZCRCW);
    const std::string script[] = {
        // Receiving: a file with a bad packet, a skip, and the end
        request, announcement, Bin(ZDATA) + Sub("te", ZCRCG) + Damaged(Sub("xt", ZCRCE), 0),
        Bin(ZDATA, 2) + Sub("xt", ZCRCE) + Bin(ZEOF, 4), Bin(ZFILE) + Sub("..", ZCRCW), Hex(ZFIN),
        // Sending: a file with a resend, a skip, and an abort
        "", ready, Hex(ZRPOS), Hex(ZRPOS, 3), Hex(ZACK, 5), ready, Hex(ZSKIP), abort};
    port->Close();

    using Deed = std::function<void(Station&)>;
    const std::map<std::string, Deed> deeds{
        {"stop", [](Station& s) { s.file->TransferStop(); }},
        {"restart", [&](Station& s) { s.file->TransferStop(), (void)s.file->TransferSend(a); }},
        {"stop listening", [](Station& s) { (void)s.file->TransferListenMode(false); }},
        {"unlink", [](Station& s) { s.file->Transfer.LinkedTo = nullptr; }},
        {"close", [](Station& s) { s.port->Close(); }},
        {"pump", [](Station&) { Application.RunFor(100ms); }},
        {"throw", [](Station&) { throw Exception("from a handler"); }},
        {"destroy the port", [](Station& s) { s.port.reset(); }},
        {"destroy the component", [](Station& s) { s.file.reset(); }},
    };
    const MessageBoxes exceptions;
    for (const auto& [name, deed] : deeds) {
        int count = 0;
        for (int at = 1; at <= count + 1; ++at) {
            SCOPED_TRACE(name + " in event " + std::to_string(at));
            Station s;
            count = 0;
            s.onEvent = [&, &deed = deed] {
                if (++count == at) deed(s);
            };
            s.file->OnTransferValidateReceivedFile = [&](auto&&...) { s.onEvent(); };
            ASSERT_EQ(s.port->Open(0), 0);
            ASSERT_EQ(s.file->TransferListenMode(true), 0);
            for (const std::string& bytes : script) {
                if (bytes.empty() && s.file) (void)s.file->TransferSend(a + "|a");
                Answer(bytes);
            }
            During(25s);
            if (!s.file) continue;

            const auto started =
                std::ranges::count_if(s.events, testing::Matches(EndsWith("Start")));
            EXPECT_EQ(s.sessionsEnded, started) << testing::PrintToString(s.events);
            EXPECT_NE(s.file->TransferSend(a), errors::TransferInProgress);
        }
        EXPECT_GT(count, 25);
    }
}

}  // namespace
}  // namespace marvix::test
