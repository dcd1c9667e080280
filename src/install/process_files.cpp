// Processing of the listed game files, by the engine kind the package
// declares and then by file kind. A listed file whose kind has no handler
// yet is left untouched.
#include <memory>

#include "formats/yakuza/CompressionYakuza.h"
#include "install/job_context.h"
#include "formats/patch/patch_files.h"
#include "platform/file_stream.h"
#include "platform/files.h"

namespace glossarion {

namespace {

// Writes the translated content of one game file into the temporary file.
// The handler owns the input from then on.
using FileHandler = void (*)(JobContext&, std::unique_ptr<Stream> input, const std::string& line,
                             Stream& temporary);

struct FileKindRow {
    int kind;
    FileHandler handle;
};

void PatchFile(JobContext& context, std::unique_ptr<Stream> input, const std::string& line,
               Stream& temporary) {
    std::vector<std::string> log;
    std::unique_ptr<Stream> result =
        ApplyPatchFile(context.package, std::move(input), line, log, context.job.Store);
    context.ForwardLog(log);
    result->Seek(0, SeekOrigin::Begin);
    temporary.CopyRestFrom(*result);
}

void ReplaceFile(JobContext& context, std::unique_ptr<Stream> input, const std::string& line,
                 Stream& temporary) {
    // Without a replacement the temporary file is left as it is, and an
    // empty one would take the game file's place: it gets the game file.
    if (FindEntry(context.package, line + ".ker", context.job.Store) < 0) {
        input->Seek(0, SeekOrigin::Begin);
        temporary.CopyRestFrom(*input);
    }
    input.reset();
    std::vector<std::string> log;
    ReplaceFromPackage(context.package, temporary, line, context.job.Store, log);
    context.ForwardLog(log);
}

// The archive walk writes the rewritten archive straight into the temporary
// file; its lines reach the message box even when it fails part way.
void RewriteParArchive(JobContext& context, std::unique_ptr<Stream> input, const std::string& line,
                       Stream& temporary) {
    const TKesThread& job = context.job;
    std::vector<std::string> log;
    try {
        ProcessParArchive(context.package, std::move(input), temporary, job.GameFolder, line,
                          *job.CurrentBar, *job.NestedBar, log, job.TextOption, job.TextGeneration,
                          job.Store == 1, job.ReportFound);
    } catch (...) {
        context.ForwardLog(log);
        throw;
    }
    context.ForwardLog(log);
}

constexpr FileKindRow kYakuzaFileKinds[] = {
    {kYakuzaParArchive, RewriteParArchive},
    {kYakuzaPatched, PatchFile},
    {kYakuzaReplaced, ReplaceFile},
};

FileHandler FindHandler(int kind) {
    for (const FileKindRow& row : kYakuzaFileKinds) {
        if (row.kind == kind) return row.handle;
    }
    return nullptr;
}

void ProcessYakuzaFile(JobContext& context, const std::string& line) {
    const std::filesystem::path path = context.GamePath(line);
    if (!FileExists(path)) {
        context.ok = false;
        context.Report(kMsgGameFileMissing);
        return;
    }
    if (ClearReadOnly(path) != 0) context.Report(kMsgReadOnlyNotCleared);
    std::unique_ptr<Stream> input = FileStream::OpenRead(path);
    int kind = DetectTableMagic(*input);
    if (kind == 0) kind = ClassifyYakuzaFile(line);
    FileHandler handle = FindHandler(kind);
    if (handle == nullptr) return;

    // A listed name holding the added-file marker names the source of a file
    // that the translation adds beside it: the output takes the replaced
    // name and the listed file stays as it is, which is what the restore
    // pass undoes by deleting the added file.
    const std::string marker = context.Text(kMsgAddedFileMarker);
    const bool adds = !marker.empty() && line.find(marker) != std::string::npos;
    const std::filesystem::path target = adds ? context.AddedFilePath(line) : path;
    std::filesystem::path temporary = target;
    temporary += context.Text(kMsgTemporarySuffix);
    context.currentTemporary = temporary;
    {
        auto output = FileStream::Create(temporary);
        handle(context, std::move(input), line, *output);
        output->Close();
    }
    if (adds) {
        SystemCode code = RenameFile(temporary, target);
        context.currentTemporary.clear();
        if (code != 0) {
            DeleteFileAt(temporary);
            context.ok = false;
            context.ReportFileError(code, true);
        }
        return;
    }
    std::filesystem::path backup = path;
    backup += context.Text(kMsgBackupSuffix);
    SystemCode code = RenameFile(path, backup);
    if (code == 0) code = RenameFile(temporary, path);
    context.currentTemporary.clear();
    if (code != 0) {
        // A translated copy that could not take its place is not left behind.
        DeleteFileAt(temporary);
        context.ok = false;
        context.ReportFileError(code, true);
    }
}

struct EngineRow {
    int32_t engineKind;
    void (*process)(JobContext&, const std::string& line);
};

// Engine kinds 2 (Bullet Witch) and 3 (Devil May Cry HD Collection) join
// this table with their converters.
constexpr EngineRow kEngines[] = {
    {1, ProcessYakuzaFile},
};

}  // namespace

void ProcessFileList(JobContext& context) {
    const EngineRow* engine = nullptr;
    for (const EngineRow& row : kEngines) {
        if (row.engineKind == context.job.EngineKind) engine = &row;
    }
    if (engine == nullptr) return;
    context.Report(kMsgProcessingStarts);
    ProgressBar& bar = *context.job.ArchivesBar;
    bar.SetMax(static_cast<int64_t>(context.fileList.size()));
    bar.SetPosition(0);
    for (size_t i = 0; i < context.fileList.size(); ++i) {
        context.currentFile = context.fileList[i];
        engine->process(context, context.fileList[i]);
        bar.SetPosition(static_cast<int64_t>(i + 1));
    }
    context.currentFile.clear();
    context.Report(kMsgFinished);
}

}  // namespace glossarion
