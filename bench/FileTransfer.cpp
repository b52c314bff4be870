// The zmodem example against lrzsz on a paced line, and the component itself on an unpaced one.

#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/package/Devices.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <bench/Figures.h>
#include <tests/peers/NullModem.h>
#include <tests/support/Files.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>

#include <sys/resource.h>

namespace {

using namespace marvix;
using namespace marvix::test;

constexpr int BitRate = 115200;
constexpr int FileSize = 128 * 1024;

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Outcome {
    double bytesPerSecond;
    double senderLoad;  ///< in percent of a core
    double receiverLoad;
};

Outcome Paced(const CommandLine& sender, const CommandLine& receiver) {
    const ScratchFolder from;
    const ScratchFolder to;
    const Bytes data = RandomBytes(FileSize);
    from.Write("data", data);
    NullModem cable(BitRate);
    const UniqueDescriptor near = NullModem::Open(cable.near);
    const UniqueDescriptor far = NullModem::Open(cable.far);
    const auto on = [](const CommandLine& command, const ScratchFolder& folder, const Pty& end,
                       const UniqueDescriptor& terminal) {
        return ProcessOptions{folder.Path(),
                              {"MARVIX_COM1=" + end.Path()},
                              command[0] == Example("zmodem") ? -1 : terminal.Get()};
    };

    const double cpuBefore = ChildrenCpuSeconds();
    Process receiving(receiver, on(receiver, to, cable.far, far));
    Application.RunFor(500ms);
    const bench::Cost cost = bench::Measure([&] {
        Process sending(sender, on(sender, from, cable.near, near));
        Require(sending.Wait() == 0, "The sender failed");
    });
    const double cpuBetween = ChildrenCpuSeconds();
    Require(receiving.Wait() == 0 && ReadBytes(to / "data") == data, "The file did not arrive");
    return {FileSize / cost.seconds, 100 * (cpuBetween - cpuBefore) / cost.seconds,
            100 * (ChildrenCpuSeconds() - cpuBetween) / cost.seconds};
}

double MemoryFor(std::size_t size) {
    const ScratchFolder folder;
    const std::string source = folder.Write("data", RandomBytes(size));
    NullModem cable;
    UseComPort(1, cable.near.Path());
    UseComPort(2, cable.far.Path());
    QXSerialPort ports[2];
    QXFile ends[2];
    for (int i = 0; i < 2; ++i) {
        ports[i].ManualSettings.Port = static_cast<TPortNumber>(i);
        ports[i].MaxReceiveSize = ports[i].MaxSendSize = 8192;
        Check(ports[i].Open(0));
        ends[i].Transfer.LinkedTo = &ports[i];
    }
    bool done = false;
    ends[1].Transfer.ReceiveFolder = folder.Path();
    ends[1].OnTransferStateEvent = [&](TObject*, TTransferState state, const WideString&, int) {
        done |= state == TTransferState::tsFileReceiveDone;
    };
    return bench::PeakGrowthMiB([&] {
        Check(ends[1].TransferListenMode(true));
        Check(ends[0].TransferSend(source));
        Require(Application.RunUntil([&] { return done; }, 120s), "The transfer did not end");
    });
}

}  // namespace

int main() {
    const CommandLine sz{"sz", "-q", "data"};
    const CommandLine rz{"rz", "-q"};
    const Outcome theirs = Paced(sz, rz);
    const Outcome sending = Paced({Example("zmodem"), "send", "data"}, rz);
    const Outcome receiving = Paced(sz, {Example("zmodem"), "receive", "."});
    for (const auto& [what, ours] : {std::pair{"sending", sending}, {"receiving", receiving}}) {
        bench::Compare(what + std::string(" 128 KiB at 115200 bit/s"), ours.bytesPerSecond / 1024,
                       "sz to rz", theirs.bytesPerSecond / 1024, "KiB/s", "at least 0.95");
    }
    bench::Compare("load while sending", sending.senderLoad, "sz", theirs.senderLoad, "% core",
                   "under 5");
    bench::Compare("load while receiving", receiving.receiverLoad, "rz", theirs.receiverLoad,
                   "% core", "under 5");
    bench::Report("memory of both ends for 1 MiB", MemoryFor(1 << 20), "MiB", "none");
    bench::Report("memory of both ends for 8 MiB", MemoryFor(8 << 20), "MiB", "no more");
}
