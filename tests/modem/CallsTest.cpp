/*
 * Runs a phone against an emulated modem and compares what the two sides saw: call states on the
 * phone, commands, data and hook on the modem. Plug builds both afresh, Call or a ring starts a
 * call, and Settle or RunFor lets virtual time pass before the checks. Call also clears the
 * recorded states, so a list checked after it holds only what followed the connection. The last
 * test joins two iaxmodem lines instead, and is skipped where they are not running.
 */
#include <tests/modem/Modems.h>
#include <tests/peers/IaxModems.h>

namespace marvix::test {
namespace {

TEST_F(OnModem, LearnsWhatTheModemCanDoAndSetsItsSpeaker) {
    // The list has an 80 but no 8, the class for voice, so a search for the digit alone would
    // credit the modem with voice.
    Plug(mmVoice, {.classes = "+FCLASS: (0,1,2.0,80)", .callerIDCommand = "none", .noisy = true});
    TLineCaps caps;
    ASSERT_EQ(phone->GetLineCaps(0, caps), 0);
    EXPECT_EQ(caps, TLineCaps{TLineCap::lcDataDevice});
    // Dialling in voice mode fails with 162 here; the same modem dials once the mode is data and
    // the line has been reactivated.
    EXPECT_EQ(phone->DialNumber("1", 0), 162);

    phone->MediaMode = mmData;
    phone->ModemSpeaker.Mode = TModemSpeakerMode::smOn;
    phone->ModemSpeaker.Volume = TModemSpeakerVolume::svHigh;
    ASSERT_EQ(phone->LineReactivate(true), 0);
    Call();
    EXPECT_THAT(modem->commands, IsSupersetOf({"M2", "L3"}));
    EXPECT_NE(phone->Transfer("2"), 0);
}

TEST_F(OnModem, ReportsWhyDiallingFailed) {
    Plug(mmData, {.noisy = true});
    phone->WaitForDialTone = true;
    // Only the third state depends on the modem's answer. The last entry is no result code, so the
    // phone has to give up by itself within the 80 seconds run below.
    for (const auto& [result, state] : {std::pair{"BUSY", csBusy},
                                        {"NO DIALTONE", csNoDialTone},
                                        {"NO CARRIER", csRemotePartyDisconnected},
                                        {"...", csRemotePartyDisconnected}}) {
        SCOPED_TRACE(result);
        phone->states.clear();
        modem->dialResult = result;
        // Brackets, blank, hyphen and the letter S are dropped, while the comma and # stay, which
        // leaves 0123,# to dial.
        ASSERT_EQ(phone->DialNumber("(0) 12-3,#S", 0), 0);
        Application.RunFor(80s);
        EXPECT_THAT(phone->states, ElementsAre(csDialing, csProceeding, state,
                                               csWaitingDisconnection, csDisconnected));
        EXPECT_FALSE(modem->offHook);
    }
    EXPECT_THAT(modem->commands, IsSupersetOf({"X4", "DT0123,#"}));
}

TEST_F(OnModem, OffersACallWithItsCallerUntilTheRingsStop) {
    // Blanks around the equals sign are optional, and so is the order of the lines. A number of P
    // is reported as BLO and one of O as OOA, while a name of O comes out empty.
    const struct {
        std::vector<std::string> lines;
        std::string identity;
    } cases[] = {
        {{"DATE = 0321", "NMBR = 5551234", "NAME = Ann Lee"}, "5551234/Ann Lee"},
        {{"NAME=O", "NMBR=77"}, "77/"},
        {{"NMBR=P", "NAME=O"}, "BLO/"},
        {{"NMBR= O"}, "OOA/"},
    };
    Plug(mmData, {.callerIDCommand = "#CID=1", .noisy = true});
    std::string identity;
    phone->OnCallerID = [&](TObject*, int, const WideString& number, const WideString& name, int) {
        identity = (number + "/" + name).ToAnsi();
    };
    for (const auto& each : cases) {
        phone->states.clear();
        // The rings are 6 seconds apart and must count as one call; the 9 seconds of silence after
        // the second must end the offer.
        modem->Ring();
        Application.RunFor(3s);
        modem->AnnounceCaller(each.lines);
        Application.RunFor(3s);
        modem->Ring();
        Application.RunFor(9s);
        EXPECT_EQ(identity, each.identity);
        EXPECT_THAT(phone->states, ElementsAre(csOffering, csRing, csRing, csOfferedCallDropped));
    }
}

TEST_F(OnModem, ACallThatWasTurnedDownIsNotOfferedAgain) {
    Plug(mmData);
    modem->Ring();
    Settle();
    ASSERT_EQ(phone->Hangup(), 0);
    // This ring still belongs to the call that was turned down, so it adds no state. Only after 10
    // seconds without a ring does the next one count as a new call.
    modem->Ring();
    Application.RunFor(10s);
    EXPECT_THAT(phone->states,
                ElementsAre(csOffering, csRing, csWaitingDisconnection, csDisconnected));
    modem->Ring();
    Settle();
    EXPECT_EQ(phone->states.back(), csRing);
}

TEST_F(OnModem, DataCallCarriesEverythingUntilTheCarrierIsLost) {
    Plug(mmData);
    modem->Ring();
    Settle();
    ASSERT_EQ(phone->Answer(0), 0);
    Settle();
    // It comes before the port is open, and is more than the driver holds.
    const std::string in = "\r\nNO CARRIER\r\n" + std::string(AsText(RandomBytes(50'000)));
    // The data opens with the very words that report a lost carrier. More data follows them at
    // once, so they must reach the port like the rest.
    modem->SendData(AsBytes(in));
    Settle();

    WatchedPort port;
    port.LinkedTo = &*phone;
    port.slowness = 10ms;
    ASSERT_EQ(port.Open(3), 0);
    Settle();
    const Bytes out = RandomBytes(50'000, 2);
    EXPECT_EQ(port.SendData(out.data(), static_cast<int>(out.size())), 0);
    Settle();
    // Comparing inside EXPECT_TRUE keeps 50,000 random bytes out of the message if this fails.
    EXPECT_TRUE(modem->sentData == out);
    EXPECT_TRUE(port.received == in);

    modem->LoseCarrier();
    Settle();
    // The 3 given to Open comes back with psOpened. Losing the carrier closes the port first and
    // then reports error 500.
    EXPECT_THAT(port.states, ElementsAre(Pair(psOpened, 3), Pair(psClosed, 0), Pair(psError, 500)));
    EXPECT_THAT(phone->states,
                ElementsAre(csOffering, csRing, csConnected, csRemotePartyDisconnected,
                            csWaitingDisconnection, csDisconnected));
    // The line must be free for another call without being reactivated.
    Call();
}

TEST_F(OnModem, DataForALostCarrierNeitherHidesTheLossNorPassesForCommands) {
    for (const bool flushed : {false, true}) {
        Plug(mmData);
        Call();
        WatchedPort port;
        // In the first round 10 bytes precede the loss and the port monitors its input; in the
        // second, 21,000 bytes lie before it with monitoring off, until FlushBuffers is called
        // with true.
        port.MonitorReceiveData = !flushed;
        OpenOnCall(port);

        modem->SendData(Bytes(flushed ? 21'000 : 10, 'x'));
        modem->LoseCarrier();
        EXPECT_EQ(port.SendString("a CAT+VIEW\r"), 0);  // too early to know; it draws an ERROR
        Application.RunFor(100ms);
        EXPECT_EQ(port.FlushBuffers(flushed, false), 0);
        Application.RunFor(100ms);
        // By now 200 ms have passed since the loss. The call still returns 0, but the text must
        // not reach the modem, which is back in command mode and would dial 900.
        EXPECT_EQ(port.SendString("ATD900\r"), 0);
        Settle();
        EXPECT_THAT(phone->states,
                    ElementsAre(csRemotePartyDisconnected, csWaitingDisconnection, csDisconnected));
        EXPECT_THAT(modem->commands, testing::Not(testing::Contains("D900")));
        // Plug replaces the modem before the phone, so the old phone has to go first or it would
        // outlive its modem.
        phone.reset();
    }
}

TEST_F(OnModem, DataThatOnlyLooksLikeALostCarrierDelaysNothingForLong) {
    Plug(mmData);
    Call();
    WatchedPort port;
    OpenOnCall(port);
    modem->SendData(AsBytes("\r\nNO CARRIER\r\n"));
    Application.RunFor(100ms);
    EXPECT_EQ(port.SendString("go on"), 0);
    // This begins like the reply OK but goes on differently, which proves that the words before it
    // were data. The text held back since then must leave within 10 ms.
    modem->SendData(AsBytes("\r\nOKAY"));
    Application.RunFor(10ms);
    EXPECT_EQ(AsText(modem->sentData), "go on");
    Settle();
    EXPECT_TRUE(phone->IsConnected);
}

TEST_F(OnModem, HangingUpSendsWhatWasQueuedAndNothingElse) {
    for (const bool byDestruction : {false, true}) {
        Plug(mmData);
        Call();
        WatchedPort port;
        OpenOnCall(port);
        EXPECT_EQ(port.SendString("goodbye"), 0);
        if (!byDestruction) {
            EXPECT_EQ(phone->Hangup(), 0);
            Settle();
            EXPECT_THAT(phone->states, ElementsAre(csWaitingDisconnection, csDisconnected));
        }
        // In the second round no time has passed since SendString, so the destructor itself has to
        // send the queued text and hang up.
        phone.reset();
        EXPECT_FALSE(modem->offHook);
        EXPECT_EQ(AsText(modem->sentData), "goodbye");
    }
}

TEST_F(OnModem, WaitsForAModemThatIsSlowToHangUp) {
    Plug(mmData, {.hangUpTime = 12s});
    Call();
    // Clearing here means that the commands found below were sent after the hang-up began, so the
    // modem was set up anew once it was done.
    modem->commands.clear();
    EXPECT_EQ(phone->Hangup(), 0);
    Application.RunUntil([&] { return phone->NumberOfActiveCalls == 0; }, 1min);
    EXPECT_FALSE(modem->offHook);
    EXPECT_THAT(modem->commands, IsSupersetOf({"+FCLASS=0", "S0=0"}));
}

TEST_F(OnModem, TakesTheModemBackInWhateverStateItWasLeft) {
    Plug(mmFax);
    // The first text turns echo on and dials, the second starts a voice recording. Plug is not
    // repeated, so the second round also needs the modem to have recovered from the first.
    for (const char* commands :
         {"ATE1\rATD1\r", "AT+FCLASS=8\rAT+VSM=1,8000\rAT+VLS=1\rAT+VRX\r"}) {
        modem->commands.clear();
        Call();
        // In fax mode the phone connects without a command to the modem; dialling is left to
        // whoever uses the port.
        EXPECT_THAT(modem->commands, IsEmpty());
        WatchedPort port;
        OpenOnCall(port);
        EXPECT_EQ(port.SendString(commands), 0);
        Settle();
        EXPECT_THAT(port.received, HasSubstr("CONNECT"));

        EXPECT_EQ(phone->Hangup(), 0);
        Application.RunFor(10s);
        EXPECT_THAT(phone->states, ElementsAre(csWaitingDisconnection, csDisconnected));
        EXPECT_FALSE(modem->offHook);
    }
}

TEST_F(OnModem, AModemThatIsOffOrUnpluggedIsNoLine) {
    Plug(mmData);
    UseComPort(1, modem->Path());
    // This port is not linked to the phone, which already holds the same device, so opening it
    // gives 503.
    EXPECT_EQ(QXSerialPort().Open(0), 503);
    ASSERT_EQ(phone->LineActive(0, false), 0);
    modem->switchedOff = true;
    EXPECT_NE(phone->LineActive(0, true), 0);
    modem->switchedOff = false;
    ASSERT_EQ(phone->LineActive(0, true), 0);

    Call();
    WatchedPort port;
    OpenOnCall(port);
    modem->Unplug();
    Settle();
    EXPECT_FALSE(phone->IsActive);
    EXPECT_FALSE(port.IsOpened);
    EXPECT_NE(phone->LineActive(0, true), 0);
}

TEST_F(OnModem, AModemThatIsSwitchedOnLateShowsAllItCanDo) {
    AtModem late;
    // The modem is off while UseModems lists it, so its voice ability can only be learned when the
    // line is activated.
    late.switchedOff = true;
    UseModems({late.Path()});
    QXPhone voicePhone;
    voicePhone.MediaMode = mmVoice;
    EXPECT_NE(voicePhone.LineActive(0, true), 0);
    late.switchedOff = false;
    EXPECT_EQ(voicePhone.LineActive(0, true), 0);
}

TEST(Iaxmodem, RingsWithCallerIDAndConnectsInPassThrough) {
    const IaxModems modems;
    if (!modems.Running()) GTEST_SKIP() << IaxModems::WhyNot();
    UseModems({modems.Path(0), modems.Path(1)});
    std::array<WatchedPort, 2> ports;
    std::array<QXPhone, 2> phones;
    std::string caller;
    for (const int i : {0, 1}) {
        ports[i].LinkedTo = &phones[i];
        phones[i].MediaMode = mmFax;
        // The handlers run after the loop has moved on, so i is captured by value. Each phone
        // opens its port when it waits for a fax command, and the opened port then sends the
        // commands that dial or answer.
        phones[i].OnCallState = [&, i](TObject*, TCallState state, int, int, int) {
            if (state == csRing) {
                EXPECT_EQ(phones[i].Answer(0), 0);
            } else if (state == csWaitingForFaxCommand) {
                EXPECT_EQ(ports[i].Open(0), 0);
            }
        };
        ports[i].OnPortState = [&, i](TObject*, TPortState state, int) {
            if (state != psOpened) return;
            EXPECT_EQ(ports[i].SendString(i == 0 ? "AT+FCLASS=1\rATX3D9\r" : "AT+FCLASS=1\rATA\r"),
                      0);
        };
        ASSERT_EQ(phones[i].LineActive(i, true), 0);
    }
    phones[1].OnCallerID = [&](TObject*, int, const WideString& number, const WideString& name,
                               int) { caller = (number + name).ToAnsi(); };

    ASSERT_EQ(phones[0].DialNumber("9", 0), 0);
    ASSERT_TRUE(Application.RunUntil(
        [&] { return ports[1].received.find("CONNECT") != std::string::npos; }, 40s))
        << ports[0].received << ports[1].received;
    EXPECT_EQ(caller, IaxModems::Number(0) + IaxModems::Name(0));

    for (QXPhone& phone : phones) {
        EXPECT_EQ(phone.Hangup(), 0);
        EXPECT_TRUE(Application.RunUntil([&] { return phone.NumberOfActiveCalls == 0; }, 20s));
        EXPECT_TRUE(phone.IsActive);
    }
}

}  // namespace
}  // namespace marvix::test
