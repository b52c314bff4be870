// Two light pages: on the virtual clock, then on three calls over iaxmodems, of a minute each.

#include <marvix/package/Devices.h>

#include <bench/Figures.h>
#include <tests/fax/Sheets.h>
#include <tests/fax/Station.h>
#include <tests/peers/IaxModems.h>
#include <tests/support/Require.h>

#include <iostream>

using namespace marvix;
using namespace marvix::test;

namespace {

constexpr int Rows = 1100;

Sheet LightPage(unsigned seed) {
    Sheet sheet = MakeSheet(seed, false, 300);
    sheet.rows.insert(sheet.rows.begin(), Rows - sheet.rows.size(), Bytes(Sheet::Width / 8));
    return sheet;
}

class Calls {
public:
    bench::Cost EfaxToEfax() {
        const IaxModems modems;
        Process receiver(Efax(modems, 1, {"-iS0=1", "-w", "-r", FFolder / "efax"}));
        return Time([&] {
            Process sender(Efax(modems, 0, {"-t", IaxModems::Number(1), FDocument}));
            Require(sender.Wait(5min) == 0 && receiver.Wait() == 0,
                    sender.Errors() + receiver.Errors());
        });
    }

    bench::Cost ToEfax() {
        const IaxModems modems;
        UseModems({modems.Path(0)});
        Station station(0);
        station.fax->FaxID = IaxModems::Number(0);
        Process receiver(Efax(modems, 1, {"-iS0=1", "-w", "-r", FFolder / "page"}));
        const bench::Cost cost = Time([&] {
            station.Send(IaxModems::Number(1), FDocument);
            station.Finish();
            Require(receiver.Wait() == 0, receiver.Errors());
        });
        Verify(station,
               {ReadSheets(FFolder / "page.001").at(0), ReadSheets(FFolder / "page.002").at(0)});
        return cost;
    }

    bench::Cost FromEfax() {
        const IaxModems modems;
        UseModems({modems.Path(1)});
        Station station(0);
        station.fax->FaxID = IaxModems::Number(1);
        station.Receive(FReceived);
        const bench::Cost cost = Time([&] {
            Process sender(Efax(modems, 0, {"-t", IaxModems::Number(1), FDocument}));
            station.Finish();
            Require(sender.Wait() == 0, sender.Errors());
        });
        Verify(station, ReadSheets(FReceived));
        return cost;
    }

    /// How many times faster than its call a fax between two QXFax runs.
    double VirtualSpeed() {
        const VirtualClock clock;
        UseExchange();
        Station sender(0), receiver(1);
        Duration call{};
        const double seconds = bench::BestSeconds(3, [&] {
            const TimePoint began = Clock::now();
            receiver.Receive(FReceived);
            sender.Send("102", FDocument);
            sender.Finish();
            receiver.Finish();
            call = Clock::now() - began;
        });
        Verify(receiver, ReadSheets(FReceived));
        return std::chrono::duration<double>(call).count() / seconds;
    }

private:
    static CommandLine Efax(const IaxModems& modems, int modem, const CommandLine& arguments) {
        CommandLine command = {"efax", "-d", modems.Path(modem),      "-o1",
                               "-iX3", "-l", IaxModems::Number(modem)};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    static bench::Cost Time(const std::function<void()>& call) {
        Application.RunFor(3s);  // for the receiver to get ready
        return bench::Measure(call);
    }

    /// efax puts a header into the blank top of the pages that it sends.
    void Verify(const Station& station, const Sheets& arrived) const {
        Require(station.Outcome() == "done" && arrived.size() == FSheets.size(), station.Outcome());
        for (std::size_t page = 0; page < arrived.size(); ++page) {
            Require(arrived[page].LastRows(Rows - 50) == FSheets[page].LastRows(Rows - 50),
                    "A page arrived damaged");
        }
    }

    ScratchFolder FFolder;
    const Sheets FSheets = {LightPage(1), LightPage(2)};
    const std::string FDocument = WriteSheets(FFolder / "document.tif", FSheets);
    const std::string FReceived = FFolder / "received.tif";
};

}  // namespace

int main() {
    Calls calls;
    bench::Report("a fax on the virtual clock", calls.VirtualSpeed(), "x its call", "at least 50");
    if (!IaxModems().Running()) {
        std::cout << IaxModems::WhyNot() << '\n';
        return 0;
    }
    const double efax = calls.EfaxToEfax().seconds;
    for (const bool sending : {true, false}) {
        const std::string what = sending ? "sending to efax" : "receiving from efax";
        const bench::Cost cost = sending ? calls.ToEfax() : calls.FromEfax();
        bench::Compare(what, cost.seconds, "efax to efax", efax, "s", "at most 1.1");
        bench::Report(what, cost.PercentOfCore(), "% core", "under 2");
    }
}
