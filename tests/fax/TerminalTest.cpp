// Faxes on the exchange, really modulated, with another maker's machine at the far end.

#include <marvix/package/Devices.h>
#include <marvix/platform/loop/Devices.h>

#include <tests/fax/FaxTest.h>
#include <tests/peers/FaxTerminal.h>

#include <deque>

namespace marvix::test {
namespace {

class WithTerminal : public FaxTest {
protected:
    void Run(bool sending, const FaxTerminalOptions& options = {}) {
        std::remove(received.c_str());
        terminal.emplace(1, options);
        if (sending) {
            terminal->Receive(received);
            station.Send("102", document);
        } else {
            station.Receive(received);
            terminal->Send("101", document);
        }
        ASSERT_TRUE(
            Application.RunUntil([&] { return station.Idle() && terminal->outcome; }, 10min));
        trace = terminal->outcome->status + testing::PrintToString(terminal->frames);
    }

    void ExpectArrival(int rate) {
        EXPECT_EQ(station.Outcome(), "done") << trace;
        EXPECT_TRUE(terminal->outcome->ok) << trace;
        EXPECT_EQ(ReadSheets(received), sheets);
        EXPECT_EQ(terminal->outcome->bitRate, rate);
        EXPECT_THAT(station.Texts(fsBPSRate), Contains(std::to_string(rate)));
    }

    /// Puts clicks into the first trainings that reach a line. Each number is the time that a
    /// modulation takes to start, and the clicks fall into the check that follows.
    void SpoilTrainings(int line, std::vector<Milliseconds> starts) {
        station.onState = [this, line, starts](TFaxState state, int) {
            const std::size_t earlier = station.Texts(fsTraining).size() - 1;
            if (state != fsTraining || earlier >= starts.size()) return;
            const Milliseconds start = starts[earlier];
            // Ever louder: what a slow modulation needs would throw a fast one off for good.
            for (const int click : {1, 2, 3}) {
                const LineFaults noise{.noiseDbm0 = -32.0 + 7 * click};
                const Milliseconds at = start + click * 400ms;
                alarms.emplace_back([=, this] { exchange->SetFaults(line, noise); }).After(at);
                alarms.emplace_back([=, this] { exchange->SetFaults(line, {}); }).After(at + 40ms);
            }
        };
    }

    static constexpr Milliseconds V17 = 1400ms, V29 = 300ms, V27 = 900ms;

    std::shared_ptr<Exchange> exchange = UseExchange();
    Station station{0};
    std::optional<FaxTerminal> terminal;
    std::string trace;
    std::deque<Alarm> alarms;
};

struct Case {
    const char* name;
    bool sending;
    const char* pages;
    int rate;
    FaxTerminalOptions terminal = {};
    TMaxSpeedLimit limit = lmtUnlimited;
    TFaxClass faxClass = fcAutoDetect;
};

TEST_F(WithTerminal, PagesArrivePixelForPixel) {
    const Case cases[] = {
        {"SendFine", true, "ff", 14400},
        {"SendMixed", true, "nffn", 14400, {}, lmtUnlimited, fcClass1},
        {"SendV29", true, "n", 9600, {.highestRate = 9600}},
        {"SendV27", true, "n", 4800, {.highestRate = 4800}},
        {"SendLimitedTo9600", true, "f", 9600, {}, lmt9600},
        {"SendLimitedTo4800", true, "f", 4800, {}, lmt4800},
        {"SendWithScanTime", true, "fn", 14400, {.minimumScanMs = 40}},
        {"ReceiveMR", false, "ff", 14400},
        {"ReceiveMH", false, "nn", 14400, {.twoDimensional = false}, lmtUnlimited, fcClass1},
        {"ReceiveMixed", false, "nffn", 14400},
        {"ReceiveLimitedTo9600", false, "f", 9600, {}, lmt9600},
        {"ReceiveLimitedTo4800", false, "f", 2400, {}, lmt4800},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        Document(given.pages);
        station.fax->FaxID = "+1 555 0100";
        station.fax->MaxSpeedLimit = given.limit;
        station.fax->FaxClass = given.faxClass;
        Run(given.sending, given.terminal);

        ExpectArrival(given.rate);
        EXPECT_EQ(terminal->outcome->twoDimensional,
                  !given.sending && given.terminal.twoDimensional);
        EXPECT_THAT(terminal->outcome->remoteIdentity, HasSubstr("+1 555 0100"));
        EXPECT_THAT(station.Texts(fsRemoteFaxID), ElementsAre("555 0199"));
    }
}

TEST_F(WithTerminal, SendsAtEachRateDownToWhichTheTrainingFails) {
    Document("f", 12);
    std::vector<Milliseconds> spoiled;
    for (const auto& [failed, rate] :
         {std::pair{V17, 12000}, {V17, 9600}, {V17, 7200}, {V29, 4800}, {V27, 2400}}) {
        spoiled.push_back(failed);
        SpoilTrainings(1, spoiled);
        Run(true);
        ExpectArrival(rate);
        EXPECT_EQ(station.Texts(fsTrainingFailed).size(), spoiled.size());
    }
}

TEST_F(WithTerminal, ReceivesAtEachRateDownToWhichTheTrainingFails) {
    Document("f", 12);
    std::vector<Milliseconds> spoiled;
    for (const auto& [failed, rate] : {std::pair{V17, 12000},
                                       {V17, 9600},
                                       {V17, 9600},
                                       {V29, 7200},
                                       {V17, 7200},
                                       {V29, 4800},
                                       {V27, 2400}}) {
        spoiled.push_back(failed);
        SpoilTrainings(0, spoiled);
        Run(false);
        ExpectArrival(rate);
        EXPECT_EQ(station.Texts(fsTrainingFailed).size(), spoiled.size());
    }
}

TEST_F(WithTerminal, SendsTheCoverPageThenTheRangeWithItsText) {
    Sheet cover = MakeSheet(9);
    cover.rows.insert(cover.rows.begin(), 40, Bytes(Sheet::Width / 8));
    station.fax->CoverPageFile = WriteSheets(folder / "cover.tif", {cover});
    station.fax->CoverPageEnabled = true;
    std::vector<int> announced;
    station.onState = [&](TFaxState state, int page) {
        if (state != fsWritePageText) return;
        announced.push_back(page);
        EXPECT_EQ(station.fax->FaxSendWriteText(100, 2, page == 1 ? "Für Zoë" : ""), 0);
    };
    const Bytes memory = ReadBytes(Document("ffff"));

    terminal.emplace(1).Receive(received);
    station.Expect(
        [&] { return station.fax->FaxSendFromMemory(memory.data(), memory.size(), 2, 3); });
    ASSERT_EQ(station.phone->DialNumber("102", 0), 0);
    Application.RunUntil([&] { return station.Idle() && terminal->outcome; }, 10min);

    EXPECT_EQ(station.Outcome(), "done");
    EXPECT_THAT(announced, ElementsAre(1, 2, 3));
    const Sheets arrived = ReadSheets(received);
    ASSERT_THAT(arrived, ElementsAre(testing::_, sheets[1], sheets[2]));
    EXPECT_EQ(arrived[0].LastRows(40), cover.LastRows(40));
    EXPECT_GT(arrived[0].BlackPixels(), cover.BlackPixels() + 200);
}

TEST_F(WithTerminal, TheMarkAfterADoubledDleIsNoPartOfThePage) {
    sheets = {MakeSheet(307, true, 100)};
    ASSERT_THAT(AsText(CodeOf(sheets[0], false)), HasSubstr("\x08\xC0")) << "DLE ETX, reversed";
    WriteSheets(document, sheets);
    Run(true);
    ExpectArrival(14400);
}

}  // namespace
}  // namespace marvix::test
