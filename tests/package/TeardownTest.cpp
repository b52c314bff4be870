// Components that share a call are destroyed in every order, in the middle of their work. The far
// end must find out, and the line must be fit for the next round.

#include <marvix/fax/UnitQXFax.h>
#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/speech/UnitQXSpeak.h>
#include <marvix/voice/UnitQXVoice.h>

#include <tests/fax/Sheets.h>
#include <tests/support/Parties.h>

#include <numeric>

namespace marvix::test {
namespace {

class Teardown : public Parties {
protected:
    template <class Component, class... Arguments>
    Component& Doomed(Arguments... arguments) {
        auto* component = new Component(arguments...);
        doomed.emplace_back(component);
        return *component;
    }

    /// `start` makes the doomed components, and sets them to work on a call with Bob.
    void InEveryOrder(std::size_t count, std::initializer_list<Duration> moments,
                      const std::function<void()>& start) {
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        do {
            for (const Duration moment : moments) {
                for (const Duration pause : {0ms, 300ms}) {
                    SCOPED_TRACE(testing::PrintToString(order) + std::to_string(moment.count()));
                    ASSERT_NO_FATAL_FAILURE(start());
                    Application.RunFor(moment);
                    ASSERT_TRUE(bob.IsConnected) << "it is over too soon";
                    Destroy(order, pause);
                    ASSERT_TRUE(
                        Application.RunUntil([&] { return bob.NumberOfActiveCalls == 0; }, 120s));
                    Application.RunFor(30s);  // for his time-outs
                }
            }
        } while (std::ranges::next_permutation(order).found);
    }

private:
    void Destroy(const std::vector<std::size_t>& order, Duration pause) {
        for (const std::size_t index : order) {
            doomed.at(index).reset();
            if (pause > 0ms) Application.RunFor(pause);
        }
        doomed.clear();
    }

    std::vector<std::unique_ptr<TComponent>> doomed;
};

TEST_F(Teardown, OfAVoiceCall) {
    InEveryOrder(3, {10ms, 700ms}, [&] {
        auto& phone = Doomed<Party>(4);
        Connect(phone, bob);
        ASSERT_EQ(Doomed<QXVoice>().Rec(phone.RecID(), folder / "heard.wav"), 0);
        ASSERT_EQ(Doomed<QXSpeak>().Speak(phone.PlayID(), "One, two, three"), 0);
    });
}

TEST_F(Teardown, OfAFileTransferEitherWay) {
    const std::string payload = folder.Write("out/payload", RandomBytes(50'000));
    const auto goOnLine = [&](QXPhone& phone, QXSerialPort& port, QXFile& file, bool sends) {
        port.Close();
        port.LinkedTo = &phone;
        port.MaxReceiveSize = port.MaxSendSize = 4096;
        ASSERT_EQ(port.Open(0), 0);
        ASSERT_TRUE(Application.RunUntil([&] { return port.IsOpened.Get(); }, 1s));
        file.Transfer.LinkedTo = &port;
        file.Transfer.ReceiveFolder = folder.Path();
        ASSERT_EQ(sends ? file.TransferSend(payload) : file.TransferListenMode(true), 0);
    };
    for (const bool bobSends : {false, true}) {
        QXSerialPort bobsPort;
        QXFile bobsFile;
        InEveryOrder(3, {30ms, 2s}, [&] {
            auto& phone = Doomed<Party>(4);
            auto& port = Doomed<QXSerialPort>();
            Connect(phone, bob, TMediaMode::mmData);
            goOnLine(phone, port, Doomed<QXFile>(), !bobSends);
            goOnLine(bob, bobsPort, bobsFile, bobSends);
        });
    }
}

TEST_F(Teardown, OfAFaxEitherWay) {
    const std::string pages = WriteSheets(folder / "pages.tif", {MakeSheet(1, true, 400)});
    const auto begin = [&](Party& phone, QXFax& fax, bool sends) {
        fax.LinkedTo = &phone;
        fax.OnFaxState = [](auto&&...) {};  // only then is the call hung up afterwards
        if (!sends) {
            ASSERT_TRUE(phone.Await(TCallState::csWaitingForFaxCommand));
        }
        ASSERT_EQ(sends ? fax.FaxSend(pages, 1, -1) : fax.FaxReceive(folder / "received.tif"), 0);
    };
    QXFax bobsFax;
    InEveryOrder(2, {10ms, 6s, 13s}, [&] {
        auto& phone = Doomed<Party>(4);
        Connect(phone, bob, TMediaMode::mmFax);
        begin(phone, Doomed<QXFax>(), true);
        begin(bob, bobsFax, false);
    });
    InEveryOrder(2, {10ms, 6s, 13s}, [&] {
        auto& phone = Doomed<Party>(4);
        Connect(bob, phone, TMediaMode::mmFax);
        begin(bob, bobsFax, true);
        begin(phone, Doomed<QXFax>(), false);
    });
}

}  // namespace
}  // namespace marvix::test
