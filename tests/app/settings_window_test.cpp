// Start-up and close: the settings file read into the controls and written
// back from them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "app/window_fixture.h"

namespace glossarion::test {
namespace {

// Every lookup goes through Control, which finds the widget by object name, so these tables pin
// the names the other tests rely on as well as the captions shown for them.
TEST_F(WindowTest, ControlsCarryTheirNamesAndCaptions) {
    Open();
    const std::pair<const char*, const char*> groups[] = {
        {"TntGroupBox_GameList", "Список игр"},  {"grp1", "Установка"},
        {"grp_Pass", "Ваши данные"},              {"tntrdgrp1", "Передача японских слов"},
        {"tntrdgrpTextKansai", "Передача кансайского диалекта"},
        {"tntrdgrpStroreSteam", "Издание игры"},
    };
    // The streamed name tells which pair failed, since a failure inside the loop otherwise reports
    // only this line.
    for (auto [name, title] : groups) EXPECT_EQ(Control<QGroupBox>(name)->title(), title) << name;
    const std::pair<const char*, const char*> texts[] = {
        {"tntstctxt3", "Обработано игровых архивов"},
        {"tntstctxt1", "Обработка текущего игрового архива"},
        {"tntstctxt2", "Обработка вложенного игрового архива"},
        {"lbl_login", "Имя пользователя"},
        {"lbl_password", "Пароль"},
        {"lbl_homepage1", "Группа «Kestrel Studio» в «ВК»"},
        {"lbl_homepage2", "Поддержать проект или поблагодарить"},
        {"lbl_homepage_steam", "Группа «Kestrel Studio» в «Steam»"},
        {"lbl_donate_page", "Получить доступ"},
    };
    for (auto [name, text] : texts) EXPECT_EQ(Control<QLabel>(name)->text(), text) << name;
    const std::pair<const char*, const char*> buttons[] = {
        {"tntbt_install", "Установить перевод"},    {"tntbt_run", "Запустить игру"},
        {"tntbt_uninstall", "Удалить перевод"},     {"tntbt_update", "Проверить обновления"},
        {"chkSavePass", "Запомнить имя и пароль"}, {"chkHidePass", "Скрыть"},
        {"chk_Deck", "Deck"},
    };
    // QAbstractButton covers push buttons and check boxes alike, so one table holds both kinds.
    for (auto [name, text] : buttons) {
        EXPECT_EQ(Control<QAbstractButton>(name)->text(), text) << name;
    }
    // The three bars are only required to exist under these names; asking for QWidget leaves their
    // type open.
    for (const char* bar : {"ArchivesBar", "CurrentBar", "NestedBar"}) {
        EXPECT_NE(Control<QWidget>(bar), nullptr);
    }
    EXPECT_EQ(Control<QTabBar>("tntbcntrl_Pass")->tabText(1), "Персональный доступ");
    EXPECT_EQ(Control<QComboBox>("cbb_loc_types")->itemText(3), "Разрабатываемые переводы");
    // This group starts disabled yet still has a choice: RadioChoice returns 0 for its first radio
    // button, not -1.
    EXPECT_FALSE(Control<QWidget>("tntrdgrp1")->isEnabled());
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrp1")), 0);

    const QStringList memo = MemoLines();
    // split('\n') gives 18 parts for exactly seventeen line breaks; ASSERT stops the test before
    // memo[17] could be read past the end.
    ASSERT_EQ(memo.size(), 18);
    // The expected text ends in a space: the memo breaks this example in mid-sentence, and the
    // comparison keeps the break exactly where it is.
    EXPECT_EQ(memo[2], "Пример передачи кансайского диалекта (Yakuza): «Чё ты сказал, приятель?! "
                       "Ты действительно хошь встати на пути у семьи ");
    EXPECT_EQ(memo[17], "Обо всех ошибках сообщайте в группе по переводу.");

    EXPECT_EQ(form->windowTitle(), "Глоссарион — сборка 31");
    // The window opens at 936x640 with a 900x640 minimum, so it can only lose 36 pixels of width
    // and none of height.
    EXPECT_EQ(form->size(), QSize(936, 640));
    EXPECT_EQ(form->minimumSize(), QSize(900, 640));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowTest, FirstStartTakesTheDefaultsAndLeavesASettingsFile) {
    Open();
    EXPECT_EQ(Control<QTabBar>("tntbcntrl_Pass")->currentIndex(), 0);
    EXPECT_FALSE(Control<QWidget>("grp_Pass")->isEnabled());
    EXPECT_EQ(Control<QComboBox>("cbb_loc_types")->currentText(), "Гостевые переводы");
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpTextKansai")), 1);
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpStroreSteam")), 0);
    EXPECT_FALSE(Control<QCheckBox>("chk_Deck")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("chkSavePass")->isChecked());
    // 638970 is no guest game, so the guest list's only game is selected.
    EXPECT_EQ(ShownTitles(), QStringList{"Devil May Cry HD Collection"});
    EXPECT_EQ(SelectedTitle(), "Devil May Cry HD Collection");
    EXPECT_EQ(form->Presenter().SelectedAppId(), "631510");
    // Start-up reads the file but writes nothing; it appears only when the window closes.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    ASSERT_TRUE(form->close());
    EXPECT_EQ(SettingsText(), "Kansai=1\r\nSteamDeck=0\r\nAppId=631510\r\nFilter=2\r\nStore=0\r\n");
}

TEST_F(WindowTest, ChoicesSurviveARestartAndForgettingDropsTheAccount) {
    Open();
    Control<QTabBar>("tntbcntrl_Pass")->setCurrentIndex(1);
    TypeInto(Control<QLineEdit>("edtTitle1"), "Иван");
    TypeInto(Control<QLineEdit>("edtTitle2"), "секрет");
    Control<QCheckBox>("chkSavePass")->click();
    Control<QCheckBox>("chkHidePass")->click();
    ChooseRadio(Control<QWidget>("tntrdgrpTextKansai"), 0);
    // ClickGame asserts exactly one match, so this game must be listed under the filter that the
    // personal tab has just set.
    ClickGame("Yakuza 0");
    ChooseRadio(Control<QWidget>("tntrdgrpStroreSteam"), 1);
    Control<QCheckBox>("chk_Deck")->click();

    // Reopen closes the form, which writes the file, then builds a new form that reads it. The
    // assertions below therefore check both the file and what the new form made of it.
    Reopen();
    // The order is the fresh-file order of the first test with the account lines in front.
    // HidePassword is a bare line with no value, and Filter=1 follows the tab change.
    EXPECT_EQ(SettingsText(),
              "UserName=Иван\r\nPassword=секрет\r\nHidePassword\r\nKansai=0\r\nSteamDeck=1\r\n"
              "AppId=638970\r\nFilter=1\r\nStore=1\r\n");
    EXPECT_EQ(Control<QTabBar>("tntbcntrl_Pass")->currentIndex(), 1);
    EXPECT_TRUE(Control<QWidget>("grp_Pass")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("edtTitle1")->text(), "Иван");
    EXPECT_EQ(Control<QLineEdit>("edtTitle2")->text(), "секрет");
    EXPECT_TRUE(Control<QCheckBox>("chkSavePass")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("chkHidePass")->isChecked());
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpTextKansai")), 0);
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpStroreSteam")), 1);
    EXPECT_TRUE(Control<QCheckBox>("chk_Deck")->isChecked());
    EXPECT_EQ(SelectedTitle(), "Yakuza 0");

    // Unticking chkSavePass and restarting must drop the saved account, so the window falls back
    // to tab 0 with an empty name.
    Control<QCheckBox>("chkSavePass")->click();
    Reopen();
    EXPECT_EQ(SettingsText().find("UserName"), std::string::npos);
    // The search includes '=' so that the HidePassword line, which contains "Password", is not
    // taken for the password value.
    EXPECT_EQ(SettingsText().find("Password="), std::string::npos);
    EXPECT_EQ(Control<QTabBar>("tntbcntrl_Pass")->currentIndex(), 0);
    EXPECT_EQ(Control<QLineEdit>("edtTitle1")->text(), "");
}

TEST_F(WindowTest, AStoredUserNameOpensThePersonalTabWithItsFilter) {
    // Without a password the check box stays unticked; the stored filter
    // only moves the selection on its way to the personal tab's filter.
    WriteSettings({"UserName=Ivan", "Filter=3", "AppId=2058180"});
    Open();
    // A stored UserName alone is enough to open the personal tab.
    EXPECT_EQ(Control<QTabBar>("tntbcntrl_Pass")->currentIndex(), 1);
    EXPECT_FALSE(Control<QCheckBox>("chkSavePass")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtTitle1")->text(), "Ivan");
    EXPECT_EQ(Control<QComboBox>("cbb_loc_types")->currentText(), "Готовые переводы");
    // The selection lands on the game whose id is the stored AppId.
    EXPECT_EQ(SelectedTitle(), "Bullet Witch");
}

// "yes", "GOG" and "x" do not parse, so defaults are used; "01" parses as 1. AppId 999 matches no
// listed game, so the guest list's game is chosen. The bare NoKansai line is removed on close.
TEST_F(WindowTest, StoredValuesThatAreNoNumbersCountAsAbsentAndNoKansaiGoes) {
    WriteSettings({"NoKansai", "Kansai=yes", "SteamDeck=01", "Store=GOG", "Filter=x",
                   "AppId=999", "Installed_696180=0", "Custom=kept"});
    Open();
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpTextKansai")), 1);
    EXPECT_TRUE(Control<QCheckBox>("chk_Deck")->isChecked());  // 01 holds 1
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpStroreSteam")), 0);
    EXPECT_EQ(SelectedTitle(), "Devil May Cry HD Collection");
    ASSERT_TRUE(form->close());
    // Known keys are rewritten in place, so the order is the file's own, not the fresh-file order.
    // SteamDeck=01 comes back as 1, and the unknown lines stay where they were.
    EXPECT_EQ(SettingsText(),
              "Kansai=1\r\nSteamDeck=1\r\nStore=0\r\nFilter=2\r\nAppId=631510\r\n"
              "Installed_696180=0\r\nCustom=kept\r\n");
}

TEST_F(WindowTest, HidingMasksBothEdits) {
    // The stored HidePassword line ticks the box on open and masks the user name edit as well as
    // the password edit.
    WriteSettings({"HidePassword", "UserName=Ivan", "Password=pw"});
    Open();
    auto* user = Control<QLineEdit>("edtTitle1");
    auto* password = Control<QLineEdit>("edtTitle2");
    EXPECT_EQ(user->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Each click switches both edits together, in both directions.
    Control<QCheckBox>("chkHidePass")->click();
    EXPECT_EQ(user->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    Control<QCheckBox>("chkHidePass")->click();
    EXPECT_EQ(user->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace glossarion::test
