// The game list: filters, selection, icons and the store choice.
#include <QComboBox>
#include <QTabBar>

#include "app/window/game_icons.h"
#include "app/window_fixture.h"

namespace glossarion::test {
namespace {

// Steps the filter through its four entries. Each entry must show exactly its expected titles in
// that order, and every shown row must carry an icon.
TEST_F(WindowTest, EachFilterListsItsGamesInCatalogOrderWithTheirIcons) {
    Open();
    const QStringList expected[] = {
        {"Bullet Witch", "Devil May Cry HD Collection", "Judgment", "Lost Judgment",
         "Like a Dragon: Ishin!", "Yakuza 0", "Yakuza Kiwami", "Yakuza Kiwami 2",
         "Yakuza 3 Remastered", "Yakuza 4 Remastered", "Yakuza 5 Remastered",
         "Yakuza 6: The Song of Life", "Yakuza 7: Like a Dragon"},
        {"Bullet Witch", "Devil May Cry HD Collection", "Yakuza 0", "Yakuza Kiwami",
         "Yakuza 3 Remastered", "Yakuza 4 Remastered", "Yakuza 7: Like a Dragon"},
        {"Devil May Cry HD Collection"},
        {"Judgment", "Lost Judgment", "Like a Dragon: Ishin!", "Yakuza Kiwami 2",
         "Yakuza 5 Remastered", "Yakuza 6: The Song of Life"},
    };
    auto* filter = Control<QComboBox>("cbb_loc_types");
    auto* list = Control<QListWidget>("lv_Games");
    for (int index = 0; index < 4; ++index) {
        filter->setCurrentIndex(index);
        EXPECT_EQ(ShownTitles(), expected[index]) << index;
        for (int row = 0; row < list->count(); ++row) {
            EXPECT_FALSE(list->item(row)->icon().isNull());
            if (list->item(row)->text() == "Yakuza 7: Like a Dragon") {
                // The value stays 12 under every filter while the row changes, 13th of 13 under
                // entry 0 and 7th of 7 under entry 1. This matches its zero-based place in the
                // first list, so the role holds the catalog position rather than the row.
                EXPECT_EQ(list->item(row)->data(Qt::UserRole).toInt(), 12);
            }
        }
    }
}

TEST_F(WindowTest, SelectionFollowsTheFilterAndSurvivesAClickOnEmptySpace) {
    // 834530 is the id that the later SelectedAppId check ties to Yakuza Kiwami.
    WriteSettings({"AppId=834530"});
    Open();
    auto* filter = Control<QComboBox>("cbb_loc_types");
    filter->setCurrentIndex(0);
    // The guest tab's filter dropped the stored game for its only one.
    EXPECT_EQ(SelectedTitle(), "Devil May Cry HD Collection");
    ClickGame("Yakuza Kiwami");
    filter->setCurrentIndex(1);
    EXPECT_EQ(SelectedTitle(), "Yakuza Kiwami");
    // Clearing the list's selection must not drop the chosen game, either in the list or in the
    // presenter.
    Control<QListWidget>("lv_Games")->clearSelection();
    EXPECT_EQ(SelectedTitle(), "Yakuza Kiwami");
    EXPECT_EQ(form->Presenter().SelectedAppId(), "834530");
    // Switching to the second tab keeps the choice, and the store choice is enabled for this game.
    Control<QTabBar>("tntbcntrl_Pass")->setCurrentIndex(1);
    EXPECT_EQ(SelectedTitle(), "Yakuza Kiwami");
    EXPECT_TRUE(Control<QWidget>("tntrdgrpStroreSteam")->isEnabled());
    // Back on the first tab the list narrows to one title, and the selection moves to it.
    Control<QTabBar>("tntbcntrl_Pass")->setCurrentIndex(0);
    EXPECT_EQ(ShownTitles(), QStringList{"Devil May Cry HD Collection"});
    EXPECT_EQ(SelectedTitle(), "Devil May Cry HD Collection");
    // The buttons and the store choice follow the game the filter selected.
    EXPECT_FALSE(Control<QWidget>("tntrdgrpStroreSteam")->isEnabled());
}

TEST_F(WindowTest, StoreChoiceIsOfferedOnlyForGamesWithAGogEdition) {
    Open();
    Control<QComboBox>("cbb_loc_types")->setCurrentIndex(0);
    auto* store = Control<QWidget>("tntrdgrpStroreSteam");
    // Each title is paired with whether the store choice must be enabled once that game is
    // clicked.
    const std::pair<const char*, bool> games[] = {
        {"Bullet Witch", false},      {"Yakuza 0", true},
        {"Yakuza Kiwami 2", false},   {"Yakuza 7: Like a Dragon", true},
        {"Judgment", false},          {"Yakuza 4 Remastered", true},
    };
    for (auto [title, gog] : games) {
        ClickGame(title);
        EXPECT_EQ(store->isEnabled(), gog) << title;
    }
}

// Icons are looked up by ICON_ followed by an app id. A known id yields a 48 by 48 image that
// differs from another game's; an unknown id, or a bare id without the prefix, yields a null
// result.
TEST(GameIconsTest, EachGameHasAFortyEightPixelTileOfItsOwn) {
    const QImage yakuza0 = LoadIconResource("ICON_638970").toImage();
    const QImage kiwami = LoadIconResource("ICON_834530").toImage();
    EXPECT_EQ(yakuza0.size(), QSize(48, 48));
    EXPECT_NE(yakuza0, kiwami);
    EXPECT_TRUE(LoadIconResource("ICON_12345").isNull());
    EXPECT_TRUE(LoadIconResource("638970").isNull());
}

}  // namespace
}  // namespace glossarion::test
