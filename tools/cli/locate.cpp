// glossarion-cli locate: the game folder that the window would find from the
// Steam or GOG client's data.
#include <iostream>

#include "commands.h"
#include "location/KestrelSteam.h"
#include "location/game_catalog.h"
#include "options.h"

namespace glossarion::cli {

// A missing --game throws from Required and ends in main with code 1. The refusals below return 2.
int RunLocate(const Arguments& args) {
    Options options(args, {"--game", "--store"});
    const std::string appId = options.Required("--game");
    const std::string store = options.Value("--store", "steam");
    // The store is checked before the catalog, so a bad store is reported even for a valid game.
    if (store != "steam" && store != "gog") {
        std::cerr << "glossarion-cli: --store is steam or gog\n";
        return 2;
    }
    if (CatalogRow(appId) < 0) {
        std::cerr << "glossarion-cli: " << appId << " is not a game of the catalog\n";
        return 2;
    }
    // A catalog game without a GOG edition is a result, not a usage error, so it returns 1, like a
    // folder that is not found.
    if (store == "gog" && GogIdOf(appId).empty()) {
        std::cerr << "glossarion-cli: " << appId << " has no GOG edition\n";
        return 1;
    }
    // The store goes in as 1 for GOG and 0 for Steam. An empty folder means none was found.
    const std::string folder = LocateGameFolder(appId, store == "gog" ? 1 : 0);
    if (folder.empty()) {
        std::cerr << "glossarion-cli: the " << (store == "gog" ? "GOG" : "Steam")
                  << " edition of " << appId << " was not found\n";
        return 1;
    }
    std::cout << folder << "\n";
    return 0;
}

}  // namespace glossarion::cli
