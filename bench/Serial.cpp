#include <marvix/package/Devices.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <bench/Figures.h>
#include <tests/support/Pty.h>

#include <algorithm>
#include <array>

using namespace marvix;

namespace {

double MillisecondsSince(TimePoint start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double TimerDelay() {
    bool ticked = false;
    const UniqueWindow window([&](TMessage&) { ticked = true; });
    std::vector<double> delays;
    for (int i = 0; i < 60; ++i) {
        const TimePoint due = DeadlineAfter(23ms);
        ticked = !SetTimer(window, 1, 23);
        Application.RunUntil([&] { return ticked; });
        delays.push_back(MillisecondsSince(due));
    }
    return Median(delays);
}

}  // namespace

int main() {
    const double bareDelay = TimerDelay();

    std::array<test::Pty, 16> devices;
    std::array<QXSerialPort, 16> ports;
    bool received = false;
    for (int i = 0; i < std::ssize(ports); ++i) {
        UseComPort(i + 1, devices.at(i).Path());
        QXSerialPort& port = ports.at(i);
        port.ManualSettings.Port = static_cast<TPortNumber>(i);
        port.OnReceiveData = [&](TObject*, void*, int, HWND&) { received = true; };
        if (port.Open(0) != 0) return 1;
        Application.RunFor(3ms);  // so that their wake-ups do not coincide
    }

    const bench::Cost idle = bench::Measure([] { Application.RunFor(4s); });
    bench::Report("16 idle open ports", idle.PercentOfCore(), "% core", "under 1");
    bench::Compare("a timer's delay beside them", TimerDelay(), "no ports", bareDelay, "ms",
                   "under 5 ms");

    std::vector<double> latencies;
    for (int i = 0; i < 100; ++i) {
        received = false;
        const TimePoint sent = Clock::now();
        devices.at(i % devices.size()).Send("\r\nOK\r\n");
        Application.RunUntil([&] { return received; });
        latencies.push_back(MillisecondsSince(sent));
        Application.RunFor(7ms);
    }
    bench::Report("a reply's way to OnReceiveData", Median(latencies), "ms", "under 10");
}
