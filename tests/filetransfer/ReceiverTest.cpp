/*
 * Plays the sending side of ZMODEM byte by byte and compares the receiver's replies exactly. The
 * fixture puts the station in listen mode and Start opens a session, after which Answer delivers
 * scripted bytes and yields the reply. File and text build the announcement and the contents of a
 * small file. Tests that run several sessions end one with an abort or ZFIN and call Start again,
 * which also empties the event list.
 */
#include <tests/filetransfer/Station.h>

#include <filesystem>

namespace marvix::test {
namespace {

using namespace std::string_literals;
using enum TReceiveExistingFiles;

class Receiver : public Scripted {
protected:
    Receiver() {
        EXPECT_EQ(file->TransferListenMode(true), 0);
        Start();
    }

    void Start() {
        // The header is spelled out here, which pins the bytes on the line independently of the
        // Hex helper: type 01, four bytes of flags, then the CRC.
        EXPECT_EQ(Answer(request),
                  "**\x18"
                  "B0100000017c887\r\x8A\x11");
        events.clear();
    }

    static std::string File(const std::string& name, const std::string& fields = "4") {
        // Name and fields each end in a zero byte. The fields are the size, the time in octal, the
        // mode, a serial number, the files left and the bytes left; the default of 4 fits the
        // contents in `text`.
        return Bin(ZFILE) + Sub(name + '\0' + fields + '\0', ZCRCW);
    }

    const std::string text = Bin(ZDATA) + Sub("text", ZCRCE) + Bin(ZEOF, 4);
};

TEST_F(Receiver, ReceivesASession) {
    EXPECT_EQ(Answer(Hex(ZSINIT) + Sub("\0"s, ZCRCW)), Hex(ZACK));
    EXPECT_EQ(Answer(File("a", "6 0 100644 0 2 10")), Hex(ZRPOS));
    EXPECT_EQ(file->Transfer.TotalFileCount, 2);
    EXPECT_EQ(file->TransferSend(folder.Write("x", "x")), errors::TransferInProgress);
    // ZCRCQ and ZCRCW both ask for an acknowledgement, which carries the position reached: 2, then
    // 4.
    EXPECT_EQ(Answer(Bin(ZDATA) + Sub("ab", ZCRCQ) + Sub("cd", ZCRCW)),
              Hex(ZACK, 2) + Hex(ZACK, 4));

    // The escapes for the two rubouts, flow control inside an escape, and a header with CRC-32
    const std::string crc = Sub("\x7F\xFF", ZCRCG).substr(2);
    // substr(2) drops the two plain data bytes and keeps the end marker and CRC. The CRC covers
    // decoded data, so it still fits when the bytes come as escapes instead. The ZEOF header gives
    // position 6.
    EXPECT_EQ(Answer(Bin(ZDATA, 4) + "\x18l\x18\x13m" + crc +
                     "*\x18"
                     "C\x0B\6\0\0\0\xD0\x99\x99\x94"s),
              ready);
    EXPECT_EQ(Answer(File("b") + text), Hex(ZRPOS) + ready);
    EXPECT_EQ(Answer(Hex(ZFIN)), Hex(ZFIN));

    EXPECT_EQ(ReadText(inbox / "a"), "abcd\x7F\xFF");
    EXPECT_THAT(events, ElementsAre("RecvBegin a", "RecvDone a", "RecvBegin b", "RecvDone b",
                                    "RecvEnd", "Listen"));
    // The columns are file number, bytes and percent of the file, bytes and percent of the batch.
    // After two bytes that is 2 of 6, 33 percent, and 2 of 10, 20 percent.
    EXPECT_EQ(progress, (decltype(progress){{1, 0, 0, 0, 0},
                                            {1, 2, 33, 2, 20},
                                            {1, 4, 66, 4, 40},
                                            {1, 6, 100, 6, 60},
                                            {2, 0, 0, 6, 60},
                                            {2, 4, 100, 10, 100}}));
}

// Senders differ in what they send for no data: nothing at all, or an empty frame.
TEST_F(Receiver, TakesAnEmptyFileAndGoesOn) {
    setenv("TZ", "UTC", 1);
    file->Transfer.ReceiveFileDateTime = TReceiveFileDateTime::dtUseOriginal;
    for (const std::string& data : {""s, Bin(ZDATA) + Sub("", ZCRCE)}) {
        EXPECT_EQ(Answer(File("empty", "0 7346545001 0 0 2 4")), Hex(ZRPOS));  // 1000000001
        EXPECT_EQ(Answer(data + Bin(ZEOF)), ready);
        EXPECT_EQ(Answer(File("b") + text), Hex(ZRPOS) + ready);
        EXPECT_EQ(Answer(Hex(ZFIN)), Hex(ZFIN));

        EXPECT_EQ(ReadText(inbox / "empty"), "");
        // The odd second is lost on the way to the disk: 1000000001 becomes 1000000000.
        EXPECT_EQ(Modified(inbox / "empty"), 1000000000);
        EXPECT_EQ(ReadText(inbox / "b"), "text");
        EXPECT_THAT(events, ElementsAre("RecvBegin empty", "RecvDone empty", "RecvBegin b",
                                        "RecvDone b", "RecvEnd", "Listen"));
        EXPECT_EQ(progress,
                  (decltype(progress){
                      {1, 0, 0, 0, 0}, {1, 0, 100, 0, 0}, {2, 0, 0, 0, 0}, {2, 4, 100, 4, 100}}));
        // The next round must not meet existing files, and "OO" completes the goodbye after ZFIN
        // before a new session starts.
        std::filesystem::remove(inbox / "empty");
        std::filesystem::remove(inbox / "b");
        progress.clear();
        Answer("OO");
        Start();
    }

    // One on the disk already is complete.
    file->Transfer.ReceiveExistingFiles = efResumeTransfer;
    inbox.Write("empty", "");
    EXPECT_EQ(Answer(File("empty", "0")), Hex(ZSKIP));
    EXPECT_EQ(Answer(File("b") + text), Hex(ZRPOS) + ready);
    EXPECT_THAT(events, ElementsAre("RecvBegin empty 1", "RecvBegin b", "RecvDone b"));
}

TEST_F(Receiver, PassesOnWhatIsNotProtocol) {
    Answer(Hex(ZFIN));
    // The sender's closing "OO" is swallowed once. A second one belongs to the application, as
    // does "rrz", which merely resembles the start of a session.
    Answer("OO");
    Answer("OO rrz\r");
    EXPECT_EQ(passedOn, "OO rrz\r");

    std::string shown;
    const UniqueWindow memo(
        [&](TMessage& message) { shown += reinterpret_cast<char*>(message.LParam); });
    // Listen mode is off while the handler is exchanged. From then on, data that is not protocol
    // goes to the window instead of `passedOn`.
    ASSERT_EQ(file->TransferListenMode(false), 0);
    port->OnReceiveData = [&](TObject*, void*, int, HWND& display) { display = memo; };
    ASSERT_EQ(file->TransferListenMode(true), 0);
    Start();
    Answer(Hex(ZFIN));
    Answer("OOlogin:");
    EXPECT_EQ(shown, "login:");

    Answer("rz\r");  // and no more
    // Seven seconds without a session bring no reply, and the "rz" line does not appear in the
    // window later either.
    EXPECT_EQ(During(7s), "");
    Answer(" ok");
    EXPECT_EQ(shown, "login: ok");
}

TEST_F(Receiver, WritesOnlyIntoItsFolder) {
    // What follows the last slash, backslash or colon is the name, so "x:y:e" becomes e.
    for (const char* name : {"../a", "/tmp/b", "..\\..\\c", "C:d", "x:y:e", "*"}) {
        EXPECT_EQ(Answer(File(name) + text), Hex(ZRPOS) + ready) << name;
    }
    // If no usable name is left, or it contains control characters, the file is declined.
    for (const char* name : {"", ".", "x/..", "x/", "a\nb", "\x1B[2J"}) {
        EXPECT_EQ(Answer(File(name)), Hex(ZSKIP)) << name;
    }
    file->OnTransferValidateReceivedFile = [](TObject*, AnsiString& name, auto&&...) {
        // A name supplied by the application is cut down in the same way: "../f" ends up as f
        // inside inbox.
        name = "../" + name;
    };
    Answer(File("f") + text);
    EXPECT_THAT(inbox.Names(), ElementsAre("*", "a", "b", "c", "d", "e", "f"));
}

TEST_F(Receiver, LetsTheApplicationRenameRedateAndSkip) {
    // In POSIX notation XXX-2 is two hours ahead of UTC.
    setenv("TZ", "XXX-2", 1);
    file->Transfer.ReceiveFileDateTime = TReceiveFileDateTime::dtUseOriginal;
    file->OnTransferValidateReceivedFile = [](TObject*, AnsiString& name, TDateTime& date, int size,
                                              bool& skip) {
        // The name is changed even for a file that is skipped, which is why the event below says
        // "big.new 1".
        skip = size > 4;
        name += ".new";
        date += 1;
    };
    EXPECT_EQ(Answer(File("big", "5")), Hex(ZSKIP));
    Answer(File("a", "4 7346545001") + text);  // 1000000001
    Answer(File("old", "4 1") + text);
    EXPECT_THAT(events, Contains("RecvBegin big.new 1"));
    // One day comes from the handler. The 7200 seconds go because the sender's UTC clock reading
    // is stored as local time, two hours ahead.
    EXPECT_EQ(Modified(inbox / "a.new"), 1000000000 + 86400 - 7200);
    // The time 1 sent for this file is not applied; the file keeps a recent date.
    EXPECT_GT(Modified(inbox / "old.new"), 1500000000);
}

TEST_F(Receiver, ResumesOnlyWhatMayBeTheSameFile) {
    setenv("TZ", "UTC", 1);
    const MessageBoxes boxes;
    file->Transfer.ReceiveExistingFiles = efResumeTransfer;
    file->Transfer.ResumedTransferCheckDate = true;
    file->Transfer.ResumedTransferAlternative = efOverwrite;
    // This assignment is refused with a message, and efOverwrite stays in force, as the restarts
    // from 0 below show.
    file->Transfer.ResumedTransferAlternative = efResumeTransfer;
    EXPECT_THAT(boxes.texts, ElementsAre(HasSubstr("efResumeTransfer is not applicable")));

    // A matching shorter file resumes one byte before its end, so "tex" gives 2. Another date or a
    // longer file leads to a restart from 0, but equal size is skipped whatever the date.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"tex", 1000000001, Hex(ZRPOS, 2)}, {"", 1000000001, Hex(ZRPOS)}, {"tex", 5, Hex(ZRPOS)},
        {"longer", 1000000001, Hex(ZRPOS)}, {"same", 5, Hex(ZSKIP)},
    };
    for (const auto& [content, modified, answer] : cases) {
        SetModified(inbox.Write("a", content), modified);
        EXPECT_EQ(Answer(File("a", "4 7346545001")), answer) << content;
        Answer(abort);
        Start();
    }
}

TEST_F(Receiver, AsksAgainForWhatIsDamagedOrMissing) {
    // Two bytes are now stored, so position 2 is what the receiver has to ask for until the rest
    // arrives.
    Answer(File("a", "2000") + Bin(ZDATA) + Sub("te", ZCRCG));
    const std::string frame = Bin(ZDATA, 2);
    const std::string end = Bin(ZEOF, 4);
    EXPECT_EQ(Answer(Damaged(Sub("xt", ZCRCG), 0)), Hex(ZRPOS, 2));
    EXPECT_EQ(Answer(end), "");  // it was on its way already
    EXPECT_EQ(Answer(Damaged(frame, 4)), Hex(ZRPOS, 2));
    // A subpacket holds at most 1024 bytes, so 1025 are refused.
    EXPECT_EQ(Answer(frame + Sub(std::string(1025, 'x'), ZCRCG)), Hex(ZRPOS, 2));
    // This ZEOF claims 4 bytes where 2 have arrived, so it cannot end the file.
    EXPECT_EQ(Answer(frame + Sub("", ZCRCE) + end), Hex(ZRPOS, 2));
    // Without an end marker the ZEOF header is read as more data, and no reply comes until the
    // next end marker brings a CRC that does not fit.
    EXPECT_EQ(Answer(frame + std::string(20, 'x') + end), "");
    EXPECT_EQ(Answer(Sub("", ZCRCE) + end), Hex(ZRPOS, 2));
    EXPECT_EQ(During(6s), Hex(ZRPOS, 2));
    EXPECT_THAT(events, Not(Contains("RecvDone a")));
    EXPECT_EQ(Answer(frame + Sub("xt", ZCRCW) + end), Hex(ZACK, 4) + ready);
    EXPECT_EQ(ReadText(inbox / "a"), "text");
}

TEST_F(Receiver, DoubtsOnceWhatTheCrcCannotTellFromALostByte) {
    // Removing the ZDLE turns the end marker and CRC of the first subpacket into data. A CRC-16
    // that starts at zero is zero again after its own checksum, so the second subpacket's CRC fits
    // the joined data. Likewise, zeros leave it at zero however many there are, so 1023 pass for
    // 1024.
    const std::string joined = Sub("a~", ZCRCG).erase(2, 1) + Sub("b", ZCRCG);
    const std::string shortened = Sub(std::string(1024, '\0'), ZCRCG).erase(500, 1);
    for (const std::string& doubtful : {joined, shortened}) {
        Answer(File("a", "2000"));
        // The first time the receiver asks again from 0. If the same data returns, it is taken as
        // genuine and no reply is sent.
        EXPECT_EQ(Answer(Bin(ZDATA) + doubtful), Hex(ZRPOS));
        EXPECT_EQ(Answer(Bin(ZDATA) + doubtful), "");
        Answer(abort);
        Start();
    }
}

TEST_F(Receiver, ADamagedAnnouncementDoesNotInheritASkip) {
    EXPECT_EQ(Answer(File("..")), Hex(ZSKIP));
    // ZNAK makes the receiver repeat its last answer. A damaged announcement may name another
    // file, so it gets the ready header instead.
    EXPECT_EQ(Answer(Hex(ZNAK)), Hex(ZSKIP));
    EXPECT_EQ(Answer(Damaged(File("a"), 5)), ready);
    EXPECT_EQ(Answer(Damaged(File("a"), 10)), ready);
    // The junk in front contains a ZFIN whose last CRC digit is a capital D, and an unknown header
    // type. Neither draws a reply, and the announcement behind them is still found.
    EXPECT_EQ(Answer(Hex(ZSKIP) +
                     "**\x18"
                     "B0800000000022D" +
                     "*\x18"
                     "a*" +
                     File("a")),
              Hex(ZRPOS));
}

TEST_F(Receiver, EndsWithACodeAndListensAgain) {
    // Without retries, the first fault ends the session and its code can be checked.
    file->Transfer.MaxRetries = 0;
    std::filesystem::create_directory(inbox / "folder");
    // Four CANs are too few for an abort and end in a timeout, while five cancel at once. The
    // sizes are one past the largest 32-bit int, 2^64 + 4 and 2^32 + 4; the last two would look
    // like 4 if they wrapped around.
    const std::pair<std::string, const char*> cases[] = {
        {"\x18\x18\x18\x18-", "Error 600"},
        {"\x18\x18\x18\x18\x18", "Error 607"},
        {Damaged(Hex(ZFIN), 6), "Error 601"},
        {File("folder"), "Error -100"},
        {File("a") + Bin(ZDATA, 100) + Sub("text", ZCRCE), "Error a -1"},
        {File("full", "900") + Bin(ZDATA) + Sub(std::string(900, 'x'), ZCRCE), "Error full -51"},
        {File("huge", "2147483648"), "Error -10"},
        {File("huge", "18446744073709551620"), "Error -10"},
        {File("total", "4 0 0 0 2 4294967300"), "Error -10"},
    };
    for (const auto& [bytes, error] : cases) {
        {
            // The limited disk must last until the session has ended, and be gone before the next
            // one.
            const FullDiskAt full(500);
            Send(AsBytes(bytes));
            ASSERT_TRUE(RunToEnd(25s));
        }
        EXPECT_THAT(Take(), testing::EndsWith(abort));
        EXPECT_THAT(std::vector(events.end() - 3, events.end()),
                    ElementsAre(error, "RecvEnd 1", "Listen"));
        Start();
    }
    // The oversized files are refused before anything is created. The data sent for position 100
    // is not written, so a stays empty.
    EXPECT_THAT(inbox.Names(), ElementsAre("a", "folder", "full"));
    EXPECT_EQ(ReadText(inbox / "a"), "");
}

}  // namespace
}  // namespace marvix::test
