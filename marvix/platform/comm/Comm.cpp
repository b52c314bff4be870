#include <marvix/platform/comm/CommPort.h>
#include <marvix/platform/loop/MessageQueue.h>

#include <map>

namespace marvix {
namespace {

struct Ports {
    Ports() { MessageQueue::Instance(); }  // the loop must outlast the handles that are left open

    ComPortDriver driver;
    std::map<CommHandle, CommPort> open;
    CommHandle last = 0;
};

// Gone only after the components of a program, which may be static and close handles as they go.
[[gnu::init_priority(102)]] Ports ports;

SystemError With(CommHandle handle, auto action) {
    const auto found = ports.open.find(handle);
    return found == ports.open.end() ? ERROR_INVALID_HANDLE : action(found->second);
}

SystemError Start(CommHandle handle, Overlapped& record, auto action) {
    if (!ports.open.contains(handle)) return CommPort::Refuse(record, ERROR_INVALID_HANDLE);
    return With(handle, action);
}

}  // namespace

CommHandle CreateCommHandle(std::shared_ptr<ByteChannel> channel) {
    if (!channel) return 0;
    ports.open.try_emplace(++ports.last, std::move(channel));
    return ports.last;
}

bool CloseHandle(CommHandle handle) {
    return !ports.open.extract(handle).empty();
}

ComPortDriver SetComPortDriver(ComPortDriver driver) {
    return std::exchange(ports.driver, std::move(driver));
}

CommHandle CreateFileA(std::string_view name) {
    if (!ports.driver || !name.starts_with(ComPortPrefix)) return 0;
    const std::optional<int> number = ParseInteger(name.substr(ComPortPrefix.size()));
    return number ? CreateCommHandle(ports.driver(*number)) : 0;
}

SystemError GetCommState(CommHandle handle, DCB& state) {
    return With(handle, [&](const CommPort& port) {
        state = port.State();
        return ERROR_SUCCESS;
    });
}

SystemError SetCommState(CommHandle handle, const DCB& state) {
    return With(handle, [&](CommPort& port) { return port.Configure(state); });
}

SystemError SetCommTimeouts(CommHandle handle, const COMMTIMEOUTS& timeouts) {
    return With(handle, [&](CommPort& port) {
        port.timeouts = timeouts;
        return ERROR_SUCCESS;
    });
}

SystemError SetupComm(CommHandle handle, std::size_t outQueue) {
    return With(handle, [&](CommPort& port) {
        port.queueLimit = outQueue;
        return ERROR_SUCCESS;
    });
}

SystemError GetOutputQueue(CommHandle handle, std::size_t& bytes) {
    return With(handle, [&](CommPort& port) {
        bytes = port.Unsent();
        return ERROR_SUCCESS;
    });
}

SystemError ReadFile(CommHandle handle, std::span<Byte> buffer, Overlapped& record) {
    return Start(handle, record, [&](CommPort& port) { return port.Read(buffer, record); });
}

SystemError WriteFile(CommHandle handle, ByteView bytes, Overlapped& record) {
    return Start(handle, record, [&](CommPort& port) { return port.Write(bytes, record); });
}

SystemError WaitCommEvent(CommHandle handle, Overlapped& record) {
    return Start(handle, record, [&](CommPort& port) { return port.WaitForLineErrors(record); });
}

SystemError PurgeComm(CommHandle handle, bool input, bool output) {
    return With(handle, [&](CommPort& port) { return port.Purge(input, output); });
}

}  // namespace marvix
