#pragma once
// TForm1, the program's one window: the game list, the access choice, the
// translation options, the commands, three progress bars and the message
// box. Its logic is MainPresenter's; this class draws the presenter's state,
// forwards the user's changes, and carries the install job's calls over to
// the window's thread.
#include <QListWidget>
#include <QWidget>
#include <vector>

#include "app/shell/main_presenter.h"
#include "app/window/kes_progress_bar.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace glossarion {

class LinkLabel;
class RadioGroup;

// The window's client font: Tahoma 8 pt, or the default font where there is
// no Tahoma.
QFont ClientFont();

class TForm1 final : public QWidget, public WindowView {
    Q_OBJECT
public:
    // Creates the controls and runs the start-up (FormCreate).
    TForm1(Desktop& desktop, ProgramPlace place, QWidget* parent = nullptr);
    // A window destroyed while a job runs keeps serving the job's calls
    // until it has ended, so the worker never outlives what it uses.
    ~TForm1() override;

    MainPresenter& Presenter() { return presenter_; }

    void ShowState(const WindowState& state) override;
    void ClearMessages() override;
    void AddMessage(const std::u16string& line) override;
    void Repaint() override;
    void ScrollToSelectedGame() override;
    void LoadGameIcons(const std::u16string& resourcePrefix) override;
    ProgressBar& Bar(JobBar bar) override;
    void RunOnWindowThread(const std::function<void()>& call) override;
    void PostToWindowThread(std::function<void()> call) override;
    void CloseWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void ShowGameList(const WindowState& state);

    Desktop& desktop_;

    QGroupBox* TntGroupBox_GameList = nullptr;
    QComboBox* cbb_loc_types = nullptr;
    QListWidget* lv_Games = nullptr;
    QGroupBox* grp1 = nullptr;
    QLabel* tntstctxt3 = nullptr;
    QLabel* tntstctxt1 = nullptr;
    QLabel* tntstctxt2 = nullptr;
    KesProgressBar* archivesBar_ = nullptr;
    KesProgressBar* currentBar_ = nullptr;
    KesProgressBar* nestedBar_ = nullptr;
    QTabBar* tntbcntrl_Pass = nullptr;
    QGroupBox* grp_Pass = nullptr;
    QLabel* lbl_login = nullptr;
    QLineEdit* edtTitle1 = nullptr;
    QLabel* lbl_password = nullptr;
    QLineEdit* edtTitle2 = nullptr;
    QCheckBox* chkSavePass = nullptr;
    QCheckBox* chkHidePass = nullptr;
    QPushButton* tntbt_install = nullptr;
    QPushButton* tntbt_run = nullptr;
    QPushButton* tntbt_uninstall = nullptr;
    QPushButton* tntbt_update = nullptr;
    RadioGroup* tntrdgrp1 = nullptr;
    RadioGroup* tntrdgrpTextKansai = nullptr;
    RadioGroup* tntrdgrpStroreSteam = nullptr;
    QCheckBox* chk_Deck = nullptr;
    QPlainTextEdit* mmo1 = nullptr;
    LinkLabel* lbl_homepage1 = nullptr;
    LinkLabel* lbl_homepage2 = nullptr;
    LinkLabel* lbl_homepage_steam = nullptr;
    LinkLabel* lbl_donate_page = nullptr;

    // il_Games: the icons in catalog order; a game's image index is its row.
    std::vector<QPixmap> il_Games;
    std::vector<size_t> shownRows_;
    // Set while the presenter's state is drawn, so that the controls'
    // change signals are not taken for the user's.
    bool showing_ = false;

    MainPresenter presenter_;
};

}  // namespace glossarion
