// The window's controls, their captions and their places. Controls keep
// these places whatever the window's size.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "app/Unit1.h"
#include "app/window/game_icons.h"
#include "app/window/link_label.h"
#include "app/window/radio_group.h"

namespace glossarion {

namespace {

// The message box's first text: notes for the user, one line each, the
// empty ones included.
constexpr const char16_t* kInitialMessages[] = {
    u"Гостевой доступ даётся только к условно бесплатным переводам.",
    u"",
    u"Пример передачи кансайского диалекта (Yakuza): «Чё ты сказал, приятель?! Ты действительно "
    u"хошь встати на пути у семьи ",
    u"Шимано и после остатися в живых?!».",
    u"",
    u"«Yakuza: Like a Dragon» – набор русских текстур, не переведённых в официальной русской "
    u"версии.",
    u"Доступ выдаётся всем, кто поддержал оба перевода: «Yakuza 0» и «Yakuza Kiwami».",
    u"",
    u"Во время установки игра не должна быть запущена.",
    u"Устанавливать нужно только и только на чистую английскую версию.",
    u"Перевод предназначен только для лицензионной копии игры в «Steam».",
    u"Запускайте данную программу от имени администратора, если её блокирует антивирус или "
    u"«Защитник Windows», то снимите ",
    u"блокировку (добавьте эту программу в исключения) – проблемы с установкой могут возникнуть "
    u"только из-за этого.",
    u"",
    u"Перевод предназначен для личного использования. Передача паролей, файлов или какой-либо "
    u"части перевода навсегда",
    u"лишит вас доступа ко всем переводам от «Kestrel Studio».",
    u"",
    u"Обо всех ошибках сообщайте в группе по переводу.",
};

// Names the widget and gives it a fixed geometry relative to its parent, then returns it with its
// own type, so each control is created, named and placed in one expression.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int x, int y, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Wraps a null-terminated UTF-16 literal in a QString.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

// Every control gets absolute pixel geometry. The game list group fills the left column up to x
// 376, and everything else sits in a right column from x 386 to x 928. In each combo box, tab bar
// and radio group, the order of items is the index the presenter receives through the signals and
// sends back through ShowState.
void TForm1::CreateControls() {
    TntGroupBox_GameList = Place(new QGroupBox(Text(u"Список игр"), this), "TntGroupBox_GameList",
                                 8, 6, 368, 600);
    cbb_loc_types = Place(new QComboBox(TntGroupBox_GameList), "cbb_loc_types", 10, 20, 348, 22);
    // The four filters have positions 0 to 3, and that is the index given to FilterChosen and read
    // from state.filter.
    cbb_loc_types->addItems({Text(u"Все переводы"), Text(u"Готовые переводы"),
                             Text(u"Гостевые переводы"), Text(u"Разрабатываемые переводы")});
    lv_Games = Place(new QListWidget(TntGroupBox_GameList), "lv_Games", 10, 50, 348, 540);
    // Icon mode with a fixed 164 x 90 grid fits two columns in the 348-pixel width. Adjust lays
    // the items out again when the list is resized, and Static stops the user from dragging them.
    lv_Games->setViewMode(QListView::IconMode);
    lv_Games->setIconSize(QSize(kIconSize, kIconSize));
    lv_Games->setGridSize(QSize(164, 90));
    lv_Games->setMovement(QListView::Static);
    lv_Games->setResizeMode(QListView::Adjust);
    lv_Games->setWordWrap(true);
    // Single selection keeps selectedItems to at most one item, which the selection handler relies
    // on.
    lv_Games->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays as visible when the list loses the focus.
    QPalette listPalette = lv_Games->palette();
    listPalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         listPalette.color(QPalette::Active, QPalette::Highlight));
    listPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         listPalette.color(QPalette::Active, QPalette::HighlightedText));
    lv_Games->setPalette(listPalette);

    // A bare tab bar without pages. Tabs 0 and 1 are the indices sent to AccessTabChanged and set
    // from state.accessTab.
    tntbcntrl_Pass = Place(new QTabBar(this), "tntbcntrl_Pass", 386, 8, 542, 26);
    tntbcntrl_Pass->addTab(Text(u"Гостевой доступ"));
    tntbcntrl_Pass->addTab(Text(u"Персональный доступ"));
    tntbcntrl_Pass->setDrawBase(false);
    tntbcntrl_Pass->setExpanding(false);
    tntbcntrl_Pass->setDocumentMode(true);

    grp_Pass = Place(new QGroupBox(Text(u"Ваши данные"), this), "grp_Pass", 386, 38, 542, 78);
    lbl_login = Place(new QLabel(Text(u"Имя пользователя"), grp_Pass), "lbl_login", 12, 22, 116, 18);
    edtTitle1 = Place(new QLineEdit(grp_Pass), "edtTitle1", 130, 20, 200, 21);
    lbl_password = Place(new QLabel(Text(u"Пароль"), grp_Pass), "lbl_password", 12, 48, 116, 18);
    edtTitle2 = Place(new QLineEdit(grp_Pass), "edtTitle2", 130, 46, 200, 21);
    chkSavePass = Place(new QCheckBox(Text(u"Запомнить имя и пароль"), grp_Pass), "chkSavePass",
                        344, 21, 190, 18);
    chkHidePass = Place(new QCheckBox(Text(u"Скрыть"), grp_Pass), "chkHidePass", 344, 47, 90, 18);
    lbl_donate_page = Place(new LinkLabel(Text(u"Получить доступ"), grp_Pass), "lbl_donate_page",
                            436, 48, 100, 16);

    // tntrdgrp1 is fixed at its first item and disabled. No handler is connected to it, and
    // ShowState never changes it.
    tntrdgrp1 = Place(new RadioGroup(Text(u"Передача японских слов"),
                                     {Text(u"Авторская"), Text(u"По системе Поливанова")}, this),
                      "tntrdgrp1", 386, 122, 186, 64);
    tntrdgrp1->SetItemIndex(0);
    tntrdgrp1->setEnabled(false);
    tntrdgrpTextKansai = Place(new RadioGroup(Text(u"Передача кансайского диалекта"),
                                              {Text(u"Авторская"), Text(u"Отсутствует")}, this),
                               "tntrdgrpTextKansai", 580, 122, 200, 64);
    // The two store names are plain ASCII literals that convert to QString directly. Index 0 or 1
    // goes to StoreChosen and comes back as state.store.
    tntrdgrpStroreSteam = Place(new RadioGroup(Text(u"Издание игры"), {"Steam", "GOG"}, this),
                                "tntrdgrpStroreSteam", 788, 122, 84, 64);
    chk_Deck = Place(new QCheckBox("Deck", this), "chk_Deck", 878, 144, 50, 18);

    tntbt_install = Place(new QPushButton(Text(u"Установить перевод"), this), "tntbt_install",
                          386, 194, 130, 28);
    tntbt_run = Place(new QPushButton(Text(u"Запустить игру"), this), "tntbt_run", 523, 194, 130, 28);
    tntbt_uninstall = Place(new QPushButton(Text(u"Удалить перевод"), this), "tntbt_uninstall", 660,
                            194, 130, 28);
    tntbt_update = Place(new QPushButton(Text(u"Проверить обновления"), this), "tntbt_update", 797,
                         194, 131, 28);

    grp1 = Place(new QGroupBox(Text(u"Установка"), this), "grp1", 386, 228, 542, 130);
    tntstctxt3 = Place(new QLabel(Text(u"Обработано игровых архивов"), grp1), "tntstctxt3", 12, 18,
                       400, 16);
    // The three bars are KesProgressBar objects kept as archivesBar_, currentBar_ and nestedBar_,
    // and Bar() hands them out by JobBar.
    archivesBar_ = Place(new KesProgressBar(grp1), "ArchivesBar", 12, 35, 518, 14);
    tntstctxt1 = Place(new QLabel(Text(u"Обработка текущего игрового архива"), grp1), "tntstctxt1",
                       12, 55, 400, 16);
    currentBar_ = Place(new KesProgressBar(grp1), "CurrentBar", 12, 72, 518, 14);
    tntstctxt2 = Place(new QLabel(Text(u"Обработка вложенного игрового архива"), grp1),
                       "tntstctxt2", 12, 92, 400, 16);
    nestedBar_ = Place(new KesProgressBar(grp1), "NestedBar", 12, 109, 518, 14);

    // A read-only message log that starts with the fixed notes, one appended line per entry.
    mmo1 = Place(new QPlainTextEdit(this), "mmo1", 386, 366, 542, 240);
    mmo1->setReadOnly(true);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const char16_t* line : kInitialMessages) mmo1->appendPlainText(Text(line));
    // Moving the cursor back to the start leaves the view at the first note rather than at the
    // last line appended.
    mmo1->moveCursor(QTextCursor::Start);

    lbl_homepage1 = Place(new LinkLabel(Text(u"Группа «Kestrel Studio» в «ВК»"), this),
                          "lbl_homepage1", 12, 616, 200, 16);
    lbl_homepage_steam = Place(new LinkLabel(Text(u"Группа «Kestrel Studio» в «Steam»"), this),
                               "lbl_homepage_steam", 220, 616, 220, 16);
    lbl_homepage2 = Place(new LinkLabel(Text(u"Поддержать проект или поблагодарить"), this),
                          "lbl_homepage2", 690, 616, 238, 16);
    // Right-aligned, so the text ends at x 928, the same right edge as the right column (690 +
    // 238).
    lbl_homepage2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace glossarion
