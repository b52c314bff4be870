// What we say to a modem, and what we make of answers that no working far end would give.

#include <tests/fax/FaxTest.h>
#include <tests/peers/Class2Modem.h>
#include <tests/peers/ScriptedModem.h>

namespace marvix::test {
namespace {

using namespace std::string_literals;

const std::string Ok = "\r\nOK\r\n";
const std::string Error = "\r\nERROR\r\n";
const std::string Connect = "\r\nCONNECT\r\n";
const std::string NoCarrier = "\x10\x03\r\nNO CARRIER\r\n";

/// A final frame. Its check bytes look like an end mark, and are shielded as they must be.
std::string Final(const std::string& body) {
    return Connect + "\xFF\x13" + body + "\x10\x10\x03\x10\x03" + Ok;
}

const std::string Dis = Final("\x80\0\xEE\x78"s);
const std::string Dcs = Final("\x83\0\x62\x78"s);
const std::string Cfr = Final("\x84"), Ftt = Final("\x44"), Crp = Final("\x1A");
const std::string Mcf = Final("\x8C"), Rtp = Final("\xCC"), Rtn = Final("\x4C"),
                  Pin = Final("\x2C");
const std::string Mps = Final("\x4F"), Eop = Final("\x2F"), Eom = Final("\x8F"),
                  Dcn = Final("\xFB");
const std::string Training = Connect + std::string(100, '\0') + NoCarrier;
/// Two white lines.
const std::string Page =
    Connect + "\xFF\xFF\0\x80\xB2\x59\x01\0\x80\xB2\x59\x01\0\x80"s + NoCarrier;
/// The carrier of a page, without a line in it.
const std::string NoLine = Connect + "\xFF\xFF" + NoCarrier;

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += part + " ";
    return joined;
}

/// The control field of each frame, in hexadecimal.
std::string ControlFields(const std::vector<std::string>& frames) {
    std::string fields;
    for (const std::string& frame : frames) {
        const auto field = static_cast<unsigned char>(frame.at(2));
        fields += "0123456789ABCDEF"[field >> 4];
        fields += "0123456789ABCDEF"[field & 15];
        fields += ' ';
    }
    return fields;
}

struct Script {
    const char* outcome;
    std::deque<std::string> heard = {};
    decltype(ScriptedModem::answers) answers = {};
};

class Dialogue : public FaxTest {
protected:
    Dialogue() { Plug(); }

    void Plug() {
        station.reset();
        modem = std::make_shared<ScriptedModem>();
        UseSimulatedModems({modem});
        station.emplace(0);
    }

    std::string Run(bool sending) {
        sending ? station->Send("555", document) : station->PickUpAndReceive(received);
        EXPECT_TRUE(station->Finish());
        return station->Outcome();
    }

    /// Each script is played twice: with its answers whole, and byte by byte.
    void Play(bool sending, TFaxClass faxClass, std::initializer_list<Script> scripts) {
        for (const Script& script : scripts) {
            for (const std::size_t pieceSize : {512, 1}) {
                Plug();
                station->fax->FaxClass = faxClass;
                modem->pieceSize = pieceSize;
                modem->heard = script.heard;
                modem->answers = script.answers;
                EXPECT_EQ(Run(sending), script.outcome)
                    << "script " << &script - scripts.begin() << " in pieces of " << pieceSize
                    << ": " << Joined(modem->commands);
            }
        }
    }

    std::shared_ptr<ScriptedModem> modem;
    std::optional<Station> station;
};

TEST_F(Dialogue, SetsTheModemUpAsThePhoneAsks) {
    Document("f");
    station->phone->WaitForDialTone = true;
    station->phone->ModemSpeaker.Mode = TModemSpeakerMode::smDial;
    station->phone->ModemSpeaker.Volume = TModemSpeakerVolume::svLow;
    modem->echo = true;
    modem->pieceSize = 1;
    modem->answers = {{"AT+FCLASS=?", {"\r\n0,1,1.0,2" + Ok}}};
    modem->heard = {"\r\nNO DIALTONE\r\n"};
    EXPECT_EQ(Run(true), "failed");
    EXPECT_EQ(Joined(modem->commands),
              "AT ATX4 ATM1L0 ATE0 AT+FCLASS=? AT+FCLASS=1.0 AT+FRM=? ATDW555 ");
    EXPECT_THAT(station->callStates, Contains(TCallState::csNoDialTone));

    Plug();
    station->phone->ModemSpeaker.Mode = TModemSpeakerMode::smOff;
    station->phone->ModemSpeaker.Volume = TModemSpeakerVolume::svHigh;
    station->fax->FaxID = "a\"b\rATH";
    station->fax->MaxSpeedLimit = lmt4800;
    modem->echo = true;
    modem->answers = {{"AT", {"0\r", "0\r", Error}},
                      {"AT+FCLASS=?", {"\r\n0,2,2.0" + Ok}},
                      {"AT+FIS=?", {"\r\n(0,1),(0-5),0,(0-2),(0,1),0,0,(0-7)" + Ok}},
                      {"ATA", {Error}}};
    EXPECT_EQ(Run(false), "failed -1");
    EXPECT_EQ(Joined(modem->commands),
              "AT ATM0 ATE0Q0V1 AT+FCLASS=? AT+FCLASS=2.0 AT+FLI=\"a b ATH\" AT+FIS=? "
              "AT+FIS=1,1,0,2,1,0,0,0 AT+FNR=1,1,1,1 AT+FBO=1 AT+FCR=1 ATA ATH0 ");
}

TEST_F(Dialogue, SettingUpFails) {
    Play(false, fcAutoDetect,
         {{"failed 301", {}, {{"AT", {""}}}},
          {"failed 301", {}, {{"ATE0", {""}}}},
          {"failed 304", {}, {{"AT+FCLASS=?", {Error}}}},
          {"failed 304", {}, {{"AT+FCLASS=1", {Error}}}},
          {"failed 304", {}, {{"AT+FCLASS=?", {"0,2" + Ok}}, {"AT+FCLASS=2", {Error}}}}});
    for (const std::string& answer : {Error, ""s}) {
        Plug();
        station->fax->InitString = "AT&F";
        modem->answers = {{"AT&F", {answer}}};
        EXPECT_EQ(Run(false), "failed 303");
    }
}

TEST_F(Dialogue, Class1SendsItsFramesAndStepsDownUntilNoRateIsLeft) {
    Document("f");
    station->fax->FaxID = "123";
    // A4 only, and 10 ms for a normal line but 5 for a fine one: the DCS then holds a DLE.
    modem->heard = {Final("\x80\0\xEE\x60"s), Ftt, Ftt, Ftt, Ftt, Ftt, Ftt};
    EXPECT_EQ(Run(true), "failed 306");
    const auto dcs = [](char rate) { return "\xFF\x13\x83\0"s + rate + "\x10\x10"; };
    EXPECT_THAT(modem->frames,
                ElementsAre("\xFF\x03\x43                 321", dcs(0x62), dcs(0x6A), dcs(0x66),
                            dcs(0x4E), dcs(0x4A), dcs(0x42), "\xFF\x13\xFB"));
    EXPECT_EQ(Joined(station->Texts(fsBPSRate)), "14400 12000 9600 7200 4800 2400 ");
    EXPECT_EQ(modem->data.at(0), std::string(2700, '\0'));
}

TEST_F(Dialogue, Class1Sending) {
    Document("ff", 8);
    Play(true, fcClass1,
         {{"done", {Dis, Cfr, Mcf, Rtp}},
          {"done", {Error, Ok, Dis, Error, Crp, Dis, Cfr, "", Crp, Mcf, Mcf}},
          {"done", {Dis, Cfr, Mcf, Mcf}, {{"AT+FRM=?", {""}}}},
          {"done", {Final("\x80OK\rERROR"), Cfr, Mcf, Mcf}},
          {"done", {Dis, Cfr, Mcf, Connect + "\xFF\x13\x8C" + Ok}},
          {"done", {Dis, Cfr, Rtn, Cfr, Mcf, Mcf}},
          {"done", {Dis, Cfr, Rtp, Cfr, Mcf}},
          {"failed 312", {Dis, Cfr, Rtn, Cfr, Rtn, Cfr, Rtn, Cfr, Rtn}},
          {"failed 315", {Dis, Cfr, Mcf, Pin}},
          {"failed 315", {Dis, Cfr, Mcf}},
          {"failed 315", {Dis, Cfr, Mcf, Ok, Ok}},
          {"failed -1", {Dis, Cfr}},
          {"failed -1", {Dis}},
          {"failed 311", {Dcn}},
          {"failed 311", {Dis, Dcn}},
          {"failed 311", {Dis, Cfr, Mcf, Dcn}},
          {"failed 301", {Error, Error, Error, Error}},
          {"failed 305", {Mcf}},
          {"failed 305", {Dis, Dis, Dis, Dis}},
          {"failed 312", {Final("\x80\0"s)}},
          {"failed 312", {Dis, Error, Error, Error}},
          {"failed 304", {}, {{"AT+FRM=?", {Error}}}}});
}

TEST_F(Dialogue, Class1Receiving) {
    const std::string wrongCarrier = "\r\n+FCERROR\r\n";
    Play(false, fcClass1,
         {{"done", {Dcs, Training, Page, Mps, Page, Eop, Dcn}},
          {"done",
           {Error, "", Dcs, "\r\nNO CARRIER\r\n", Dcs, Training, wrongCarrier, Page, "", Eop}},
          {"done", {Dcs, Training, Page, Eop}, {{"AT+FTH=3", {Error, Error, Connect, ""}}}},
          {"done", {Dcs, Training, NoLine, Eop, Dcs, Training, Page, Eop, Dcn}},
          {"done", {Dcs, Training, NoLine, Mps, Dcs, Training, Page, Eop, Dcn}},
          // The sender missed our answer to its post-page command, and says it again.
          {"done", {Dcs, Training, NoLine, Mps, Mps, Dcs, Training, Page, Eop, Dcn}},
          {"done", {Dcs, Training, NoLine, Eop, Eop, Dcs, Training, Page, Eop, Eop, Dcn}},
          {"done", {Dcs, Training, Page, Eom, Eom, Dcs, Training, Page, Eop, Dcn}},
          // One that goes on saying it is not heard any more.
          {"failed 312", {Dcs, Training, Page, Eop, Eop, Eop, Eop, Eop, Dcn}},
          // Frames where a page should be could also be the post-page command of a page that
          // went by unheard: no MCF for them, which would confirm a page that is not in the file.
          {"failed 301", {Dcs, Training, Page, Mps, wrongCarrier, Mps, Page, Eop, Dcn}},
          // Each phase B after a refused page has its own three repeats.
          {"done",
           {Error, Error, Error, Dcs, Training, NoLine, Mps, Error, Error, Error, Dcs, Training,
            Page, Eop, Dcn}},
          {"failed 311", {Dcs, Training, NoLine, Eop, Dcn}},
          {"failed 301", {}},
          {"failed 301", {Dcs, Training, Page}},
          {"failed 305", {Ok}},
          {"failed 305", {Eop}},
          {"failed 305", {Final("\x83\0\x16\x78"s)}},
          {"failed 310", {Final("\x83\0\x62\x79"s)}},
          {"failed 311", {Dcn}},
          {"failed 312", {Final("\x83\0"s)}},
          {"failed 312", {Dcs, Training, wrongCarrier, wrongCarrier}},
          {"failed 312", {Dcs, Training, Page, Dcn}},
          {"failed 312", {Dcs, Training}, {{"AT+FTH=3", {Error, Error, Error}}}}});
}

TEST_F(Dialogue, Class1SendsARefusedPageAgainAfterNewTraining) {
    // After MPS the answer to RTN is a new DCS, after EOM a new phase B. The data are training
    // checks and pages: the first page goes out again after the second training.
    for (const auto& [resolutions, heard, frames, data] :
         {std::tuple{"ff", std::deque{Dis, Cfr, Rtn, Cfr, Mcf, Mcf}, "83 4F 83 4F 2F FB ", 5},
          {"fn", {Dis, Cfr, Rtn, Dis, Cfr, Mcf, Dis, Cfr, Mcf}, "83 8F 83 8F 83 2F FB ", 6}}) {
        Plug();
        Document(resolutions, 8);
        modem->heard = heard;
        EXPECT_EQ(Run(true), "done");
        EXPECT_EQ(ControlFields(modem->frames), frames);
        ASSERT_EQ(modem->data.size(), data);
        EXPECT_EQ(modem->data[1], modem->data[3]);
        EXPECT_NE(modem->data[3], modem->data.back());
        EXPECT_EQ(station->Count(fsSendPageBegin), 3);
        EXPECT_EQ(station->Count(fsSendPageDone), 2);
    }
}

TEST_F(Dialogue, Class1RefusesAPageWithoutALineAndKeepsItWhenItComesAgain) {
    // A post-page command that the sender says again, as it missed our answer, is answered
    // again, and the page is not taken twice.
    for (const auto& [heard, frames] :
         {std::pair{std::deque{Dcs, Training, NoLine, Mps, Dcs, Training, Page, Eop, Dcn},
                    "40 80 84 4C 84 8C "},
          {{Dcs, Training, NoLine, Eom, Dcs, Training, Page, Eop, Dcn}, "40 80 84 4C 40 80 84 8C "},
          {{Dcs, Training, NoLine, Mps, Mps, Dcs, Training, Page, Eop, Dcn},
           "40 80 84 4C 4C 84 8C "},
          {{Dcs, Training, NoLine, Eop, Eop, Dcs, Training, Page, Eop, Eop, Dcn},
           "40 80 84 4C 4C 84 8C 8C "}}) {
        Plug();
        modem->heard = heard;
        EXPECT_EQ(Run(false), "done");
        // CSI, DIS, CFR, RTN; after EOM CSI and DIS again; CFR, MCF.
        EXPECT_EQ(ControlFields(modem->frames), frames);
        EXPECT_EQ(station->Count(fsReceivePageBegin), 2);
        EXPECT_EQ(station->Count(fsReceivePageDone), 1);
        const Bytes white(Sheet::Width / 8, 0);
        EXPECT_THAT(ReadSheets(received), ElementsAre(Sheet{.rows = {white, white}}));
    }
}

TEST_F(Dialogue, Class2Sending) {
    Document("f", 8);
    const std::string hungUp = "\r\n+FHNG: 54\r\n";
    Play(true, fcClass2,
         {{"done", {"\r\n+FCSI: \"TERROR\"" + Ok}, {{"AT+FET=2", {"\r\n+FHNG: 0" + Ok}}}},
          {"done", {Ok}, {{"AT+FET=2", {"\r\n+FPTS:3" + Ok}}}},
          {"failed 311", {Ok}, {{"AT+FET=2", {hungUp + Ok}}}},
          {"failed 311", {Ok}, {{"AT+FET=2", {hungUp}}}},
          {"failed 311", {Ok}, {{"PAGE", {hungUp + Ok}}}},
          {"failed 311", {Ok}, {{"AT+FDT", {hungUp}}}},
          {"failed 311", {Ok}, {{"AT+FET=2", {"\r\n+FPTS: 4" + Ok}}}},
          {"failed 305", {Ok}, {{"AT+FET=2", {"\r\n+FPTS: 9" + Ok}}}},
          {"failed 315", {Ok}, {{"AT+FET=2", {""}}}},
          {"failed -1", {Error}},
          {"failed", {"\r\nBUSY\r\n"}}});
    Play(true, fcClass20, {{"failed 311", {Ok}, {{"PAGE", {"\r\n+FHS:A0" + Ok}}}}});
}

TEST_F(Dialogue, Class2Receiving) {
    const std::string terms = "\r\n+FDCS: 1,3,0,2,0,0,0,0" + Ok;
    Play(false, fcClass2,
         {{"failed 305", {}, {{"ATA", {Ok}}}},
          {"failed 305", {}, {{"ATA", {"\r\n+FDCS: 1" + Ok}}}},
          {"failed 311", {}, {{"ATA", {"\r\n+FHNG: 70\r\n"}}}},
          {"failed 311", {}, {{"ATA", {terms}}, {"AT+FDR", {"\r\n+FHNG: 70" + Ok}}}},
          {"failed 301", {}, {{"ATA", {terms}}, {"AT+FDR", {Connect}}}}});
}

TEST_F(Dialogue, NoiseThatPassesForACarrierEndsTheFax) {
    const std::string noise = Connect + std::string(150000, 'U');
    for (const auto& [heard, limit] :
         {std::pair{std::deque{Dcs, noise}, 2min}, {{Dcs, Training, noise}, 22min}}) {
        Plug();
        modem->pieceSize = 100;
        modem->latency = 1s;
        modem->heard = heard;
        station->PickUpAndReceive(received);
        EXPECT_TRUE(station->Finish(limit));
        EXPECT_EQ(station->Outcome(), "failed 301");
    }
}

TEST_F(Dialogue, AModemThatStopsTakingThePageEndsTheFax) {
    Document("f", 200);
    modem->heard = {Dis, Cfr};
    station->onState = [&](TFaxState state, int) { modem->stalled |= state == fsSendPageBegin; };
    EXPECT_EQ(Run(true), "failed 506");
}

TEST_F(Dialogue, AModemWithALargeBufferGetsTheTimeThatTheLineNeeds) {
    Document("f", 1000);  // twenty seconds, which this modem swallows at once
    modem->heard = {Dis, Cfr, Mcf};
    modem->answers = {{"PAGE", {Ok, ""}}};
    Alarm drained([&] { modem->Write(AsBytes("AT\r")); });
    station->onState = [&](TFaxState state, int) {
        if (state == fsSendPageBegin) drained.After(15s);
    };
    EXPECT_EQ(Run(true), "done");
}

/// Our sender and our receiver, each on a class 2 modem that the test can set up.
class Class2Pair : public FaxTest {
protected:
    /// One fax from the first to the second; the sender's outcome.
    std::string Fax(std::deque<int> verdicts = {}) {
        modems[1]->verdicts = std::move(verdicts);
        modems[1]->pagesConfirmed = 0;
        receiver.PickUpAndReceive(received);
        sender.Send("555", document);
        EXPECT_TRUE(sender.Finish() && receiver.Finish());
        return sender.Outcome();
    }

    // The stations open their lines as they are made, so the modems are lines by then.
    static Class2Modem::Pair AsLines(Class2Modem::Pair modems) {
        UseSimulatedModems({modems[0], modems[1]});
        return modems;
    }

    const Class2Modem::Pair modems = AsLines(Class2Modem::MakePair());
    Station sender{0}, receiver{1};
};

TEST_F(Class2Pair, SenderSendsARejectedPageAgainButNotForEver) {
    sender.fax->FaxClass = fcClass2;
    Document("fff", 8);
    // The far modem refuses pages whatever our receiver tells it.
    modems[1]->keepsItsVerdicts = true;

    // The first page goes four times (the fourth is good, but the modem asks to train again),
    // the second twice.
    EXPECT_EQ(Fax({2, 2, 2, 3, 2}), "done");
    EXPECT_EQ(sender.Count(fsSendPageBegin), 7);
    EXPECT_EQ(modems[1]->pagesConfirmed, 3);
    EXPECT_EQ(Fax({2, 2, 2, 2}), "failed 312");
}

TEST_F(Class2Pair, ReceiverConfirmsEveryPageThatItKeeps) {
    Document("fff", 8);
    modems[0]->classes = "0,2";
    for (const char* classes : {"0,2", "0,2,2.0"}) {
        // Left to itself, the modem would refuse good pages, or ask for new training.
        modems[1]->classes = classes;
        EXPECT_EQ(Fax({2, 3, 2}), "done");
        EXPECT_EQ(receiver.Outcome(), "done");
        EXPECT_EQ(sender.Count(fsSendPageBegin), 3);
        EXPECT_EQ(modems[1]->pagesConfirmed, 3);
        EXPECT_EQ(ReadSheets(received), sheets);
    }

    // A modem that will not be told how a page was is left to judge for itself.
    modems[1]->rejectsVerdicts = true;
    Fax();
    EXPECT_EQ(receiver.Outcome(), "done");
    EXPECT_EQ(ReadSheets(received), sheets);
}

TEST_F(Class2Pair, ReceiverRefusesAPageWithoutALineAndKeepsItWhenItComesAgain) {
    Document("ff", 8);
    // Our receiver in either class; the sender in class 2, which can send a page again.
    modems[0]->classes = "0,2";
    for (const char* classes : {"0,2", "0,2,2.0"}) {
        modems[1]->classes = classes;
        modems[1]->lostPages = 1;
        EXPECT_EQ(Fax(), "done");
        EXPECT_EQ(receiver.Outcome(), "done");
        EXPECT_EQ(modems[1]->pagesConfirmed, 2);
        EXPECT_EQ(ReadSheets(received), sheets);
    }
}

}  // namespace
}  // namespace marvix::test
