#pragma once
// Failures of file operations are reported as Windows-style system error
// codes on every platform, because the message box shows the same numbers
// that a Windows build would.
#include <string>

namespace glossarion {

inline constexpr unsigned kErrorFileNotFound = 2;
inline constexpr unsigned kErrorPathNotFound = 3;
inline constexpr unsigned kErrorAccessDenied = 5;
inline constexpr unsigned kErrorSharingViolation = 32;
inline constexpr unsigned kErrorDiskFull = 112;
inline constexpr unsigned kErrorAlreadyExists = 183;

// Maps a POSIX errno value to the nearest Windows system error code.
unsigned WindowsErrorCode(int errnoValue);

// Throws FileError for an operation on a native path that failed with errno.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& nativePath,
                                 int errnoValue);

}  // namespace glossarion
