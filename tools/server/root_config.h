#pragma once
// What the server serves, read from its root folder (layout in
// docs/SERVER.md): accounts, games with their package dates and file names,
// and the current program build.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glossarion::server {

struct Account {
    std::string user;      // UTF-8
    std::string password;  // UTF-8
    bool allGames = false;
    std::vector<std::string> games;

    bool Allows(const std::string& appId) const;
};

struct Game {
    std::string appId;
    uint32_t date = 0;
    // The login answer part1=part2: the package files are
    // packages/<appId>_<part>.LRS.
    std::string part1;
    std::string part2;
};

struct RootConfig {
    std::vector<Account> accounts;
    std::vector<Game> games;
    uint32_t build = 0;

    const Account* FindAccount(const std::string& user) const;
    const Game* FindGame(const std::string& appId) const;
};

// Reads accounts.txt, games.txt and build.txt; a missing file counts as
// empty. A malformed line throws std::runtime_error naming the file and the
// line number.
RootConfig LoadRootConfig(const std::filesystem::path& root);

// A name the server may serve from one of its folders: letters, digits,
// "_", "-" and ".", not starting with a dot.
bool IsServableName(const std::string& name);

}  // namespace glossarion::server
