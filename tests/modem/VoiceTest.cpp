/*
 * Sends speech through the emulated modem in both directions and checks that the samples arrive
 * unchanged, along with keys and tones heard on the way. WaveOf turns raw samples of a given
 * coding into a 16-bit file to play, and Recorded turns a recorded file back, so both ends compare
 * in the modem's own coding. Sound errors gather in one list through OnSoundState. The last test
 * runs the answering machine example as a process of its own.
 */
#include <marvix/voice/UnitQXVoice.h>

#include <tests/modem/Modems.h>
#include <tests/support/Process.h>

namespace marvix::test {
namespace {

// sox is the judge of what a coding means.
class VoiceModem : public OnModem {
protected:
    VoiceModem() {
        voice.OnSoundState = [this](TObject*, TSoundState state, int, int error) {
            if (state == TSoundState::ssError) errors.push_back(error);
        };
    }

    std::string WaveOf(const Bytes& samples, const std::string& type = "u8") {
        OutputOf({"sox", "-t", type, "-r", "8000", "-c", "1", folder.Write("samples", samples),
                  "-e", "signed", "-b", "16", folder / "greeting.wav"});
        return folder / "greeting.wav";
    }

    // Without -D sox would add dither on the way down to 8 bits, and the codes would no longer
    // match.
    std::string Recorded(const std::string& type = "u8") {
        return OutputOf({"sox", "-D", message, "-t", type, "-"});
    }

    /// Without the one code, minus zero, that does not come back from PCM as it went.
    static Bytes Speech(std::size_t samples, unsigned seed) {
        Bytes speech = RandomBytes(samples, seed);
        // In mu-law both 0x7F and 0xFF decode to zero, and encoding zero gives only 0xFF back.
        std::ranges::replace(speech, Byte{0x7F}, Byte{0x10});
        return speech;
    }

    // At 8000 samples a second the greeting lasts 1.5 seconds and the reply 1 second; the waits in
    // the tests rely on this.
    const Bytes greeting = Speech(12'000, 1);
    const Bytes reply = Speech(8'000, 2);
    const std::string message = folder / "message.wav";
    std::vector<int> errors;
    QXVoice voice;
};

TEST_F(VoiceModem, PlaysAndRecordsInTheFormatOfEachMaker) {
    // Eight bits win over sixteen, and mu-law over 8-bit linear. In the last entry mu-law is
    // offered at 11025 only, so A-law is taken, whose range of 7200 to 11025 includes 8000.
    const std::pair<std::vector<std::string>, std::string> makers[] = {
        {{R"(0,"SIGNED PCM",8,0,8000,0,0)", R"(1,"UNSIGNED PCM",16,0,8000,0,0)"}, "s8"},
        {{R"(128,"8-BIT LINEAR",(7200,8000,11025))", R"(129,"16-BIT LINEAR",(8000))"}, "u8"},
        {{R"(1,"UNSIGNED PCM",8,0,8000,0,0)", R"(131,"ULAW",8,0,8000,0,0)"}, "ul"},
        {{R"(4,"G.711U",8,0,(11025),(0),(0))", R"(5,"G.711A",8,0,(7200-11025),(0),(0))"}, "al"},
    };
    for (const auto& [formats, type] : makers) {
        SCOPED_TRACE(type);
        Plug(mmVoice, {.voiceFormats = formats});
        Call();
        ASSERT_EQ(voice.Play(phone->WavePlayID, WaveOf(greeting, type), 0, -1), 0);
        Application.RunFor(1400ms);
        EXPECT_EQ(voice.PlayingState, TPlayingState::psPlaying);
        Settle();
        EXPECT_TRUE(modem->played == greeting);

        modem->toRecord = reply;
        ASSERT_EQ(voice.Rec(phone->WaveRecID, message), 0);
        Settle();
        voice.RecStop();
        // Recording goes on for 5 seconds but the reply fills only the first, so just the
        // beginning is compared.
        EXPECT_TRUE(Recorded(type).starts_with(AsText(reply)));
        phone.reset();
        EXPECT_FALSE(modem->offHook);
    }
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(VoiceModem, DoesBothAtOnceAndSendsDigitsInBetween) {
    Plug(mmVoice);
    Call();
    modem->toRecord = reply;
    ASSERT_EQ(voice.Rec(phone->WaveRecID, message), 0);
    ASSERT_EQ(voice.Play(phone->WavePlayID, WaveOf(greeting), 0, -1), 0);
    Application.RunFor(500ms);
    // The comma is not sent as a digit. The greeting must still arrive whole although the digits
    // interrupt it.
    EXPECT_EQ(phone->GenerateDTMFDigits("1,#"), 0);
    Settle();
    voice.RecStop();
    EXPECT_EQ(modem->digits, "1#");
    EXPECT_TRUE(modem->played == greeting);
    EXPECT_TRUE(Recorded().starts_with(AsText(reply)));
}

TEST_F(VoiceModem, WithoutDuplexTheSecondStreamIsRefused) {
    Plug(mmVoice, {.duplex = false});
    Call();
    ASSERT_EQ(voice.Play(phone->WavePlayID, WaveOf(greeting), 0, -1), 0);
    Application.RunFor(300ms);
    // The first attempt is accepted and fails later through OnSoundState with error 10. The
    // second, still within the greeting, is refused by the call itself.
    ASSERT_EQ(voice.Rec(phone->WaveRecID, message), 0);
    Application.RunFor(700ms);
    EXPECT_THAT(errors, ElementsAre(10));
    EXPECT_EQ(voice.Rec(phone->WaveRecID, message), 10);
    Settle();
    EXPECT_TRUE(modem->played == greeting);
}

TEST_F(VoiceModem, HearsKeysAndTonesInEveryState) {
    Plug(mmVoice, {.noisy = true});
    std::string heard;
    phone->OnDigitDetected = [&](TObject*, char digit, int) { heard += digit; };
    phone->OnFaxToneDetected = [&](TObject*, int) { heard += "fax"; };
    for (const char* goodbye : {"b", "d"}) {
        heard.clear();
        Call();
        // Keys between / and ~ are one key held down, so /222~ counts as a single 2 and the whole
        // text as 1122. These come before listening starts, the next ones during it.
        modem->SendEvents("11/222~/2~");
        ASSERT_EQ(voice.ListenStart(phone->WaveRecID), 0);
        Application.RunFor(200ms);
        modem->SendEvents("*sc");
        Application.RunFor(200ms);
        modem->SendEvents(goodbye);
        Settle();
        voice.ListenStop();
        EXPECT_EQ(heard, "1122*fax");
        EXPECT_THAT(phone->states,
                    ElementsAre(csRemotePartyDisconnected, csWaitingDisconnection, csDisconnected));
        EXPECT_FALSE(modem->offHook);
    }
}

TEST_F(VoiceModem, LendsTheModemOutInTheMiddleOfARecording) {
    Plug(mmVoice);
    ASSERT_EQ(phone->PickUp(0), 0);
    Settle();
    // After PickUp nothing was dialled, so this event must not end the call, though it does in the
    // test above.
    modem->SendEvents("d");
    ASSERT_EQ(voice.ListenStart(phone->WaveRecID), 0);
    Application.RunFor(1s);

    WatchedPort port;
    OpenOnCall(port);
    EXPECT_EQ(port.SendString("AT+FCLASS=1\r"), 0);
    Settle();
    // An exact match shows that no recorded sound leaks into what the port receives.
    EXPECT_EQ(port.received, "\r\nOK\r\n");

    ASSERT_EQ(phone->Passthrough(false), 0);
    Settle();
    // Nobody calls ListenStart again: the interrupted recording has to resume once the modem is
    // handed back.
    EXPECT_TRUE(modem->IsRecording());
    EXPECT_THAT(phone->states, ElementsAre(csConnected));
}

TEST(AnsweringMachine, TakesAMessage) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const ScratchFolder folder;
    OutputOf({"sox", "-n", "-r", "11025", "-b", "16", folder / "hello.wav", "synth", "0.5", "sine",
              "440"});
    AtModem modem;
    Process machine({Example("answering-machine"), folder / "hello.wav", folder / "message.wav"},
                    {.environment = {"MARVIX_MODEMS=" + modem.Path()}});
    const auto await = [&](const std::string& text) {
        // The example runs in real time, so this polls for up to 30 seconds and stops early if the
        // process ends.
        for (int i = 0; i < 3000 && machine.Output().find(text) == std::string::npos; ++i) {
            ASSERT_FALSE(machine.Wait(10ms)) << machine.Errors();
        }
    };

    await("Waiting");
    modem.toRecord = RandomBytes(4000);
    const std::string spoken(AsText(modem.toRecord));
    modem.Ring();
    modem.AnnounceCaller({"NMBR = 5551234", "NAME = Ann Lee"});
    modem.Ring();
    await("Recording");
    modem.SendEvents("7");

    ASSERT_EQ(machine.Wait(), 0) << machine.Errors();
    EXPECT_THAT(machine.Output(), HasSubstr("Call from 5551234 Ann Lee\n"));
    EXPECT_THAT(machine.Output(), HasSubstr("Key 7\n"));
    // Half a second of tone at 11025 Hz becomes 4000 samples at 8000 Hz, give or take a few from
    // resampling.
    EXPECT_NEAR(modem.played.size(), 4000, 10);
    EXPECT_TRUE(
        OutputOf({"sox", "-D", folder / "message.wav", "-t", "u8", "-"}).starts_with(spoken));
    EXPECT_FALSE(modem.offHook);
}

}  // namespace
}  // namespace marvix::test
