// The steps of one job, from the server login to the final report.
#include <charconv>
#include <exception>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/package_paths.h"
#include "common/text.h"
#include "install/job_context.h"
#include "platform/files.h"

namespace glossarion {

namespace {

// Info values that must be integers; anything else stops the job with a
// line naming the key.
template <typename Integer>
Integer InfoInteger(const JobContext& context, size_t keyIndex) {
    // Spaces are trimmed first. An absent key gives empty text, which from_chars rejects, so a
    // missing value fails the same way as a malformed one; a value out of range fails too, e.g.
    // "300" read as uint8_t.
    const std::string text = TrimSpaces(context.InfoValue(keyIndex));
    Integer value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw FormatError("the package info value " + context.Text(keyIndex) + "=\"" + text +
                          "\" is not a number");
    }
    return value;
}

uint8_t OptionalSmallInteger(const JobContext& context, size_t keyIndex) {
    // Only an empty untrimmed value counts as 0; a value of spaces alone trims to empty and still
    // throws.
    return context.InfoValue(keyIndex).empty() ? 0 : InfoInteger<uint8_t>(context, keyIndex);
}

std::filesystem::path PackagesFolder(const TKesThread& job) {
    // The folder name is a Windows-1251 message entry, converted to UTF-8 to form the native path.
    return job.ProgramFolder / Cp1251ToUtf8(MessageBytes(*job.Messages, kMsgPackagesFolder));
}

std::filesystem::path PackageFile(const TKesThread& job, size_t suffixIndex) {
    // AppId followed by the chosen suffix entry, e.g. the part-1 or part-2 file name, inside the
    // packages folder.
    return PackagesFolder(job) / (job.AppId + Cp1251ToUtf8(MessageBytes(*job.Messages, suffixIndex)));
}

// Every name the job will write is checked before anything is touched.
void CheckConfinement(const JobContext& context) {
    // Each name is checked with the subfolder prefix included, so a subfolder taken from the info
    // cannot lead outside the game folder either.
    auto check = [&](const std::string& name) {
        if (!IsSafeRelativeName(name)) {
            throw FormatError("the package names the file \"" + Cp1251ToUtf8(name) +
                              "\", which lies outside the game folder; nothing was changed");
        }
    };
    const std::string sub = context.package.subFolder;
    for (const std::string& line : context.fileList) {
        check(sub + line);
        // The added-file variant is checked as well, because AddedFilePath writes beside the
        // listed file under that name.
        check(sub + ReplaceAll(line, context.Text(kMsgAddedFileMarker),
                               context.Text(kMsgAddedFileReplacement)));
    }
    const std::string executable = context.InfoValue(kMsgInfoExecutable);
    if (!executable.empty()) check(sub + executable);
}

// Steps up to the loaded package; false when the job ends at once.
bool LoginAndFetch(JobContext& context) {
    TKesThread& job = context.job;
    // An empty game folder ends the job before any server call.
    if (job.GameFolder.empty()) {
        context.Report(kMsgNoGameFolder);
        return false;
    }
    const std::string answer =
        ServerLogin(job.Server, job.UserName, job.Password, job.AppId, context.messages);
    // An empty answer means no reply and "-1" means refused access; any other answer goes on.
    if (answer.empty()) {
        context.Report(kMsgLoginNoAnswer);
        context.Report(kMsgNoAnswer2);
        return false;
    }
    if (answer == "-1") {
        context.Report(kMsgAccessRefused);
        return false;
    }
    std::vector<std::string> log;
    const uint32_t serverDate = GetServerDate(job.Server, job.AppId, log);
    context.ForwardLog(log);
    const std::filesystem::path packages = PackagesFolder(job);
    if (!DirectoryExists(packages) && CreateDirectories(packages) != 0) {
        context.Report(kMsgPackagesFolderFailed);
    }
    // Downloads when the server date is newer or part 2 is absent. E.g. LocalDate 5 and serverDate
    // 7 downloads; if the download fails, LocalDate stays 5, so the next run tries again.
    if (serverDate > job.LocalDate || !FileExists(PackageFile(job, kMsgPart2Suffix))) {
        if (DirectoryExists(packages)) {
            context.Report(kMsgDownloading);
            bool downloaded = DownloadPackage(job.Server, job.UserName, job.Password, job.AppId,
                                              context.messages, packages, *job.ArchivesBar, log);
            context.ForwardLog(log);
            // A date is recorded only for a package that arrived whole.
            if (downloaded) job.LocalDate = serverDate;
        } else {
            context.Report(kMsgPackagesFolderFailed);
        }
    }
    // Only part 1 is checked, so a failed download still goes on with whatever parts are already
    // on disk.
    if (!FileExists(PackageFile(job, kMsgPart1Suffix))) {
        context.Report(kMsgPackageMissing);
        return false;
    }
    context.Report(kMsgJobStarts);
    if (!job.Removal) context.Report(kMsgInstallNotice);
    return true;
}

void LoadPackage(JobContext& context) {
    TKesThread& job = context.job;
    // A package that will not decode is named in the error line.
    const std::string folder = context.Text(kMsgPackagesFolder) + "\\" + job.AppId;
    context.currentFile = job.Removal ? folder + context.Text(kMsgPart2Suffix)
                                      : folder + context.Text(kMsgPart1Suffix) + ", " + folder +
                                            context.Text(kMsgPart2Suffix);
    if (job.Removal) {
        context.package = LoadForRemoval(PackagesFolder(job), job.AppId);
        // With ok false a removal skips the executable check and ProcessFileList, so Execute's
        // restore pass is what puts the game back, and RecordSettings deletes the installed line.
        context.ok = false;
    } else {
        context.package = LoadForInstall(PackagesFolder(job), job.AppId);
        *context.package.substitutions = MakeDialectTable(*context.package.substitutions, job.Kansai);
    }
    context.currentFile.clear();
    // Both entries are looked up under the Steam store, whatever job.Store is.
    context.info = ReadEntryLines(
        context.package, FindEntry(context.package, context.Text(kMsgInfoEntry), kStoreSteam), false);
    std::vector<std::string> fileList = ReadEntryLines(
        context.package, FindEntry(context.package, context.Text(kMsgFileListEntry), kStoreSteam),
        false);
    // EngineKind must be present; text generation and option default to 0.
    job.EngineKind = InfoInteger<int32_t>(context, kMsgInfoEngineKind);
    job.TextGeneration = OptionalSmallInteger(context, kMsgInfoTextGeneration);
    job.TextOption = OptionalSmallInteger(context, kMsgInfoTextOption);
    // The key is the prefix entry followed by the store number, e.g. the prefix plus "1" for Store
    // 1; without a matching line the subfolder stays as loaded.
    const std::string subKey = context.Text(kMsgInfoSubFolderPrefix) + std::to_string(job.Store);
    for (const std::string& line : context.info) {
        if (line.find('=') != std::string::npos && AnsiSameText(LineName(line), subKey)) {
            context.package.subFolder = std::string(LineValue(line));
            break;
        }
    }
    // fileListLoaded is set only after the confinement check passes, so an error escaping before
    // then triggers no restore pass in Execute.
    context.fileList = std::move(fileList);
    CheckConfinement(context);
    context.fileListLoaded = true;
}

void CheckGameFiles(JobContext& context) {
    TKesThread& job = context.job;
    // The first missing file ends the loop, so the report is written once.
    for (const std::string& line : context.fileList) {
        if (!FileExists(context.GamePath(line))) {
            context.ok = false;
            context.Report(kMsgGameFileMissing);
            break;
        }
    }
    const std::string executable = context.InfoValue(kMsgInfoExecutable);
    if (context.ok && !executable.empty()) {
        uint64_t expected = 0;
        // For other stores without a GOG size, ok becomes false and expected stays 0, so the
        // comparison below also reports the wrong GOG version.
        if (job.Store == 0) expected = InfoInteger<uint64_t>(context, kMsgInfoSteamSize);
        else if (!context.InfoValue(kMsgInfoGogSize).empty())
            expected = InfoInteger<uint64_t>(context, kMsgInfoGogSize);
        else context.ok = false;
        // After an earlier installation the executable may be the translated
        // one; the untranslated file it will be restored from is what must
        // match the supported version.
        std::filesystem::path path = context.GamePath(executable);
        std::filesystem::path backup = path;
        backup += context.Text(kMsgBackupSuffix);
        if (FileExists(backup)) path = backup;
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        // A size that cannot be read throws instead of counting as a mismatch.
        if (error) throw FileError("cannot read the game's executable \"" + Cp1251ToUtf8(executable) + "\"", 2);
        if (size != expected) {
            context.ok = false;
            context.Report(job.Store == 0 ? kMsgWrongSteamVersion : kMsgWrongGogVersion);
        }
    }
    if (!job.Removal) {
        // Leftovers from an earlier installation are restored first, silently when Quiet is set;
        // the space check runs even when ok is already false.
        RestorePass(context, job.Quiet);
        const int64_t required = InfoInteger<int64_t>(context, kMsgInfoRequiredSpace);
        if (FreeSpace(job.GameFolder) < required) {
            context.ok = false;
            context.Report(kMsgNotEnoughSpace);
        }
    }
}

void RecordSettings(JobContext& context) {
    TKesThread& job = context.job;
    Settings& settings = *job.SettingsRef;
    const std::string installedName = context.Text(kMsgInstalledPrefix) + job.AppId;
    const std::string installedLine = installedName + "=" + std::to_string(job.Store);
    if (context.ok) {
        // An existing installed name is kept whatever store it records; on failure only the line
        // with this exact store is deleted.
        if (settings.IndexOfName(installedName) < 0) settings.Add(installedLine);
    } else {
        settings.Delete(settings.IndexOfLine(installedLine));
    }
    const std::string dateName = context.Text(kMsgDatePrefix) + job.AppId;
    const std::string oldDate = settings.Value(dateName);
    // The old date line is removed and a fresh one added, not edited in place.
    if (!oldDate.empty()) settings.Delete(settings.IndexOfLine(dateName + "=" + oldDate));
    uint32_t packageDate = 0;
    const std::string dateText = TrimSpaces(context.InfoValue(kMsgInfoDate));
    // The result is ignored, so a missing or malformed date leaves packageDate at 0; the larger
    // date is kept, e.g. local 7 and package 5 record 7.
    std::from_chars(dateText.data(), dateText.data() + dateText.size(), packageDate);
    job.LocalDate = std::max(job.LocalDate, packageDate);
    settings.Add(dateName + "=" + std::to_string(job.LocalDate));
    // For a removal ok is always false here, so the finished line is its closing report.
    if (!context.ok) context.Report(job.Removal ? kMsgFinished : kMsgInstallFailed);
}

void ResetBars(TKesThread& job) {
    // All three bars are dereferenced without a check, so each must be set before Start.
    job.ArchivesBar->SetPosition(0);
    job.CurrentBar->SetPosition(0);
    job.NestedBar->SetPosition(0);
}

std::u16string EscapedErrorLine(const JobContext& context, const std::exception& error) {
    // Error texts are built in UTF-8, so only currentFile, held in Windows-1251, needs converting.
    std::string text = "Ошибка: " + std::string(error.what());
    if (!context.currentFile.empty()) {
        text += " (файл " + Cp1251ToUtf8(context.currentFile) + ")";
    }
    return Utf8ToUtf16(text);
}

}  // namespace

void TKesThread::Execute() {
    JobContext context(*this);
    try {
        if (LoginAndFetch(context)) {
            LoadPackage(context);
            CheckGameFiles(context);
            if (context.ok) ProcessFileList(context);
            // Any failed check or processing puts every file back; for a removal this pass is the
            // whole job.
            if (!context.ok) RestorePass(context, false);
            RecordSettings(context);
            // A removal succeeds when no file failed to restore; an installation succeeds when ok
            // survived processing.
            Succeeded = Removal ? !context.restoreFailed : context.ok;
        }
    } catch (const std::exception& error) {
        // One clear line, then the game is put back as it was before the
        // job and the installation is recorded as failed.
        context.ReportLine(EscapedErrorLine(context, error));
        // The partial output is deleted first; the restore runs only when the file list is loaded,
        // because RestorePass walks it.
        if (!context.currentTemporary.empty()) DeleteFileAt(context.currentTemporary);
        if (context.fileListLoaded) {
            context.ok = false;
            // Cleared so that a second error is not blamed on the file that failed first.
            context.currentFile.clear();
            try {
                RestorePass(context, false);
                // With ok false this deletes the installed line and reports the failure.
                RecordSettings(context);
            } catch (const std::exception& second) {
                // A second error is only logged; nothing is retried.
                context.ReportLine(EscapedErrorLine(context, second));
            }
        }
    }
    // The bars are reset before OnFinished runs, so whatever OnFinished triggers finds them at
    // zero.
    ResetBars(*this);
    if (OnFinished) OnFinished();
}

}  // namespace glossarion
