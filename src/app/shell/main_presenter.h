#pragma once
// The main window's logic without a toolkit: start-up and the settings file,
// the access tabs and masking, the game list and its filter, the install,
// remove and run commands, the installed state of the buttons, and the
// update check. A view draws WindowState and forwards the user's changes;
// tests drive this class with recorders in place of the window.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/job_sinks.h"
#include "app/shell/window_state.h"
#include "app/shell/window_view.h"
#include "common/message_table.h"
#include "common/settings.h"
#include "install/KestrelThread.h"
#include "packages/server_queries.h"

namespace glossarion {

// Where the program and its data are.
struct ProgramPlace {
    std::filesystem::path programFolder;  // the update is unpacked here
    std::string programName;              // the executable's file name
    std::filesystem::path dataFolder;     // the settings file and Installers
};

enum class WindowLink { Homepage1, Homepage2, HomepageSteam, DonatePage };

enum class UpdateOutcome {
    Checked,         // the lines are shown; nothing else happened
    ProgramEnding,   // a newer build is in place and the program is ending
    Failed,          // a newer build could not be unpacked (error dialog shown)
};

// The settings line that points the program at another translation server
// (self-hosted servers and tests); the table's addresses follow it.
inline constexpr const char* kServerSettingName = "Server";

class MainPresenter {
public:
    MainPresenter(WindowView& view, Desktop& desktop, ProgramPlace place);
    MainPresenter(const MainPresenter&) = delete;
    MainPresenter& operator=(const MainPresenter&) = delete;
    ~MainPresenter();

    // FormCreate: builds the message table, loads the settings file,
    // restores the user's choices and the selection, sets the buttons.
    void Start();

    const std::string& SelectedAppId() const { return selectedAppId_; }
    const Settings& SettingsList() const { return settings_; }
    // From the start of a job until its end has refreshed the window.
    bool JobRunning() const { return job_ != nullptr && !jobDone_; }

    // The user's changes.
    void AccessTabChanged(int tab);
    void UserNameEdited(std::u16string text);
    void PasswordEdited(std::u16string text);
    void SavePasswordToggled(bool on);
    void HidePasswordToggled(bool on);
    void KansaiChosen(int index);
    void StoreChosen(int index);
    void DeckToggled(bool on);
    void FilterChosen(int index);
    // A click or double click on the game list: the shown row under it, or
    // nothing for empty space.
    void GameClicked(std::optional<size_t> shownRow);
    void Resized();
    void LinkClicked(WindowLink link);

    // The commands.
    void Install();
    void Remove();
    void Run();
    UpdateOutcome CheckUpdates();
    void RefreshGameState();

    // The window is about to close. While a job runs the answer is no: the
    // message box says that the window closes when the job ends, and it
    // does. Otherwise yes; the caller then saves the settings.
    bool CloseRequested();
    // Writes the settings file; throws FileError when it cannot.
    void SaveSettings();

private:
    void Show() { view_.ShowState(state_); }
    void AddMessage(size_t entry);
    void ApplyFilter();
    std::string ResolveGameFolder();
    void StartJob(bool removal);
    void JobFinished();
    void ReapJob();
    uint32_t InstalledPackageDate() const;
    std::string Entry(size_t index) const;  // Windows-1251 bytes
    void InstallProgramUpdate();

    WindowView& view_;
    Desktop& desktop_;
    ProgramPlace place_;
    std::shared_ptr<const TMessage> messages_;
    ServerConnection server_;
    std::filesystem::path settingsPath_;
    Settings settings_;
    WindowState state_;
    std::string selectedAppId_;
    int shownFilter_ = 0;
    bool firstResize_ = false;
    bool closePending_ = false;

    WindowThreadLog log_;
    WindowThreadBar archivesBar_;
    WindowThreadBar currentBar_;
    WindowThreadBar nestedBar_;
    std::unique_ptr<TKesThread> job_;
    bool jobDone_ = false;
};

}  // namespace glossarion
