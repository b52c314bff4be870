#include <marvix/drivers/tty/LineSettings.h>

#include <algorithm>

namespace marvix::tty {
namespace {

// Programs that use the C library's termios can only read a rate that is given by its constant.
tcflag_t RateFlag(int rate) {
    constexpr std::pair<int, tcflag_t> Rates[] = {
        {110, B110},     {300, B300},     {600, B600},       {1200, B1200},
        {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
        {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    for (const auto& [known, flag] : Rates) {
        if (known == rate) return flag;
    }
    return BOTHER;
}

tcflag_t CharacterFlags(const DCB& state) {
    constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    constexpr tcflag_t Parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                     PARENB | CMSPAR};
    // A UART has one setting for long stops: 1.5 bits with 5 data bits, else 2.
    const tcflag_t stop = state.StopBits == CommStopBits::ONESTOPBIT ? 0 : CSTOPB;
    return Sizes[std::clamp(state.ByteSize, 5, 8) - 5] | Parities[static_cast<int>(state.Parity)] |
           stop;
}

}  // namespace

termios2 LineSettings(const DCB& state) {
    termios2 settings{};
    settings.c_cflag = CREAD | CLOCAL | HUPCL | RateFlag(state.BaudRate) | CharacterFlags(state);
    if (state.fOutxCtsFlow || state.fRtsControl == RtsControl::RTS_CONTROL_HANDSHAKE) {
        settings.c_cflag |= CRTSCTS;
    }
    settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(state.BaudRate);

    settings.c_iflag = IGNBRK;  // a break is counted as a line error, not read as a zero byte
    if (state.fParity) settings.c_iflag |= INPCK;
    if (state.fOutX) settings.c_iflag |= IXON;
    if (state.fInX) settings.c_iflag |= IXOFF;
    settings.c_cc[VSTART] = state.XonChar;
    settings.c_cc[VSTOP] = state.XoffChar;
    settings.c_cc[VMIN] = 1;  // so that a read of nothing can only mean a hang-up
    return settings;
}

}  // namespace marvix::tty
