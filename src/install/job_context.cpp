/*
 * Helpers that a job's steps share for writing to the job's log, building paths under the
 * package's subfolder, and reading package info values by key.
 */
#include "install/job_context.h"

#include "common/cp1251.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/system_error.h"

namespace glossarion {

void JobContext::ForwardLog(std::vector<std::string>& lines) const {
    // Lines are Windows-1251 bytes and go to the log as UTF-16; clearing the vector lets the
    // caller refill it for the next call.
    for (const std::string& line : lines) job.Log->Add(Cp1251ToUtf16(line));
    lines.clear();
}

void JobContext::ReportFileError(unsigned code, bool explainExisting) const {
    std::u16string line = messages[kMsgFileOperationFailed] + Utf8ToUtf16(std::to_string(code));
    if (explainExisting && code == kErrorAlreadyExists) line += messages[kMsgAlreadyExists];
    job.Log->Add(line);
}

std::filesystem::path JobContext::GamePath(const std::string& line) const {
    return JoinGamePath(job.GameFolder, package.subFolder + line);
}

std::filesystem::path JobContext::AddedFilePath(const std::string& line) const {
    return GamePath(
        ReplaceAll(line, Text(kMsgAddedFileMarker), Text(kMsgAddedFileReplacement)));
}

std::string JobContext::InfoValue(size_t keyIndex) const {
    const std::string key = Text(keyIndex);
    for (const std::string& line : info) {
        // Lines without "=" are skipped, the key is compared without regard to letter case, the
        // first match wins, and an absent key gives an empty string.
        if (line.find('=') != std::string::npos && AnsiSameText(LineName(line), key)) {
            return std::string(LineValue(line));
        }
    }
    return {};
}

}  // namespace glossarion
