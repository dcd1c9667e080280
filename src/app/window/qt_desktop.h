#pragma once
// The desktop around the window, through Qt: the desktop's opener for
// addresses and folders, the folder dialog, the error dialog, the update
// script and the end of the program. The shell verb is for a Windows view;
// the desktop's opener has none.
#include <QPointer>
#include <QWidget>

#include "app/shell/window_view.h"

namespace glossarion {

class QtDesktop final : public Desktop {
public:
    // Dialogs are shown over parent once it is set.
    void SetParent(QWidget* parent) { parent_ = parent; }

    std::string BrowseForFolder(const std::u16string& title) override;
    void Open(const std::u16string& verb, const std::string& target) override;
    void ShowError(const std::u16string& message) override;
    void StartScript(const std::filesystem::path& folder, const std::string& script) override;
    void Quit() override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace glossarion
