/*
 * Starts two iaxmodem programs that reach each other over UDP on the loopback, and waits until
 * both have made their terminal devices. The constructor first tries whether it can have
 * namespaces of its own, then writes a settings file for each modem and runs both from one shell
 * script. The port of one modem is the server port of the other, which is how a call gets across.
 * With neither namespaces nor root, it returns with FProcess unset, and Running() tells the caller
 * so.
 */
#include <tests/peers/IaxModems.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace marvix::test {
namespace {

// Both sockets stay bound until the function returns, so the second bind cannot be given the port
// of the first.
std::array<int, 2> FreeUdpPorts() {
    std::array<UniqueDescriptor, 2> sockets;
    std::array<int, 2> ports{};
    for (std::size_t i = 0; i < ports.size(); ++i) {
        sockets[i] = UniqueDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // The zeroed address asks for port 0, which lets the kernel choose; getsockname then tells
        // which port it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t size = sizeof address;
        auto* const generic = reinterpret_cast<sockaddr*>(&address);
        if (bind(sockets[i].Get(), generic, size) != 0 ||
            getsockname(sockets[i].Get(), generic, &size) != 0) {
            throw std::runtime_error("No free UDP port");
        }
        ports[i] = ntohs(address.sin_port);
    }
    return ports;
}

// iaxmodem insists on being root, and listens on every interface. In namespaces of its own anybody
// is root, there is only the loopback, and nothing outlives the first process.
CommandLine Isolated(const std::string& script) {
    return {"unshare",
            "--map-root-user",
            "--net",
            "--pid",
            "--fork",
            "--kill-child",
            "sh",
            "-c",
            "PATH=$PATH:/usr/sbin:/sbin; ip link set lo up || exit; " + script};
}

}  // namespace

IaxModems::IaxModems() {
    // A trial run in the same wrapping as the real script, so a refused unshare or loopback shows
    // here and not as a modem that fails to start.
    const bool isolated = Process(Isolated("true")).Join() == 0;
    if (!isolated && geteuid() != 0) return;

    const std::array<int, 2> ports = FreeUdpPorts();
    std::string script;
    for (const int modem : {0, 1}) {
        const std::string settings =
            "device " + Path(modem) + "\nowner root:root\nmode 600\nrefresh 0\ncodec slinear" +
            "\nport " + std::to_string(ports.at(modem)) +
            "\nserver 127.0.0.1:" + std::to_string(ports.at(1 - modem)) + "\ncidname " +
            Name(modem) + "\ncidnumber " + Number(modem) + "\n";
        // It looks for the file in /etc/iaxmodem.
        script += "iaxmodem '../.." + FFolder.Write(std::to_string(modem), settings) + "' & ";
    }
    // The modems run in the background, so the shell has to stay. When isolated it is the first
    // process of its namespace, and its end would take them along.
    script += "wait";
    FProcess.emplace(isolated ? Isolated(script) : CommandLine{"sh", "-c", script});

    const TimePoint deadline = DeadlineAfter(30s);
    while (!Exists(Path(0)) || !Exists(Path(1))) {
        // Waiting for the process is also the pause between two looks at the files.
        if (FProcess->Wait(20ms) || Clock::now() > deadline) {
            throw std::runtime_error("iaxmodem did not start: " + FProcess->Errors());
        }
    }
}

std::string IaxModems::WhyNot() {
    return "iaxmodem needs root, or user namespaces (unshare --map-root-user --net)";
}

std::string IaxModems::Path(int modem) const {
    return FFolder / ("tty" + std::to_string(modem));
}

std::string IaxModems::Number(int modem) {
    return "555010" + std::to_string(modem);
}

std::string IaxModems::Name(int modem) {
    return modem == 0 ? "First Modem" : "Second Modem";
}

}  // namespace marvix::test
