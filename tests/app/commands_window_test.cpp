// Install, Remove and Run as the window runs them, against a local server.
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include "app/server_fixture.h"

namespace glossarion::test {
namespace {

TEST_F(ServerWindowTest, InstallAndRemoveHoldTheCommandsUntilTheJobEnds) {
    // A stored account, but the guest tab: the guest account is what the
    // server accepts. The game has no GOG edition, so the stored GOG choice
    // gives way to the Steam library.
    WriteServerSettings({"UserName=Ivan", "Password=wrong", "Store=1"});
    Open();
    Control<QTabBar>("tntbcntrl_Pass")->setCurrentIndex(0);
    ASSERT_EQ(form->Presenter().SelectedAppId(), kAppId);

    Control<QPushButton>("tntbt_install")->click();
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpStroreSteam")), 0);
    EXPECT_TRUE(form->Presenter().JobRunning());
    for (const char* name : {"tntbt_install", "tntbt_uninstall", "tntbt_update", "lv_Games"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    WaitForJob();
    EXPECT_EQ(MemoLines().back(), Entry(kMsgFinished));
    EXPECT_EQ(GameFile(), kTranslated);
    // The job sized the top bar to its one listed file (and emptied it at the end).
    EXPECT_EQ(Control<QProgressBar>("ArchivesBar")->maximum(), 1);
    EXPECT_FALSE(Enabled("tntbt_install"));
    EXPECT_TRUE(Enabled("tntbt_run"));
    EXPECT_TRUE(Enabled("tntbt_uninstall"));
    EXPECT_TRUE(Enabled("tntbt_update"));
    EXPECT_TRUE(Enabled("lv_Games"));

    Control<QPushButton>("tntbt_uninstall")->click();
    for (const char* name : {"tntbt_install", "tntbt_uninstall", "tntbt_update", "lv_Games"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    WaitForJob();
    EXPECT_EQ(MemoLines().back(), Entry(kMsgFinished));
    EXPECT_EQ(GameFile(), kOriginal);
    EXPECT_TRUE(Enabled("tntbt_install"));
    EXPECT_FALSE(Enabled("tntbt_run"));
    EXPECT_FALSE(Enabled("tntbt_uninstall"));
    EXPECT_TRUE(Enabled("lv_Games"));
}

TEST_F(ServerWindowTest, ClosingDuringAJobWaitsForItsEnd) {
    // Deck: the folder is the user's choice.
    std::filesystem::remove(SteamManifest());
    WriteServerSettings({"SteamDeck=1"});
    Open();
    Control<QPushButton>("tntbt_install")->click();
    EXPECT_EQ(desktop.browseTitles, std::vector<std::u16string>{u"Select Folder"});
    ASSERT_TRUE(form->Presenter().JobRunning());
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(MemoLines().contains("Идёт работа с переводом: окно закроется, когда она завершится."));
    WaitForJob();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 10000));
    EXPECT_EQ(GameFile(), kTranslated);
    // The settings were saved after the job had recorded the installation.
    EXPECT_NE(SettingsText().find("Installed_631510=0"), std::string::npos);
}

TEST_F(ServerWindowTest, NoKansaiChoiceStopsBeforeAnythingElse) {
    WriteServerSettings({"Kansai=-1", "UserName= Ivan ", "SteamDeck=1"});
    Open();
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpTextKansai")), -1);
    Control<QPushButton>("tntbt_install")->click();
    EXPECT_EQ(MemoLines(), (QStringList{Entry(kMsgChooseKansai1), Entry(kMsgChooseKansai2)}));
    EXPECT_TRUE(desktop.browseTitles.empty());
    EXPECT_EQ(Control<QLineEdit>("edtTitle1")->text(), " Ivan ");
    EXPECT_TRUE(server.AccessLog().empty());
}

TEST_F(ServerWindowTest, AccountIsTrimmedAndAMissingFolderIsReportedAfterTheUpdateCheck) {
    // No manifest in the Steam library: the game is not found.
    std::filesystem::remove(SteamManifest());
    WriteServerSettings({"UserName=  Ivan Petrov  ", "Password=\tpw  "});
    Open();
    Control<QPushButton>("tntbt_install")->click();
    EXPECT_EQ(Control<QLineEdit>("edtTitle1")->text(), "Ivan Petrov");
    EXPECT_EQ(Control<QLineEdit>("edtTitle2")->text(), "\tpw");
    EXPECT_EQ(MemoLines(), QStringList{Entry(kMsgNoGameFolder)});
    EXPECT_FALSE(form->Presenter().JobRunning());
    const std::vector<std::string> log = server.AccessLog(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("GET /glossarion/glo_getdate.php?game=631510 200"));
    EXPECT_TRUE(log[1].starts_with("GET /glossarion/glo_getdate.php?game=0 200"));
}

TEST_F(WindowTest, AnOldInstalledMarkerCountsAndIsRewritten) {
    WriteSettings({"Installed_631510"});
    Open();
    EXPECT_FALSE(Control<QWidget>("tntbt_install")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("tntbt_run")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("tntbt_uninstall")->isEnabled());
    EXPECT_EQ(form->Presenter().SettingsList().Lines(), std::vector<std::string>{"Installed_631510=0"});
}

TEST_F(WindowTest, RunOpensTheSteamAddressOrTheGogFolder) {
    WriteBytes(home.Path() / ".config/heroic/gog_store/installed.json",
               R"({"installed": [{"appName": "1103602225", "install_path": "/games/Yakuza 0"}]})");
    // Deck plays no part in Run; a game without a GOG edition runs on Steam
    // whatever the store choice said.
    WriteSettings({"Installed_631510=1", "Installed_638970=1", "Installed_834530=1", "Store=1",
                   "SteamDeck=1"});
    Open();
    Control<QPushButton>("tntbt_run")->click();
    EXPECT_EQ(RadioChoice(Control<QWidget>("tntrdgrpStroreSteam")), 0);

    Control<QComboBox>("cbb_loc_types")->setCurrentIndex(0);
    ClickGame("Yakuza 0");
    ChooseRadio(Control<QWidget>("tntrdgrpStroreSteam"), 1);
    Control<QPushButton>("tntbt_run")->click();
    ClickGame("Yakuza Kiwami");  // not in Heroic's list: nothing opens
    Control<QPushButton>("tntbt_run")->click();
    ChooseRadio(Control<QWidget>("tntrdgrpStroreSteam"), 0);
    Control<QPushButton>("tntbt_run")->click();

    EXPECT_EQ(desktop.opened, (std::vector<std::string>{"open steam://rungameid/631510",
                                                         "open /games/Yakuza 0",
                                                         "open steam://rungameid/834530"}));
    EXPECT_EQ(MemoLines().size(), 18);
}

TEST_F(WindowTest, LinkLabelsOpenTheirAddresses) {
    Open();
    // The donation link sits in the account group, which the guest tab disables.
    Control<QTabBar>("tntbcntrl_Pass")->setCurrentIndex(1);
    const std::pair<const char*, size_t> links[] = {
        {"lbl_homepage1", kMsgHomepage1},
        {"lbl_homepage2", kMsgHomepage2},
        {"lbl_homepage_steam", kMsgHomepageSteam},
        {"lbl_donate_page", kMsgDonatePage},
    };
    for (auto [name, entry] : links) {
        desktop.opened.clear();
        QTest::mouseClick(Control<QWidget>(name), Qt::LeftButton);
        EXPECT_EQ(desktop.opened, std::vector<std::string>{"open " + Entry(entry).toStdString()})
            << name;
    }
}

}  // namespace
}  // namespace glossarion::test
