#include <tests/filetransfer/Station.h>

#include <filesystem>

namespace marvix::test {
namespace {

using namespace std::string_literals;
using testing::EndsWith;
using testing::StartsWith;

class Sender : public Scripted {
protected:
    /// Goes as far as the announcement of the first file, which it returns.
    std::string Announce(std::string_view content, const std::string& more = "") {
        EXPECT_EQ(file->TransferSend(folder.Write("a", content) + more), 0);
        EXPECT_EQ(Take(), request);
        return Answer(ready);
    }

    const std::string large = std::string(20000, 'x');
};

TEST_F(Sender, SendsASession) {
    setenv("TZ", "XXX-2", 1);
    SetModified(folder.Write("a", "a+++b"), 315532800 - 7200);
    SetModified(folder.Write("b", "~\x18\x91\r~"), 1000);
    folder.Write("empty", "");
    ASSERT_EQ(file->TransferSend(folder / "*"), 0);
    EXPECT_EQ(file->Transfer.TotalFileCount, 2);
    EXPECT_EQ(Take(), request);

    EXPECT_EQ(Answer(Hex(ZCHALLENGE, 0x12345678)), Hex(ZACK, 0x12345678));
    EXPECT_EQ(Answer(ready), Bin(ZFILE) + Sub("a\0005 2263523000 0 0 2 10\0"s, ZCRCW));
    EXPECT_EQ(Answer(Hex(ZRPOS)), Bin(ZDATA) + Sub("a++", ZCRCG) + Sub("+b", ZCRCE) + Bin(ZEOF, 5));
    EXPECT_EQ(Answer(ready), Bin(ZFILE) + Sub("b\0005 0 0 0 2 5\0"s, ZCRCW));
    EXPECT_THAT(Answer(Hex(ZRPOS)), HasSubstr(Sub("~", ZCRCG) + "\x18X\x18\xD1\r~\x18h"));
    EXPECT_EQ(Answer(ready),
              "**\x18"
              "B0800000000022d\r\x8A");
    EXPECT_EQ(Answer(Hex(ZFIN)), "OO");

    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a", "SendDone a", "SendBegin b",
                                    "SendDone b", "SendEnd", "Idle"));
    EXPECT_EQ(progress, (decltype(progress){{1, 0, 0, 0, 0},
                                            {1, 3, 60, 3, 30},
                                            {1, 5, 100, 5, 50},
                                            {2, 0, 0, 5, 50},
                                            {2, 1, 20, 6, 60},
                                            {2, 5, 100, 10, 100}}));
    EXPECT_EQ(file->Transfer.TotalFileSize, 0);
}

TEST_F(Sender, RefusesWhatItCannotSend) {
    const std::string a = folder.Write("a", "text");
    EXPECT_EQ(QXFile().TransferSend(a), errors::TransferNotLinked);
    EXPECT_EQ(file->TransferSend(""), errors::InvalidArgument);
    EXPECT_EQ(file->TransferSend(folder.Write("empty", "") + "|*.none"), errors::NoFileToSend);

    std::filesystem::resize_file(folder.Write("half", ""), 1ULL << 30);
    std::filesystem::resize_file(folder.Write("wraps", ""), (1ULL << 32) + 5);
    EXPECT_EQ(file->TransferSend(folder / "half|half"), errors::InvalidArgument);
    EXPECT_EQ(file->TransferSend(folder / "wraps"), errors::InvalidArgument);

    port->Close();
    EXPECT_EQ(file->TransferSend(a), errors::PortNotOpen);
    port->MaxSendSize = 2047;
    ASSERT_EQ(port->Open(0), 0);
    EXPECT_EQ(file->TransferSend(a), errors::TransferPortSettings);
    EXPECT_EQ(file->TransferListenMode(true), errors::TransferPortSettings);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(Sender, IgnoresAnEchoOfZrinitButNotAThirdOne) {
    const std::string announcement = Announce("text");
    EXPECT_EQ(Answer(ready), "");
    EXPECT_EQ(Answer(ready), request);
    EXPECT_EQ(Answer(ready), announcement);
}

TEST_F(Sender, RepeatsEachStepAndGivesUpAtTheFourthTimeOut) {
    ASSERT_EQ(file->TransferSend(folder.Write("a", "text")), 0);
    EXPECT_EQ(During(6100ms), request + request);
    const std::string announcement = Answer(ready);
    EXPECT_EQ(During(6s), announcement);
    EXPECT_EQ(progress.at(1), progress.at(0));
    EXPECT_EQ(Answer(Hex(ZNAK)), announcement);
    EXPECT_EQ(Answer(Damaged(Hex(ZRPOS), 6)), announcement);
    Answer(Hex(ZRPOS));
    EXPECT_EQ(During(6s), Sub("", ZCRCE) + Bin(ZEOF, 4));
    events.clear();
    EXPECT_EQ(During(6s), abort);
    EXPECT_THAT(events, ElementsAre("Error a 600", "SendEnd 1", "Idle"));
    EXPECT_TRUE(PortIsGivenBack());
}

TEST_F(Sender, ResendsFromWhereTheReceiverAsks) {
    Announce(large);
    Accept(3000);
    Answer(Hex(ZRPOS));
    Answer(Hex(ZRPOS, 1024));
    Accept(SIZE_MAX);
    EXPECT_EQ(During(1s), Bin(ZDATA, 1024) + Sub(large.substr(0, 1024), ZCRCW));
    EXPECT_THAT(Answer(Hex(ZRPOS, 1024)), StartsWith(Bin(ZDATA, 1024)));
    EXPECT_THAT(Answer(Hex(ZACK, 2048)),
                AllOf(StartsWith(Bin(ZDATA, 2048)), EndsWith(Bin(ZEOF, 20000))));

    EXPECT_EQ(Answer(Hex(ZRPOS, 19999)), Bin(ZDATA, 19999) + Sub("x", ZCRCW));
    EXPECT_EQ(Answer(Hex(ZACK, 20000)), Bin(ZDATA, 20000) + Sub("", ZCRCE) + Bin(ZEOF, 20000));
    EXPECT_THAT(events, Contains("ResumeAt a 19999"));
}

TEST_F(Sender, ReadsNothingBeyondTheFile) {
    Announce("text");
    EXPECT_THAT(Answer(Hex(ZRPOS, 4)), StartsWith(Bin(ZDATA) + "text"));
    EXPECT_EQ(Answer(Hex(ZRPOS, 5) + Hex(ZRPOS, -1)), "");
    Answer(Hex(ZRPOS, 1));
    EXPECT_EQ(Answer(Hex(ZACK, 5) + Hex(ZACK, -1)), "");
    EXPECT_EQ(During(6s), abort);
}

TEST_F(Sender, NeitherNoiseNorAPauseBreaksAStream) {
    Announce(large);
    Accept(3000);
    std::string line = Answer(Hex(ZRPOS));
    line += Answer(Damaged(Hex(ZRPOS), 6) + Hex(ZNAK));
    line += During(20s);
    Accept(SIZE_MAX);
    line += During(1s);

    std::string expected = Bin(ZDATA);
    for (int i = 0; i < 19; ++i) expected += Sub(large.substr(0, 1024), ZCRCG);
    EXPECT_TRUE(line == expected + Sub(large.substr(19 * 1024), ZCRCE) + Bin(ZEOF, 20000));
}

// As long as three silences and a fourth: the patience that a receiver gets elsewhere.
TEST_F(Sender, GivesUpOnAPortThatTakesNothing) {
    Announce(large);
    Accept(3000);
    Answer(Hex(ZRPOS));
    During(23s);
    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a"));
    During(2s);
    EXPECT_THAT(events,
                ElementsAre("SendStart", "SendBegin a", "Error a 600", "SendEnd 1", "Idle"));
}

// Each byte that the port takes is a sign of life, however long the stream is held up.
TEST_F(Sender, WaitsOnAPortThatIsSlowButMoving) {
    Announce(large);
    Accept(0);
    std::string line = Answer(Hex(ZRPOS));
    for (int second = 0; second < 60; ++second) {
        Accept(50);
        line += During(1s);
    }
    for (int byte = 0; byte < 10; ++byte) {
        Accept(1);
        line += During(5900ms);
    }
    EXPECT_EQ(line.size(), 3010u);
    Accept(SIZE_MAX);
    line += During(1s);

    std::string expected = Bin(ZDATA);
    for (int i = 0; i < 19; ++i) expected += Sub(large.substr(0, 1024), ZCRCG);
    EXPECT_TRUE(line == expected + Sub(large.substr(19 * 1024), ZCRCE) + Bin(ZEOF, 20000));
    EXPECT_EQ(Answer(ready), Hex(ZFIN));
    EXPECT_EQ(Answer(Hex(ZFIN)), "OO");
    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a", "SendDone a", "SendEnd", "Idle"));
}

TEST_F(Sender, TimesOutOnlyAfterASlowLineHasDrained) {
    Announce(large.substr(0, 2000));
    Accept(0);
    Answer(Hex(ZRPOS));
    for (int second = 0; second < 30; ++second) {
        Accept(50);
        During(1s);
    }
    EXPECT_THAT(events, ElementsAre("SendStart", "SendBegin a"));
}

TEST_F(Sender, ASkipInMidStreamCostsOnlyThatFile) {
    Announce(large, "|" + folder.Write("b", "text"));
    Accept(3000);
    Answer(Hex(ZRPOS));
    Answer(Hex(ZSKIP));
    Accept(SIZE_MAX);
    EXPECT_THAT(During(1s), StartsWith(Bin(ZFILE) + "b"));
    EXPECT_EQ(Answer(Hex(ZSKIP)), Hex(ZFIN));
    EXPECT_EQ(progress.back(), (std::array{2, 4, 100, 20004, 100}));
}

TEST_F(Sender, ReportsAFileThatShrinksOrVanishes) {
    Announce(large);
    std::filesystem::resize_file(folder / "a", 5000);
    EXPECT_THAT(Answer(Hex(ZRPOS)), EndsWith(abort));
    EXPECT_THAT(events, Contains("Error a -93"));

    Announce("text", "|" + folder.Write("b", "text"));
    std::filesystem::remove(folder / "b");
    EXPECT_EQ(Answer(Hex(ZSKIP)), abort);
    EXPECT_THAT(events, Contains("Error -97"));
}

TEST_F(Sender, NoticesThatAFullPortHasClosed) {
    Announce(large);
    Accept(0);
    Answer(Hex(ZRPOS));
    port->Close();
    During(1s);
    EXPECT_THAT(events,
                ElementsAre("SendStart", "SendBegin a", "Error a 508", "SendEnd 1", "Idle"));
}

}  // namespace
}  // namespace marvix::test
