/*
 * Translates POSIX errno values into Windows system error codes and raises file failures as
 * FileError. Several errno values share one code: EACCES, EPERM, EROFS and EISDIR all give
 * kErrorAccessDenied (5), and any value not listed falls to 31. ThrowFileError builds a message of
 * the form what "path": strerror text and pairs it with the mapped code.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

#include "common/errors.h"

namespace glossarion {

unsigned WindowsErrorCode(int errnoValue) {
    switch (errnoValue) {
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return kErrorAccessDenied;
        case EBUSY:
        case ETXTBSY: return kErrorSharingViolation;
        case ENOSPC: return kErrorDiskFull;
        case EEXIST: return kErrorAlreadyExists;
        case ENAMETOOLONG: return 206;
        case EMFILE:
        case ENFILE: return 4;
        case ENOTEMPTY: return 145;
        case EXDEV: return 17;
        default: return 31;  // ERROR_GEN_FAILURE
    }
}

void ThrowFileError(const std::string& what, const std::string& nativePath, int errnoValue) {
    throw FileError(what + " \"" + nativePath + "\": " + std::strerror(errnoValue),
                    WindowsErrorCode(errnoValue));
}

}  // namespace glossarion
