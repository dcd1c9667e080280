/*
 * Answers questions about a fixed table of games: the rows in window order, a game's row by app
 * id, whether a translation-type filter shows it, and its gogId. Because a row index is also the
 * game's icon index, rows can only be reordered or inserted together with the icons.
 */
#include "location/game_catalog.h"

namespace glossarion {

namespace {

constexpr CatalogGame kCatalog[] = {
    {"696180", "Bullet Witch", "", "BW", true, false, false},
    {"631510", "Devil May Cry HD Collection", "", "DMC", true, true, false},
    {"2058180", "Judgment", "", "J", false, false, true},
    {"2058190", "Lost Judgment", "", "LJ", false, false, true},
    {"1805480", "Like a Dragon: Ishin!", "", "LDI", false, false, true},
    {"638970", "Yakuza 0", "1103602225", "Y0", true, false, false},
    {"834530", "Yakuza Kiwami", "1951443960", "YK", true, false, false},
    {"927380", "Yakuza Kiwami 2", "", "YK2", false, false, true},
    {"1088710", "Yakuza 3 Remastered", "1453650568", "Y3", true, false, false},
    {"1105500", "Yakuza 4 Remastered", "1311648027", "Y4", true, false, false},
    {"1105510", "Yakuza 5 Remastered", "", "Y5", false, false, true},
    {"1388590", "Yakuza 6: The Song of Life", "", "Y6", false, false, true},
    {"1235140", "Yakuza 7: Like a Dragon", "1229228729", "Y7", true, false, false},
};

}  // namespace

std::span<const CatalogGame> GameCatalog() { return kCatalog; }

int CatalogRow(std::string_view appId) {
    // A linear scan over the table; the first row with an equal app id is returned, and an unknown
    // id gives -1.
    for (size_t row = 0; row < std::size(kCatalog); ++row) {
        if (kCatalog[row].appId == appId) return static_cast<int>(row);
    }
    return -1;
}

bool FilterShows(int filter, const CatalogGame& game) {
    switch (filter) {
    case kFilterAll: return true;
    case kFilterReady: return game.ready;
    case kFilterGuest: return game.guest;
    case kFilterDevelopment: return game.development;
    default: return false;
    }
}

std::string_view GogIdOf(std::string_view appId) {
    int row = CatalogRow(appId);
    // An unknown id and a row whose gogId is empty both give an empty view, which LocateGameFolder
    // treats as no edition to look for.
    return row < 0 ? std::string_view() : kCatalog[static_cast<size_t>(row)].gogId;
}

}  // namespace glossarion
