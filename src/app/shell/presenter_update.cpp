// The update check: is there a newer translation of the selected game, and
// a newer build of the program? A newer build replaces this one.
#include <fstream>

#include "app/shell/main_presenter.h"
#include "app/shell/self_update.h"
#include "common/cp1251.h"

namespace glossarion {

namespace {

// The server's date for the id "0" is compared with this build number.
constexpr uint32_t kProgramBuild = GLOSSARION_PROGRAM_BUILD;

}  // namespace

UpdateOutcome MainPresenter::CheckUpdates() {
    view_.ClearMessages();
    view_.Repaint();
    std::vector<std::string> lines;
    // Lines collected by the server queries are relayed from CP1251 and cleared, so each query
    // shows only its own.
    const auto forward = [&] {
        for (const std::string& line : lines) view_.AddMessage(Cp1251ToUtf16(line));
        lines.clear();
    };
    const uint32_t packageDate = GetServerDate(server_, selectedAppId_, lines);
    forward();
    // An installed date of 0 makes any later server date count as newer.
    AddMessage(packageDate > InstalledPackageDate() ? kMsgNewerTranslation : kMsgTranslationCurrent);
    const uint32_t build = GetServerDate(server_, "0", lines);
    forward();
    // An equal build is current too.
    if (build <= kProgramBuild) {
        AddMessage(kMsgProgramCurrent);
        return UpdateOutcome::Checked;
    }
    AddMessage(kMsgDownloadingProgram);
    view_.Repaint();
    // UpdateError carries its own table text; other errors show their UTF-8 description. Either
    // way no job starts.
    try {
        InstallProgramUpdate();
    } catch (const UpdateError& error) {
        desktop_.ShowError(error.Text());
        return UpdateOutcome::Failed;
    } catch (const Error& error) {
        desktop_.ShowError(Utf8ToUtf16(error.what()));
        return UpdateOutcome::Failed;
    }
    return UpdateOutcome::ProgramEnding;
}

// Download, unpack, delete the download, write the script, start it, save settings, then quit, so
// the script finds the old program ending.
void MainPresenter::InstallProgramUpdate() {
    const UpdateFiles files = UpdateFileNames(*messages_, place_.programName);
    const std::filesystem::path& folder = place_.programFolder;
    DownloadToFile(server_, ProgramUpdateAddress(*messages_), folder / files.download);
    UnpackProgramUpdate(folder / files.download, folder / files.newProgram, *messages_);
    std::error_code ignored;
    std::filesystem::remove(folder / files.download, ignored);
    {
        // Truncated so a leftover script is replaced; the block closes the file before it is
        // started.
        std::ofstream script(folder / files.script, std::ios::binary | std::ios::trunc);
        script << UpdateScript(place_.programName);
        if (!script.flush()) throw FileError("cannot write \"" + (folder / files.script).string() + "\"", 29);
    }
    desktop_.StartScript(folder, files.script);
    SaveSettings();
    desktop_.Quit();
}

}  // namespace glossarion
