/*
 * Undoes the processing pass for every listed game file, using the same added-file marker and
 * backup suffix that processing used to name its outputs. Lines naming an added file have that
 * file deleted; other files get their backup renamed back over the translated copy. A failure sets
 * restoreFailed and the loop moves on to the next line; quiet silences the messages but never that
 * flag.
 */
#include "install/job_context.h"
#include "platform/files.h"

namespace glossarion {

void RestorePass(JobContext& context, bool quiet) {
    const std::string marker = context.Text(kMsgAddedFileMarker);
    for (const std::string& line : context.fileList) {
        const std::filesystem::path path = context.GamePath(line);
        std::filesystem::path backup = path;
        backup += context.Text(kMsgBackupSuffix);
        if (ClearReadOnly(path) != 0 && FileExists(path) && !quiet) {
            context.Report(kMsgReadOnlyNotCleared);
        }
        // A marker line whose added file is already gone falls through to the backup branch below.
        if (!marker.empty() && line.find(marker) != std::string::npos &&
            FileExists(context.AddedFilePath(line))) {
            if (SystemCode code = DeleteFileAt(context.AddedFilePath(line)); code != 0) {
                context.restoreFailed = true;
                if (!quiet) context.ReportFileError(code, false);
            }
        } else if (FileExists(backup)) {
            // A swap that failed half-way leaves the backup without the
            // translated file; the backup then simply takes its name back.
            SystemCode code = FileExists(path) ? DeleteFileAt(path) : 0;
            // The translated file is deleted first so that its name is free for the backup to take
            // back.
            if (code == 0) code = RenameFile(backup, path);
            if (code != 0) {
                context.restoreFailed = true;
                if (!quiet) context.ReportFileError(code, false);
            }
        } else if (!quiet) {
            context.Report(kMsgNoBackup);
        }
    }
}

}  // namespace glossarion
