#pragma once
// Replacing the program with a newer build: the update is fetched from the
// translation server, unpacked beside the running program, and a small
// script swaps the two files once the program has ended, starts the new one
// and deletes itself.
//
// On Windows the script is "update.cmd", waiting for every process named
// Glossarion.exe; on Linux it is "update.sh", waiting for the program's own
// process id, and the update fetched is the Linux build (the update address
// with the platform named after it).
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/errors.h"
#include "common/message_table.h"
#include "packages/server_queries.h"

namespace glossarion {

// The downloaded update cannot be unpacked; text is the message table's
// entry that says why (too short, bad properties, bad data).
class UpdateError : public Error {
public:
    explicit UpdateError(std::u16string text);
    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

// The largest program the update may unpack to.
inline constexpr uint64_t kMaxProgramSize = uint64_t{1} << 30;

struct UpdateFiles {
    std::string download;    // the fetched update
    std::string newProgram;  // the unpacked program, renamed by the script
    std::string script;
};
// The names on this platform; programName is the running program's file name.
UpdateFiles UpdateFileNames(const TMessage& messages, const std::string& programName);

// The script's text, byte for byte.
std::string WindowsUpdateScript();
std::string LinuxUpdateScript(int64_t processId, const std::string& programName);
std::string UpdateScript(const std::string& programName);

// Where this platform's build lies on the server: the table's update address
// on Windows; elsewhere the same with "?platform=linux-<machine>" after it,
// so that one address serves every platform and a server that knows only
// one build still answers.
std::string ProgramUpdateAddress(const TMessage& messages);

// GETs address into file (created or truncated). The body is written
// whatever the status; a transfer that fails leaves what arrived. Throws
// FileError when the file cannot be written, and FormatError, cutting the
// transfer off, when the body passes maxBytes.
void DownloadToFile(const ServerConnection& server, const std::string& address,
                    const std::filesystem::path& file, uint64_t maxBytes = kMaxProgramSize);

// Creates (or truncates) newProgram, then unpacks the LZMA stand-alone
// stream in download into it and, on Linux, makes it executable. Throws
// UpdateError with entry 39, 40 or 45 when the stream is too short, has bad
// properties or bad data; the files stay as they are then.
void UnpackProgramUpdate(const std::filesystem::path& download,
                         const std::filesystem::path& newProgram, const TMessage& messages);

// Starts script in folder, detached, with no window and folder as its
// working folder; returns its process id. Throws FileError when it cannot
// be started.
int64_t StartUpdateScript(const std::filesystem::path& folder, const std::string& script);

int64_t CurrentProcessId();

}  // namespace glossarion
