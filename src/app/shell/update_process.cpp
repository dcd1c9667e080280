// Starting the update script so that it outlives the program.
#include "app/shell/self_update.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/system_error.h"

// The program's environment, passed unchanged to the script.
extern char** environ;
#endif

namespace glossarion {

#ifdef _WIN32

// Compile-checked with MinGW only: nothing here has run on Windows.
int64_t StartUpdateScript(const std::filesystem::path& folder, const std::string& script) {
    const std::filesystem::path path = folder / script;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Keeps the process handle so its id can be read; the handle is closed right after.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        throw FileError("cannot start \"" + path.string() + "\"", static_cast<unsigned>(GetLastError()));
    }
    // An id of 0 when the shell returns no process handle.
    int64_t id = info.hProcess != nullptr ? GetProcessId(info.hProcess) : 0;
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return id;
}

int64_t CurrentProcessId() { return GetCurrentProcessId(); }

#else

int64_t StartUpdateScript(const std::filesystem::path& folder, const std::string& script) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes to folder itself, so the relative script name and the script's own
    // relative paths resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Standard input reads from /dev/null; output and errors both go there through the dup.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the script must not end with the program's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string shell = "sh";
    std::string name = script;
    // argv is "sh" then the script name; posix_spawn wants non-const strings, hence the copies.
    char* arguments[] = {shell.data(), name.data(), nullptr};
    pid_t id = 0;
    // posix_spawn returns its error number instead of setting errno, and that number goes into the
    // FileError.
    int failed = posix_spawn(&id, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) ThrowFileError("cannot start the update script", (folder / script).string(), failed);
    return id;
}

int64_t CurrentProcessId() { return getpid(); }

#endif

}  // namespace glossarion
