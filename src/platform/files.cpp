/*
 * Carries out file-system operations through POSIX calls and reports each failure as a
 * Windows-style code by passing errno through WindowsErrorCode. Existence checks use stat and tell
 * files from directories, deleting refuses directories, renaming refuses to replace a target, and
 * clearing read-only sets the owner's write bit. JoinGamePath splits a Windows-1251 name into
 * components, and MatchComponent resolves each one under the path built so far: first by its exact
 * name, then by comparing case-folded names of the folder's entries.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "common/cp1251.h"
#include "platform/system_error.h"

namespace glossarion {

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
SystemCode Result(int status) { return status == 0 ? 0 : WindowsErrorCode(errno); }

// Lower case of the letters a Windows folder name can differ in: Latin and
// Cyrillic, which is what game and package names use.
std::u16string FoldCase(std::u16string text) {
    // Folds only three ranges and leaves every other character as it is: A..Z to a..z,
    // U+0410..U+042F to U+0430..U+044F, and U+0400..U+040F to U+0450..U+045F; for example U+0401
    // plus 80 gives U+0451.
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        else if (c >= 0x0410 && c <= 0x042F) c = static_cast<char16_t>(c + 32);
        else if (c >= 0x0400 && c <= 0x040F) c = static_cast<char16_t>(c + 80);
    }
    return text;
}

std::filesystem::path MatchComponent(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path exact = folder / name;
    std::error_code error;
    // symlink_status makes a symbolic link count as present even when its target is missing, so
    // such a link is taken as the exact match.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
    const std::u16string wanted = FoldCase(Utf8ToUtf16(name));
    // With an error code the iterator yields nothing for a missing or unreadable folder, so the
    // name falls through and is returned as given; otherwise the first case-folded match in
    // directory order wins.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (FoldCase(Utf8ToUtf16(entry.path().filename().string())) == wanted) return entry.path();
    }
    return exact;
}

}  // namespace

bool FileExists(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

SystemCode CreateDirectories(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Checked after the call, so a directory that already existed gives 0 as well.
    if (DirectoryExists(path)) return 0;
    return error ? WindowsErrorCode(error.value()) : kErrorPathNotFound;
}

SystemCode DeleteFileAt(const std::filesystem::path& path) {
    if (DirectoryExists(path)) return kErrorAccessDenied;
    return Result(unlink(path.c_str()));
}

SystemCode RenameFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only EINVAL and ENOSYS fall back to linking; any other failure, EEXIST (183) included, is
    // returned as it is.
    if (errno != EINVAL && errno != ENOSYS) return WindowsErrorCode(errno);
    // File systems without no-replace renames: a link cannot replace either.
    if (link(source.c_str(), target.c_str()) != 0) return WindowsErrorCode(errno);
    // If this unlink fails, the file stays reachable under both names and that error is returned.
    return Result(unlink(source.c_str()));
}

SystemCode ClearReadOnly(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return WindowsErrorCode(errno);
    if ((info.st_mode & S_IWUSR) != 0) return 0;
    return Result(chmod(path.c_str(), info.st_mode | S_IWUSR));
}

int64_t FreeSpace(const std::filesystem::path& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return -1;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize; 1000 blocks of
    // 4096 bytes give 4096000.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::filesystem::path JoinGamePath(const std::filesystem::path& folder, std::string_view name) {
    std::filesystem::path path = folder;
    size_t start = 0;
    // The <= lets the last component, which has no separator after it, be read. Empty pieces from
    // doubled, leading or trailing separators are skipped by end > start. "data\movie.usm" yields
    // "data" then "movie.usm"; an empty name returns folder unchanged.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (end > start) path = MatchComponent(path, Cp1251ToUtf8(name.substr(start, end - start)));
        start = end + 1;
    }
    return path;
}

}  // namespace glossarion
