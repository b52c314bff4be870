#pragma once

#include <marvix/platform/base/Strings.h>

#include <cstdint>

namespace marvix {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;

/// How a call of the platform layer ended: 0, or one of the numbers below.
using SystemError = int;

inline constexpr SystemError ERROR_SUCCESS = 0;
inline constexpr SystemError ERROR_FILE_NOT_FOUND = 2;
inline constexpr SystemError ERROR_PATH_NOT_FOUND = 3;
inline constexpr SystemError ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr SystemError ERROR_ACCESS_DENIED = 5;
inline constexpr SystemError ERROR_INVALID_HANDLE = 6;
inline constexpr SystemError ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr SystemError ERROR_WRITE_PROTECT = 19;
inline constexpr SystemError ERROR_NOT_READY = 21;
inline constexpr SystemError ERROR_READ_FAULT = 30;
inline constexpr SystemError ERROR_GEN_FAILURE = 31;
inline constexpr SystemError ERROR_SHARING_VIOLATION = 32;
inline constexpr SystemError ERROR_BAD_NETPATH = 53;
inline constexpr SystemError ERROR_UNEXP_NET_ERR = 59;
inline constexpr SystemError ERROR_FILE_EXISTS = 80;
inline constexpr SystemError ERROR_INVALID_PARAMETER = 87;
inline constexpr SystemError ERROR_DISK_FULL = 112;
inline constexpr SystemError ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr SystemError ERROR_INVALID_NAME = 123;
inline constexpr SystemError ERROR_BAD_PATHNAME = 161;
inline constexpr SystemError ERROR_FILENAME_EXCED_RANGE = 206;

[[nodiscard]] SystemError SystemErrorFromErrno(int number);

/// The login name of the process's user.
[[nodiscard]] SystemError GetUserNameW(WideString& name);

/// The variable's value; empty when it is not set.
[[nodiscard]] AnsiString GetEnvironmentVariable(const AnsiString& name);

}  // namespace marvix
