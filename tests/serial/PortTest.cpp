#include <tests/serial/Ports.h>

namespace marvix::test {
namespace {

using namespace std::string_literals;

TEST_F(OnPty, OpensForOneUserAtATime) {
    EXPECT_EQ(port.SendString(""), 508);
    ASSERT_EQ(port.Open(7), 0);
    EXPECT_EQ(port.Open(8), 509);

    WatchedPort rival;
    // COM12 now names the same device as COM1, so the rival gets 503 until the first port closes.
    UseComPort(12, device.Path());
    rival.ManualSettings.Port = TPortNumber::pnCOM12;
    EXPECT_EQ(rival.Open(0), 503);
    EXPECT_STREQ(pcComName, R"(\\.\COM12)");
    port.Close();
    // The second Close does nothing: the states below hold a single psClosed.
    port.Close();
    EXPECT_EQ(rival.Open(0), 0);
    EXPECT_THAT(port.states, ElementsAre(Pair(psOpened, 7), Pair(psClosed, 0)));

    for (const std::string& path : {folder / "missing", folder.Write("plain", "text")}) {
        UseComPort(1, path);
        EXPECT_EQ(port.Open(0), 503) << path;
    }
}

TEST_F(OnPty, SizesAreCheckedAndFixedWhileOpen) {
    const MessageBoxes boxes;
    // Both values lie just outside the range of 1 to 8192, and each brings up one message box.
    port.MaxReceiveSize = 0;
    port.MaxSendSize = 8193;
    EXPECT_THAT(boxes.texts, testing::Each("Value must be between 1 and 8192."));
    EXPECT_EQ(boxes.texts.size(), 2U);
    port.MaxSendSize = 8192;
    ASSERT_EQ(port.Open(0), 0);
    port.MaxReceiveSize = 16;
    EXPECT_THAT(port.states.back(), Pair(psError, 510));
    // Neither the 0 nor the 16 was taken over; the size is still the one it had at the start.
    EXPECT_EQ(port.MaxReceiveSize, 1024);
    EXPECT_EQ(port.OutFreeSpace(), 8192);
}

TEST_F(OnPty, CarriesEveryByteBothWaysPastSlowReaders) {
    const Bytes out = RandomBytes(200'000, 1);
    const Bytes in = RandomBytes(200'000, 2);
    Alarm turn([&] {  // the device reads one block now and then
        device.OnReceive([&](ByteView block) {
            heard += AsText(block);
            // The handler removes itself after one block, and the alarm puts it back 100 ms later,
            // so the port's output has to queue up in between.
            device.OnReceive({});
            turn.After(100ms);
        });
    });
    turn.After(1s);
    port.slowness = 20ms;
    ASSERT_EQ(port.Open(0), 0);

    device.Send(in);
    // Each turn handles a message between two offers, which gives the port a chance to drain its
    // queue and make room again.
    for (ByteView rest = out; !rest.empty(); Application.HandleMessage()) {
        const TimePoint before = Clock::now();
        rest = port.Offer(rest);
        ASSERT_EQ(Clock::now(), before) << "what fits the queue is sent without waiting";
    }
    Application.RunFor(10s);
    EXPECT_TRUE(heard == AsText(out));
    EXPECT_TRUE(port.received == AsText(in));
}

TEST_F(OnPty, DeliversAReplyWholeAndWithoutWaitingForTheTick) {
    std::string typed;
    // Plays the part of an edit control by collecting the text that the port inserts with
    // EM_REPLACESEL.
    const UniqueWindow edit([&](TMessage& message) {
        if (message.Msg == EM_REPLACESEL) typed += reinterpret_cast<const char*>(message.LParam);
    });
    // Replaces the recording handler of WatchedPort, so here the data shows up in typed and not in
    // received.
    port.OnReceiveData = [&](TObject*, void*, int, HWND& display) { display = edit; };
    port.BufferIn.Enabled = true;
    ASSERT_EQ(port.Open(0), 0);

    // The different pauses make the reply begin at different moments relative to the port's tick.
    for (const Duration idle : {1ms, 410ms, 77ms}) {
        typed.clear();
        Application.RunFor(idle);
        device.Send("O");
        Application.RunFor(3ms);
        // The first byte is held back for now, so that a reply sent in two pieces comes out as
        // one.
        EXPECT_EQ(typed, "");
        device.Send("K\0!"s);
        Application.RunFor(6ms);
        // The inserted text ends at the null byte, so the exclamation mark is not shown.
        EXPECT_EQ(typed, "OK");
    }
    // Three rounds of four bytes, as the buffer also keeps the null and what follows it.
    EXPECT_EQ(port.BufferIn.Used, 12);
}

TEST_F(OnPty, UnmonitoredDataWaitsForAForcedPollOrAFlush) {
    ASSERT_EQ(port.Open(0), 0);
    Application.RunFor(10ms);
    port.MonitorReceiveData = false;
    Application.RunFor(1s);
    device.Send("first");
    Application.RunFor(1s);
    EXPECT_EQ(port.received, "");
    // The poll message fetches waiting data even though monitoring is off.
    SendMessage(port.WindowHandle, WM_QXPORT_POLL, 0, 0);
    EXPECT_EQ(port.received, "first");

    const TimePoint before = Clock::now();
    SendMessage(port.WindowHandle, WM_QXPORT_POLL, 0, 0);
    // A poll that finds nothing returns without letting time pass.
    EXPECT_EQ(Clock::now(), before);

    device.Send("stale");
    Application.RunFor(1s);
    // Flushes the input only. "stale" is gone before monitoring resumes, so "first" is followed
    // directly by " second".
    EXPECT_EQ(port.FlushBuffers(true, false), 0);
    device.Send(" second");
    port.MonitorReceiveData = true;
    Application.RunFor(10ms);
    EXPECT_EQ(port.received, "first second");
}

TEST_F(OnPty, DataWaitsForAReceiver) {
    ASSERT_EQ(port.Open(0), 0);
    Application.RunFor(10ms);
    // Without a handler the bytes are neither delivered nor lost; they arrive once it is put back.
    const TReceiveDataEvent receiver = std::exchange(port.OnReceiveData, nullptr);
    device.Send("patience");
    Application.RunFor(2s);
    port.OnReceiveData = receiver;
    Application.RunFor(50ms);
    EXPECT_EQ(port.received, "patience");
}

TEST_F(OnPty, TimeOutRepeatsUntilPostponedOrDisabled) {
    const TimePoint start = Clock::now();
    std::vector<Duration> times;
    port.TimerInterval = 500;
    port.TimerEnabled = true;
    port.OnTimer = [&](TObject*) { times.push_back(Clock::now() - start); };
    Application.RunFor(1200ms);
    // Restarting at 1200 ms begins a new interval, so the third event comes at 1700 ms and not at
    // 1500.
    port.TimerRestart();
    Application.RunFor(600ms);
    port.TimerEnabled = false;
    Application.RunFor(5s);
    EXPECT_THAT(times, ElementsAre(500ms, 1000ms, 1700ms));
}

// Passes everything on to the device, and notes when it last took bytes from the port.
struct WatchedLine : ByteChannel {
    explicit WatchedLine(std::shared_ptr<ByteChannel> device) : device(std::move(device)) {
        // The callback holds a bare pointer to this object, so the device must not raise activity
        // after the wrapper is gone.
        this->device->OnActivity = [this] { Raise(OnActivity); };
    }

    std::size_t Read(std::span<Byte> buffer) override { return device->Read(buffer); }
    std::size_t Write(ByteView bytes) override {
        const std::size_t count = device->Write(bytes);
        // A write that takes nothing is not progress and must not move the time.
        if (count > 0) lastTaken = Clock::now();
        return count;
    }
    std::size_t Unsent() override { return device->Unsent(); }
    bool Purge(bool input, bool output) override { return device->Purge(input, output); }
    [[nodiscard]] bool Failed() const override { return device->Failed(); }
    bool Configure(const DCB& state) override { return device->Configure(state); }
    DWORD TakeLineErrors() override { return device->TakeLineErrors(); }

    std::shared_ptr<ByteChannel> device;
    TimePoint lastTaken;
};

TEST_F(OnPty, GivesUpOnAFarEndThatStopsReading) {
    std::shared_ptr<WatchedLine> line;
    // Setting a driver returns the one before it. The empty driver stays only until the wrapping
    // one is installed below.
    const ComPortDriver tty = SetComPortDriver({});
    // Puts the driver back even when an assertion leaves the test early.
    const Finally restore([&] { SetComPortDriver(tty); });
    SetComPortDriver([&](int number) -> std::shared_ptr<ByteChannel> {
        line.reset();  // or it holds the device that it watched
        std::shared_ptr<ByteChannel> device = tty(number);
        if (!device) return nullptr;
        line = std::make_shared<WatchedLine>(std::move(device));
        return line;
    });
    ASSERT_EQ(port.Open(0), 0);
    EXPECT_EQ(port.SendData("x", -1), -10);
    const TimePoint start = Clock::now();
    // Nobody reads from the device yet, so the send can only fill the queues and then wait in
    // vain.
    EXPECT_EQ(port.SendString(std::string(1'000'000, 'x')), 506);
    // The kernel frees room in the pty when it gets round to it, and each time that is progress.
    EXPECT_EQ(Clock::now() - line->lastTaken, 10s);
    EXPECT_LE(Clock::now() - start, 110s);

    // From here on the device is read, which lets the bytes that were accepted earlier drain.
    Listen();
    EXPECT_EQ(port.SendUNICODEString("AT"), 0);
    // Closing straight after the send must not lose the text that was just queued.
    port.Close();
    Application.RunFor(10ms);
    EXPECT_THAT(heard, testing::EndsWith("xA\0T\0"s));
    // The part of the million bytes that did not get through is dropped, not sent later.
    EXPECT_LT(heard.size(), 500'000U);
    EXPECT_EQ(port.Open(0), 0);
}

TEST_F(OnPty, UnpluggedDeviceClosesThePort) {
    ASSERT_EQ(port.Open(0), 0);
    Application.RunFor(100ms);
    device.Unplug();
    Application.RunFor(100ms);
    // The port closes first and then reports the reason.
    EXPECT_THAT(port.states, ElementsAre(Pair(psOpened, 0), Pair(psClosed, 0), Pair(psError, 507)));

    Pty another;
    EXPECT_NE(another.Path(), device.Path()) << "a name that is reused leads to another's device";
    UseComPort(1, another.Path());
    ASSERT_EQ(port.Open(0), 0);
    another.Unplug();
    // The loop has not run since the unplugging, so it is the send itself that finds the device
    // gone and closes the port.
    EXPECT_EQ(port.SendString("AT"), -1);
    EXPECT_FALSE(port.IsOpened);
}

TEST_F(OnPty, HandlersMayDoTheirWorst) {
    // A port of its own, because the third call of its handler destroys it.
    auto doomed = std::make_unique<QXSerialPort>();
    int calls = 0;
    doomed->OnReceiveData = [&](TObject*, void* data, int, HWND&) {
        // The exception does not reach the loop's caller. It comes back as psError with -1, and
        // that handler opens the port again.
        if (++calls == 1) throw Exception("No");
        doomed->Close();
        // The size can only be changed while the port is closed. The check after it shows that the
        // data passed to the handler outlives both the Close and the new size.
        doomed->MaxReceiveSize = 1000 + calls;
        EXPECT_STREQ(static_cast<const char*>(data), "data");
        EXPECT_EQ(doomed->Open(0), 0);
        if (calls == 3) doomed.reset();
    };
    doomed->OnPortState = [&](TObject*, TPortState state, int code) {
        if (state != psError) return;
        EXPECT_EQ(code, -1);
        EXPECT_EQ(doomed->Open(0), 0);
    };
    ASSERT_EQ(doomed->Open(0), 0);
    for (int i = 0; i < 3; ++i) {
        device.Send("data");
        Application.RunFor(100ms);
    }
    EXPECT_EQ(doomed, nullptr);
    // The device is free again, so destroying the port inside its own handler has released it.
    EXPECT_EQ(port.Open(0), 0);
}

// A pty has no line errors.
struct NoisyLine : ByteChannel {
    std::size_t Read(std::span<Byte>) override { return 0; }
    std::size_t Write(ByteView bytes) override { return bytes.size(); }
    // A refused purge is what makes FlushBuffers return 502 in the test below.
    bool Purge(bool, bool) override { return false; }
    // Reading the errors clears them, so each one is reported once.
    DWORD TakeLineErrors() override { return std::exchange(errors, 0); }

    void Suffer(DWORD error) {
        // The error must be in place before the activity is raised, since that is what makes the
        // port look for it.
        errors = error;
        Raise(OnActivity);
        Application.RunFor(10ms);
    }

    DWORD errors = 0;
};

TEST_F(OnPty, LineErrorsAreFatalOnlyAfterTheStartAndBreaksNever) {
    const auto line = std::make_shared<NoisyLine>();
    // The capture is evaluated at once, so this installs the line and keeps the previous driver
    // for later.
    const Finally restore(
        [driver = SetComPortDriver([&](int) { return line; })] { SetComPortDriver(driver); });
    ASSERT_EQ(port.Open(0), 0);
    EXPECT_EQ(port.FlushBuffers(true, true), 502);
    // Framing errors right after the opening are forgiven.
    line->Suffer(CE_FRAME);
    line->Suffer(CE_FRAME);
    Application.RunFor(1s);
    // A framing error that comes together with a break does not close the port.
    line->Suffer(CE_BREAK | CE_FRAME);
    Application.RunFor(1s);
    EXPECT_TRUE(port.IsOpened);
    // More than two seconds after the opening a parity error is fatal: the port closes and reports
    // 505.
    line->Suffer(CE_RXPARITY);
    EXPECT_THAT(port.states, ElementsAre(Pair(psOpened, 0), Pair(psClosed, 0), Pair(psError, 505)));
}

}  // namespace
}  // namespace marvix::test
