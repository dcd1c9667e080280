#pragma once
// The built-in list of games for which translations exist, keyed by Steam
// application id, in the order the window lists them. A game's catalog row is
// also the index of its icon.
#include <cstddef>
#include <span>
#include <string_view>

namespace glossarion {

// The translation-type filters, in the order of the window's drop-down list.
enum TranslationFilter : int {
    kFilterAll = 0,
    kFilterReady = 1,
    kFilterGuest = 2,
    kFilterDevelopment = 3,
};

struct CatalogGame {
    std::string_view appId;
    std::string_view title;
    // Empty when the game has no GOG edition.
    std::string_view gogId;
    // Drawn on the game's icon.
    std::string_view initials;
    bool ready;
    bool guest;
    bool development;
};

std::span<const CatalogGame> GameCatalog();

// The catalog row of appId, or -1.
int CatalogRow(std::string_view appId);

// Whether the filter shows the game; an index outside the four filters shows
// nothing.
bool FilterShows(int filter, const CatalogGame& game);

// The GOG product id of appId; empty for a game without a GOG edition or an
// unknown app id.
std::string_view GogIdOf(std::string_view appId);

}  // namespace glossarion
