/*
 * Checks that the port's settings arrive in the terminal settings of the device, and that nothing
 * a previous user left there survives an opening. The pty tests open a port and read the settings
 * back from the device's end with ioctl. Character formats are checked on the computed termios2
 * value alone.
 */
#include <marvix/drivers/tty/LineSettings.h>

#include <tests/serial/Ports.h>

#include <fcntl.h>
#include <sys/ioctl.h>

namespace marvix::test {
namespace {

termios2 SettingsOf(const Pty& device) {
    termios2 settings{};
    EXPECT_EQ(ioctl(device.DeviceEnd(), TCGETS2, &settings), 0);
    return settings;
}

TEST_F(OnPty, RespectsAnotherProgramsExclusiveMode) {
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    const UniqueDescriptor other(open(device.Path().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_EQ(ioctl(other.Get(), TIOCEXCL), 0);
    EXPECT_EQ(port.Open(0), 503);
    ASSERT_EQ(ioctl(other.Get(), TIOCNXCL), 0);
    EXPECT_EQ(port.Open(0), 0);
}

TEST_F(OnPty, EveryRateReachesTheDevice) {
    int ordinal = 0;
    // The rates stand in the order of the TBaudRate values, because ordinal counts along with
    // them: 110 is 0 and 9600 is 6.
    for (const unsigned rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000,
                                57600, 115200, 128000, 256000}) {
        port.ManualSettings.BaudRate = static_cast<TBaudRate>(ordinal++);
        ASSERT_EQ(port.Open(0), 0);
        EXPECT_EQ(SettingsOf(device).c_ospeed, rate);
        port.Close();
    }
}

TEST_F(OnPty, NothingIsLeftOfEarlierSettings) {
    port.ManualSettings.SoftwareFlow = TSwFlowControl::sfXONXOFF;
    port.ManualSettings.StopBits = TStopBits::sb2Bits;
    ASSERT_EQ(port.Open(0), 0);
    termios2 settings = SettingsOf(device);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
    EXPECT_EQ(settings.c_cflag & (CRTSCTS | CSTOPB), CRTSCTS | CSTOPB);
    // 0x13 is XOFF, which with IXON stops the port's output. The port is then closed in that
    // state, and the next one must still be able to send.
    device.Send("\x13");
    Application.RunFor(100ms);
    port.Close();
    // Left in force, these would hold input back until a line ends, echo it, and send "\n" as
    // "\r\n".
    settings.c_lflag = ICANON | ECHO;
    settings.c_oflag = OPOST | ONLCR;
    ASSERT_EQ(ioctl(device.DeviceEnd(), TCSETS2, &settings), 0);

    WatchedPort next;
    next.ManualSettings.HardwareFlow = THwFlowControl::hfNone;
    ASSERT_EQ(next.Open(0), 0);
    EXPECT_EQ(SettingsOf(device).c_cflag & (CRTSCTS | CSTOPB), 0U);
    Listen();
    // Without software flow control the same byte is ordinary data and must reach the receiver.
    device.Send("\x13");
    EXPECT_EQ(next.SendString("\n"), 0);
    Application.RunFor(100ms);
    EXPECT_EQ(next.received, "\x13");
    EXPECT_EQ(heard, "\n");
}

// A pty forces eight bits without parity, so these stop one step short of the device.
TEST(LineSettings, CharacterFormats) {
    using enum CommParity;
    const auto flags = [](int bits, CommParity parity) {
        return tty::LineSettings({.ByteSize = bits, .Parity = parity}).c_cflag &
               (CSIZE | PARENB | PARODD | CMSPAR);
    };
    EXPECT_EQ(flags(8, NOPARITY), tcflag_t{CS8});
    EXPECT_EQ(flags(7, EVENPARITY), tcflag_t{CS7 | PARENB});
    EXPECT_EQ(flags(7, ODDPARITY), tcflag_t{CS7 | PARENB | PARODD});
    // With CMSPAR the parity bit is constant: PARODD makes it a mark, and its absence a space.
    EXPECT_EQ(flags(6, MARKPARITY), tcflag_t{CS6 | PARENB | CMSPAR | PARODD});
    EXPECT_EQ(flags(5, SPACEPARITY), tcflag_t{CS5 | PARENB | CMSPAR});
}

}  // namespace
}  // namespace marvix::test
