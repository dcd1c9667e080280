#pragma once
// Working state of one job, shared by its steps.
#include <filesystem>
#include <string>
#include <vector>

#include "install/KestrelThread.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {

struct JobContext {
    explicit JobContext(TKesThread& job) : job(job), messages(*job.Messages) {}

    TKesThread& job;
    const TMessage& messages;
    bool ok = true;
    TInstaller package;
    std::vector<std::string> info;
    std::vector<std::string> fileList;
    bool fileListLoaded = false;
    // A restore pass could not put a file back.
    bool restoreFailed = false;
    // The listed file being worked on, for the line of an escaped error.
    std::string currentFile;
    // The temporary output being written, removed when an error escapes.
    std::filesystem::path currentTemporary;

    // Entry index as Windows-1251 bytes (names, suffixes, info keys).
    std::string Text(size_t index) const { return MessageBytes(messages, index); }
    void Report(size_t index) const { job.Log->Add(messages[index]); }
    void ReportLine(const std::u16string& line) const { job.Log->Add(line); }
    // Lines that converters add to their byte-text log.
    void ForwardLog(std::vector<std::string>& lines) const;
    // "Failed file operation" followed by the decimal code (and entry 80
    // after 183 when asked).
    void ReportFileError(unsigned code, bool explainExisting) const;

    // GameFolder + "\" + sub + line, found without regard to letter case.
    std::filesystem::path GamePath(const std::string& line) const;
    // The path of a file that the translation adds beside the listed one.
    std::filesystem::path AddedFilePath(const std::string& line) const;
    std::string InfoValue(size_t keyIndex) const;
};

// Restores every listed file from its backup (and deletes added files);
// quiet leaves out every report.
void RestorePass(JobContext& context, bool quiet);

// Translates every listed file through the handlers of the package's engine
// kind, moving the top bar.
void ProcessFileList(JobContext& context);

}  // namespace glossarion
