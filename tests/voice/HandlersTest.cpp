#include <tests/voice/Voice.h>

namespace marvix::test {
namespace {

using Handlers = VoiceOnCard;

TEST_F(Handlers, DoneMayStartTheNextPlayback) {
    const Bytes a = RandomBytes(20'000, 1), b = RandomBytes(500, 2);
    const std::string next = Wave("b.wav", b);
    int rounds = 0;
    voice.OnSoundState = [&](TObject*, TSoundState state, int, int) {
        if (state != ssPlayDone || ++rounds > 2) return;
        int total = 0;
        EXPECT_EQ(voice.PlayMultipleFiles(0, next + ">2", total), 0);
    };
    ASSERT_EQ(voice.Play(0, Wave("a.wav", a), 0, -1), 0);
    Application.RunFor(5s);
    EXPECT_EQ(card.played, Joined({a, b, b, b, b}));
}

TEST_F(Handlers, RecordingMayStartWhileTheLastOneStops) {
    const UniqueWindow window([&](TMessage&) { EXPECT_EQ(voice.Rec(0, folder / "b.wav"), 0); });
    ASSERT_EQ(voice.Rec(0, folder / "a.wav"), 0);
    Application.RunFor(500ms);
    PostMessage(window, WM_USER, 0, 0);
    voice.RecStop();
    Application.RunFor(1s);
    voice.RecStop();
    EXPECT_EQ(voice.reports,
              (Reports{{ssRecBegin}, {ssRecDone, 7199}, {ssRecBegin}, {ssRecDone, 14'399}}));
}

TEST_F(Handlers, DestructionIsSilentAndKeepsTheRecording) {
    const Bytes speech = card.microphone = RandomBytes(7200);
    {
        QXVoice busy;
        ASSERT_EQ(busy.Play(0, Wave("a.wav", RandomBytes(90'000)), 0, -1), 0);
        ASSERT_EQ(busy.Rec(0, folder / "b.wav"), 0);
        ASSERT_EQ(busy.ListenStart(0), 0);
        Application.RunFor(500ms);
        busy.OnSoundState = [](TObject*, TSoundState, int, int) { ADD_FAILURE(); };
    }
    EXPECT_FALSE(card.outputOpen || card.inputOpen);
    EXPECT_EQ(WaveSamples(ReadBytes(folder / "b.wav")), speech);
}

/// Goes through all that a voice can do, and lets `interference` strike in event number `moment`.
struct Session {
    using Step = std::function<void(Session&)>;

    Session(int moment, const Step& interference, const ScratchFolder& folder)
        : source(folder / "a.wav"), message(folder / "b.wav") {
        const auto strike = [=, this](auto...) {
            if (events++ == moment) interference(*this);
        };
        voice->OnSoundState = strike;
        voice->OnTimerPlay = voice->OnTimerRec = voice->OnVUMeter = strike;
        voice->OnSilenceDetected = strike;
        voice->TimerPlay.Enabled = voice->TimerRec.Enabled = true;
        voice->SilenceDetection.Enabled = voice->EnableVUMeter = true;
        voice->SilenceDetection.Seconds = 1;
    }

    void Play() { std::ignore = voice->Play(0, source, 0, -1); }
    void Rec() { std::ignore = voice->Rec(0, message); }
    void Listen() { std::ignore = voice->ListenStart(0); }
    void Pause() { std::ignore = voice->PlayPause() + (voice ? voice->RecPause() : 0); }
    void Continue() { std::ignore = voice->PlayContinue() + (voice ? voice->RecContinue() : 0); }
    void Wait() { Application.RunFor(1s); }
    void Stop() {
        for (const auto stop : {&QXVoice::PlayStop, &QXVoice::RecStop, &QXVoice::ListenStop}) {
            if (voice) std::invoke(stop, voice);
        }
    }

    void Run() {
        using S = Session;
        for (const auto step : {&S::Play, &S::Rec, &S::Wait, &S::Pause, &S::Continue, &S::Listen,
                                &S::Wait, &S::Play, &S::Play, &S::Stop, &S::Stop}) {
            if (voice) std::invoke(step, this);
        }
    }

    std::string source, message;
    std::unique_ptr<QXVoice> voice = std::make_unique<QXVoice>();
    int events = 0;
};

TEST_F(Handlers, MayDoAnythingInAnyEvent) {
    Wave("a.wav", RandomBytes(24'000));
    const Session::Step interferences[] = {
        &Session::Stop,
        &Session::Play,
        &Session::Pause,
        &Session::Wait,
        [](Session& session) { session.Stop(), session.Rec(); },
        [](Session& session) { session.voice.reset(); },
    };
    Session undisturbed(-1, {}, folder);
    undisturbed.Run();
    ASSERT_GT(undisturbed.events, 30);

    for (const auto& interference : interferences) {
        for (int moment = 0; moment < undisturbed.events; ++moment) {
            SCOPED_TRACE(testing::Message() << &interference - interferences << " at " << moment);
            Session session(moment, interference, folder);
            session.Run();
            ASSERT_FALSE(card.outputOpen || card.inputOpen);
            ASSERT_NO_THROW(WaveSamples(ReadBytes(session.message)));
        }
    }
}

}  // namespace
}  // namespace marvix::test
