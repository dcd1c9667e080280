// Install, Remove and Run, the buttons' installed state, and the life of
// the install job as the window sees it.
#include <charconv>

#include "app/shell/main_presenter.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/text.h"
#include "location/KestrelSteam.h"
#include "location/game_catalog.h"

namespace glossarion {

namespace {

// When the access tab is not the personal one, the job signs in with these fixed guest credentials
// instead of the typed ones.
constexpr const char* kGuestUser = "Guest";
constexpr const char* kGuestPassword = "Kofe-bez-sahara-da";
constexpr const char16_t* kFolderBrowserTitle = u"Select Folder";
constexpr const char16_t* kClosesAfterJob =
    u"Идёт работа с переводом: окно закроется, когда она завершится.";

}  // namespace

void MainPresenter::RefreshGameState() {
    // The worker owns the settings list until its end refreshes the window.
    if (JobRunning()) return;
    // The store choice is offered only for a game with a GOG id; StartJob and Run fall back to
    // Steam otherwise.
    state_.storeEnabled = !GogIdOf(selectedAppId_).empty();
    const std::string installedKey = Entry(kMsgInstalledPrefix) + selectedAppId_;
    // A bare key line is rewritten as key=0 so the name lookup finds it; the game then counts as
    // installed whatever its value.
    if (int bare = settings_.IndexOfLine(installedKey); bare >= 0) {
        settings_.Delete(bare);
        settings_.Add(installedKey + "=0");
    }
    const bool installed = settings_.IndexOfName(installedKey) >= 0;
    state_.installEnabled = !installed;
    state_.runEnabled = installed;
    state_.uninstallEnabled = installed;
    state_.updateEnabled = true;
    state_.listEnabled = true;
    Show();
}

uint32_t MainPresenter::InstalledPackageDate() const {
    const std::string value = settings_.Value(Entry(kMsgDatePrefix) + selectedAppId_);
    uint32_t date = 0;
    // Only a value made wholly of decimal digits that fits 32 bits counts; an absent value, "12x"
    // or an overflow give 0.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), date);
    return error == std::errc() && end == value.data() + value.size() ? date : 0;
}

std::string MainPresenter::ResolveGameFolder() {
    // Steam with the deck option asks the user for the folder (empty when cancelled); store -1
    // finds no folder, and StartJob reports that.
    if (state_.store == 0 && state_.deck) return desktop_.BrowseForFolder(kFolderBrowserTitle);
    if (state_.store == 0) return FindSteamGameFolder(selectedAppId_);
    if (state_.store == 1) return FindGogGameFolder(GogIdOf(selectedAppId_));
    return {};
}

void MainPresenter::Install() { StartJob(false); }

void MainPresenter::Remove() { StartJob(true); }

void MainPresenter::StartJob(bool removal) {
    if (JobRunning()) return;
    view_.ClearMessages();
    if (state_.kansai < 0) {
        AddMessage(kMsgChooseKansai1);
        AddMessage(kMsgChooseKansai2);
        return;
    }
    state_.userName = TrimSpaces(state_.userName);
    state_.password = TrimSpaces(state_.password);
    if (!state_.storeEnabled) state_.store = 0;
    Show();

    std::string folder;
    std::u16string locateError;
    try {
        // A search that throws is not reported yet: CheckUpdates clears the message box, so the
        // error is held and shown after it.
        folder = ResolveGameFolder();
    } catch (const Error& error) {
        locateError = Utf8ToUtf16(error.what());
    }
    // A failed check, or a newer build that is about to replace the program, starts no job.
    if (CheckUpdates() != UpdateOutcome::Checked) return;
    view_.ClearMessages();
    view_.Repaint();
    if (folder.empty()) {
        if (!locateError.empty()) view_.AddMessage(locateError);
        AddMessage(kMsgNoGameFolder);
        return;
    }

    // A worker that has finished but not yet been joined is joined before job_ is replaced.
    ReapJob();
    job_ = std::make_unique<TKesThread>();
    jobDone_ = false;
    TKesThread& job = *job_;
    // OnFinished runs on the worker's thread; RunOnWindowThread makes it wait until JobFinished
    // has run on the window's thread.
    job.OnFinished = [this] { view_.RunOnWindowThread([this] { JobFinished(); }); };
    job.Log = &log_;
    job.AppId = selectedAppId_;
    if (state_.accessTab == kPersonalTab) {
        job.UserName = Utf16ToCp1251(state_.userName);
        job.Password = Utf16ToCp1251(state_.password);
    } else {
        job.UserName = kGuestUser;
        job.Password = kGuestPassword;
    }
    job.GameFolder = folder;
    job.Store = static_cast<uint8_t>(state_.store);
    job.ArchivesBar = &archivesBar_;
    job.CurrentBar = &currentBar_;
    job.NestedBar = &nestedBar_;
    job.Kansai = state_.kansai == kKansaiAuthor;
    job.LocalDate = InstalledPackageDate();
    job.ReportFound = false;
    job.Messages = messages_;
    job.Quiet = !removal;
    job.Removal = removal;
    job.SettingsRef = &settings_;
    job.ProgramFolder = place_.dataFolder;
    job.Server = server_;
    job.Start();

    // Run keeps its state; the rest stays off until RefreshGameState runs at the job's end.
    state_.installEnabled = false;
    state_.uninstallEnabled = false;
    state_.updateEnabled = false;
    state_.listEnabled = false;
    Show();
}

// Runs on the window's thread while the worker waits in its last call.
void MainPresenter::JobFinished() {
    jobDone_ = true;
    RefreshGameState();
    // The worker is still inside this call: it can only be joined later.
    view_.PostToWindowThread([this] { ReapJob(); });
}

void MainPresenter::ReapJob() {
    // Nothing to do without a job or before JobFinished; after the join, a close asked for during
    // the job is carried out.
    if (job_ == nullptr || !jobDone_) return;
    job_->Join();
    job_.reset();
    if (closePending_) {
        closePending_ = false;
        view_.CloseWindow();
    }
}

bool MainPresenter::CloseRequested() {
    // False keeps the window open; the flag makes ReapJob close it once the job is joined.
    if (!JobRunning()) return true;
    if (!closePending_) view_.AddMessage(kClosesAfterJob);
    closePending_ = true;
    return false;
}

void MainPresenter::Run() {
    if (!state_.storeEnabled) {
        state_.store = 0;
        Show();
    }
    // Steam opens its run address, built from the table's prefix and the app id; GOG opens the
    // game's folder; store -1 does nothing.
    const std::u16string& verb = (*messages_)[kMsgShellVerb];
    if (state_.store == 0) {
        desktop_.Open(verb, Utf16ToUtf8((*messages_)[kMsgSteamRunPrefix]) + selectedAppId_);
    } else if (state_.store == 1) {
        std::string folder;
        try {
            folder = FindGogGameFolder(GogIdOf(selectedAppId_));
        } catch (const Error&) {
            // Run reports nothing; a list that cannot be read finds no game.
        }
        if (!folder.empty()) desktop_.Open(verb, folder);
    }
}

}  // namespace glossarion
