#include <string_view>

#include "app/shell/self_update.h"
#include "common/cp1251.h"

namespace glossarion {

namespace {

// The name inside single quotes, for sh.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted.push_back(c);
    }
    return quoted + "'";
}

}  // namespace

std::string WindowsUpdateScript() {
    // The executable name is fixed whatever the running program is called.
    return ":loop1\r\n"
           "timeout /t 1 /nobreak >nul 2>&1\r\n"
           "tasklist | find /i \"Glossarion.exe\" >nul 2>&1\r\n"
           "if errorlevel 1 goto cont1\r\n"
           "goto loop1\r\n"
           ":cont1\r\n"
           "\tdel Glossarion.exe\r\n"
           "\trename Glossarion.exe.new Glossarion.exe\r\n"
           "\tGlossarion.exe\r\n"
           "\tdel update.cmd\r\n";
}

std::string LinuxUpdateScript(int64_t processId, const std::string& programName) {
    const std::string pid = std::to_string(processId);
    // mv replaces the old file in one step, so no moment is left without a
    // program; the running copy keeps its own inode until it ends.
    return "#!/bin/sh\n"
           "while kill -0 " + pid + " 2>/dev/null; do\n"
           "\tsleep 1\n"
           "done\n"
           "mv -f " + Quoted(programName + ".new") + " " + Quoted(programName) + "\n"
           "nohup " + Quoted("./" + programName) + " >/dev/null 2>&1 &\n"
           "rm -f 'update.sh'\n";
}

std::string UpdateScript(const std::string& programName) {
#ifdef _WIN32
    (void)programName;
    return WindowsUpdateScript();
#else
    return LinuxUpdateScript(CurrentProcessId(), programName);
#endif
}

UpdateFiles UpdateFileNames(const TMessage& messages, const std::string& programName) {
    const std::string download = Utf16ToUtf8(messages[kMsgUpdateFile]);
#ifdef _WIN32
    (void)programName;
    return {download, Utf16ToUtf8(messages[kMsgNewProgramFile]), "update.cmd"};
#else
    return {download, programName + ".new", "update.sh"};
#endif
}

std::string ProgramUpdateAddress(const TMessage& messages) {
    const std::string address = Utf16ToUtf8(messages[kMsgUpdateAddress]);
#ifdef _WIN32
    return address;
#elif defined(__aarch64__)
    return address + "?platform=linux-aarch64";
#else
    return address + "?platform=linux-x86_64";
#endif
}

}  // namespace glossarion
