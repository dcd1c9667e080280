/*
 * The main window builds its controls, passes user actions to a MainPresenter and redraws itself
 * from each WindowState the presenter hands back. User-driven signals go through a guard that
 * drops them while ShowState writes a state into the controls, so these writes do not echo back to
 * the presenter as input. Other threads reach the window through RunOnWindowThread, which waits,
 * or PostToWindowThread, which queues. Closing asks the presenter first, then saves settings. The
 * destructor keeps the event loop running until no job runs.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QThread>

#include "app/Unit1.h"
#include "app/window/game_icons.h"
#include "app/window/link_label.h"
#include "app/window/radio_group.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "location/game_catalog.h"

namespace glossarion {

namespace {

QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }

void ShowText(QLineEdit* edit, const std::u16string& text) {
    // Setting the same text again would move the cursor under the user.
    if (edit->text() != ToQString(text)) edit->setText(ToQString(text));
}

}  // namespace

// Returns Tahoma at 8 points when the font database knows it. On systems other than Windows it
// first tries to register the font file from the wine fonts folder. Otherwise it returns the
// application's default font.
QFont ClientFont() {
#ifndef _WIN32
    // Debian's fonts-wine puts a Tahoma where fontconfig does not look.
    if (!QFontDatabase::families().contains("Tahoma")) {
        QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahoma.ttf");
    }
#endif
    // Checked again because registering the file can fail, for example when it is not installed;
    // the window then falls back to the default font.
    if (!QFontDatabase::families().contains("Tahoma")) return QApplication::font();
    return QFont("Tahoma", 8);
}

TForm1::TForm1(Desktop& desktop, ProgramPlace place, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      desktop_(desktop),
      presenter_(*this, desktop, std::move(place)) {
    setObjectName("Form1");
    setFont(ClientFont());
    resize(936, 640);
    setMinimumSize(900, 640);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // By now rect() is the 936 x 640 set above, so this offset puts the window's centre on the
        // centre of the primary screen's free area.
        move(screen->availableGeometry().center() - rect().center());
    }
    // ConnectHandlers connects to the control pointers that CreateControls sets, so controls must
    // exist before any handler is connected and before the presenter starts.
    CreateControls();
    ConnectHandlers();
    presenter_.Start();
}

TForm1::~TForm1() {
    // Pumps events and waits for more until the presenter reports no running job. A job blocked in
    // RunOnWindowThread therefore gets its call run here instead of waiting on a window that is
    // being torn down.
    while (presenter_.JobRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::ConnectHandlers() {
    MainPresenter& p = presenter_;
    // user(handler) returns a slot that forwards its arguments only while showing_ is false.
    // Signals raised because ShowState sets a control are therefore never mistaken for user input.
    auto user = [this](auto handler) {
        return [this, handler](auto... value) {
            if (!showing_) handler(value...);
        };
    };
    connect(tntbcntrl_Pass, &QTabBar::currentChanged, this,
            user([&p](int tab) { p.AccessTabChanged(tab); }));
    connect(edtTitle1, &QLineEdit::textEdited, this,
            user([&p](const QString& text) { p.UserNameEdited(text.toStdU16String()); }));
    connect(edtTitle2, &QLineEdit::textEdited, this,
            user([&p](const QString& text) { p.PasswordEdited(text.toStdU16String()); }));
    connect(chkSavePass, &QCheckBox::toggled, this, user([&p](bool on) { p.SavePasswordToggled(on); }));
    connect(chkHidePass, &QCheckBox::toggled, this, user([&p](bool on) { p.HidePasswordToggled(on); }));
    connect(tntrdgrpTextKansai, &RadioGroup::ItemChosen, this,
            user([&p](int index) { p.KansaiChosen(index); }));
    connect(tntrdgrpStroreSteam, &RadioGroup::ItemChosen, this,
            user([&p](int index) { p.StoreChosen(index); }));
    connect(chk_Deck, &QCheckBox::toggled, this, user([&p](bool on) { p.DeckToggled(on); }));
    connect(cbb_loc_types, &QComboBox::currentIndexChanged, this,
            user([&p](int index) { p.FilterChosen(index); }));
    // With single selection there is at most one selected item. Its position in the list, or
    // nullopt when nothing is selected, goes to the presenter. This is the list position, not the
    // catalog row kept in UserRole.
    connect(lv_Games, &QListWidget::itemSelectionChanged, this, user([this, &p] {
                const QList<QListWidgetItem*> selected = lv_Games->selectedItems();
                p.GameClicked(selected.isEmpty()
                                  ? std::nullopt
                                  : std::optional<size_t>(static_cast<size_t>(lv_Games->row(selected.front()))));
            }));
    // Buttons and links are connected without the guard, since ShowState never clicks them.
    connect(tntbt_install, &QPushButton::clicked, this, [&p] { p.Install(); });
    connect(tntbt_uninstall, &QPushButton::clicked, this, [&p] { p.Remove(); });
    connect(tntbt_run, &QPushButton::clicked, this, [&p] { p.Run(); });
    connect(tntbt_update, &QPushButton::clicked, this, [&p] { p.CheckUpdates(); });
    connect(lbl_homepage1, &LinkLabel::Clicked, this, [&p] { p.LinkClicked(WindowLink::Homepage1); });
    connect(lbl_homepage2, &LinkLabel::Clicked, this, [&p] { p.LinkClicked(WindowLink::Homepage2); });
    connect(lbl_homepage_steam, &LinkLabel::Clicked, this,
            [&p] { p.LinkClicked(WindowLink::HomepageSteam); });
    connect(lbl_donate_page, &LinkLabel::Clicked, this, [&p] { p.LinkClicked(WindowLink::DonatePage); });
}

void TForm1::ShowState(const WindowState& state) {
    // showing_ brackets every control write below, so the guarded slots ignore the change signals
    // these writes raise.
    showing_ = true;
    setWindowTitle(ToQString(state.caption));
    tntbcntrl_Pass->setCurrentIndex(state.accessTab);
    grp_Pass->setEnabled(state.accountEnabled);
    ShowText(edtTitle1, state.userName);
    ShowText(edtTitle2, state.password);
    chkSavePass->setChecked(state.savePassword);
    chkHidePass->setChecked(state.hidePassword);
    // Hiding applies the password echo mode to both the user name field and the password field.
    const QLineEdit::EchoMode echo = state.hidePassword ? QLineEdit::Password : QLineEdit::Normal;
    edtTitle1->setEchoMode(echo);
    edtTitle2->setEchoMode(echo);
    tntrdgrpTextKansai->SetItemIndex(state.kansai);
    tntrdgrpStroreSteam->SetItemIndex(state.store);
    tntrdgrpStroreSteam->setEnabled(state.storeEnabled);
    chk_Deck->setChecked(state.deck);
    cbb_loc_types->setCurrentIndex(state.filter);
    // The list is filled inside the guard, so its selection changes do not reach GameClicked.
    ShowGameList(state);
    tntbt_install->setEnabled(state.installEnabled);
    tntbt_run->setEnabled(state.runEnabled);
    tntbt_uninstall->setEnabled(state.uninstallEnabled);
    tntbt_update->setEnabled(state.updateEnabled);
    lv_Games->setEnabled(state.listEnabled);
    showing_ = false;
}

void TForm1::ShowGameList(const WindowState& state) {
    // The items are rebuilt only when the set of shown catalog rows changes. Otherwise only the
    // selection is updated, so items and icons are not recreated for every state.
    if (state.shownRows != shownRows_) {
        shownRows_ = state.shownRows;
        lv_Games->clear();
        const auto catalog = GameCatalog();
        for (size_t row : shownRows_) {
            auto* item = new QListWidgetItem(
                QString::fromUtf8(catalog[row].title.data(),
                                  static_cast<qsizetype>(catalog[row].title.size())),
                lv_Games);
            // Each item keeps its catalog row in UserRole. A row past the end of il_Games, for
            // example before LoadGameIcons has run, gets no icon.
            item->setData(Qt::UserRole, static_cast<int>(row));
            if (row < il_Games.size()) item->setIcon(il_Games[row]);
        }
    }
    // selectedRow is a position in the shown list; a negative value clears the selection.
    if (state.selectedRow >= 0) lv_Games->setCurrentRow(state.selectedRow);
    else lv_Games->clearSelection();
}

void TForm1::ClearMessages() { mmo1->clear(); }

void TForm1::AddMessage(const std::u16string& line) { mmo1->appendPlainText(ToQString(line)); }

void TForm1::Repaint() { repaint(); }

void TForm1::ScrollToSelectedGame() {
    if (QListWidgetItem* item = lv_Games->currentItem()) {
        lv_Games->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
}

// Fills il_Games in catalog order, so il_Games[row] belongs to catalog row row. A game whose name
// yields no icon still gets a null pixmap, which keeps the indices aligned.
void TForm1::LoadGameIcons(const std::u16string& resourcePrefix) {
    il_Games.clear();
    for (const CatalogGame& game : GameCatalog()) {
        il_Games.push_back(LoadIconResource(
            ToQString(resourcePrefix) +
            QString::fromUtf8(game.appId.data(), static_cast<qsizetype>(game.appId.size()))));
    }
}

// Maps each JobBar to its progress bar. Nested, and any value outside the listed cases, falls
// through to the nested bar.
ProgressBar& TForm1::Bar(JobBar bar) {
    switch (bar) {
    case JobBar::Archives: return *archivesBar_;
    case JobBar::Current: return *currentBar_;
    case JobBar::Nested: break;
    }
    return *nestedBar_;
}

// Runs call on the window's thread and returns once it has finished. On that thread the call is
// made directly, because a blocking queued call to the caller's own thread would never run.
// Capturing call by reference is enough, since this thread waits until the call is done.
void TForm1::RunOnWindowThread(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

// Queues call for the window's thread and returns at once. The function is moved into the queued
// invocation because the caller may be gone before it runs.
void TForm1::PostToWindowThread(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TForm1::CloseWindow() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
    // The presenter may refuse, for example while a job runs, and the window then stays open. A
    // failure to save settings is shown as an error but does not stop the close.
    if (!presenter_.CloseRequested()) {
        event->ignore();
        return;
    }
    try {
        presenter_.SaveSettings();
    } catch (const Error& error) {
        desktop_.ShowError(Utf8ToUtf16(error.what()));
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so the presenter sees the new size.
    QWidget::resizeEvent(event);
    presenter_.Resized();
}

}  // namespace glossarion
