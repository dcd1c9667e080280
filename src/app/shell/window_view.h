#pragma once
// What the presenter needs from a window and from the desktop around it.
// The Qt window implements both; tests put recorders in their place.
#include <filesystem>
#include <functional>
#include <string>

#include "app/shell/window_state.h"
#include "common/progress.h"

namespace glossarion {

enum class JobBar { Archives, Current, Nested };

class WindowView {
public:
    virtual ~WindowView() = default;

    // The presenter's state changed: show it.
    virtual void ShowState(const WindowState& state) = 0;
    // The message box mmo1.
    virtual void ClearMessages() = 0;
    virtual void AddMessage(const std::u16string& line) = 0;
    // Draws the window now: the update check blocks the window's thread.
    virtual void Repaint() = 0;
    // Scrolls the game list so that the selected game comes to its top-left.
    virtual void ScrollToSelectedGame() = 0;
    // Fills the game list's image list in catalog order from the icon
    // resources named resourcePrefix + app id.
    virtual void LoadGameIcons(const std::u16string& resourcePrefix) = 0;
    // The bar widgets; touched only on the window's thread.
    virtual ProgressBar& Bar(JobBar bar) = 0;

    // Runs call on the window's thread; called from another thread, it
    // returns once the window's thread has run it.
    virtual void RunOnWindowThread(const std::function<void()>& call) = 0;
    // Queues call for the window's thread and returns at once.
    virtual void PostToWindowThread(std::function<void()> call) = 0;
    virtual void CloseWindow() = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The folder browser rooted at the desktop; empty when cancelled.
    virtual std::string BrowseForFolder(const std::u16string& title) = 0;
    // Opens an address or a folder (native text) with the shell's verb;
    // failures are ignored.
    virtual void Open(const std::u16string& verb, const std::string& target) = 0;
    // The application's error dialog.
    virtual void ShowError(const std::u16string& message) = 0;
    // Starts the update script in folder, hidden and detached.
    virtual void StartScript(const std::filesystem::path& folder, const std::string& script) = 0;
    // Ends the program once the current event has been handled.
    virtual void Quit() = 0;
};

}  // namespace glossarion
