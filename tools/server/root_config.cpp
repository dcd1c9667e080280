/*
 * Loads the server's root folder into a RootConfig from three text files and answers lookups on
 * it. Each reader goes through ReadLines, which drops blank and "#" lines but keeps their original
 * line numbers, so Malformed can say where a problem sits. The first malformed line aborts the
 * whole load with an exception. Lookups are linear searches that return the first match, or null.
 */
#include "root_config.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "common/text.h"
#include "packages/server_numbers.h"

namespace glossarion::server {

namespace {

// The meaningful lines of a file: CR LF or LF ends, blank lines and lines
// starting with "#" left out, each with its line number.
std::vector<std::pair<int, std::string>> ReadLines(const std::filesystem::path& path) {
    std::vector<std::pair<int, std::string>> lines;
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened, whether missing or unreadable, yields no lines, so its reader
    // returns an empty list or build 0.
    if (!file) return lines;
    std::ostringstream text;
    text << file.rdbuf();
    int number = 0;
    for (std::string& line : SplitLines(text.str())) {
        ++number;
        // The line is trimmed only for the blank test. A kept line still carries its spaces, and a
        // "#" after leading spaces does not make a comment.
        if (TrimSpaces(line).empty() || line.starts_with('#')) continue;
        lines.emplace_back(number, std::move(line));
    }
    return lines;
}

[[noreturn]] void Malformed(const std::filesystem::path& path, int line, const std::string& what) {
    throw std::runtime_error(path.string() + " line " + std::to_string(line) + ": " + what);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(text);
    while (std::getline(stream, field, separator)) fields.push_back(field);
    // getline drops a final empty field, so a trailing separator adds it back: "a\tb\t" gives
    // three fields. Empty text gives no fields at all.
    if (!text.empty() && text.back() == separator) fields.emplace_back();
    return fields;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool IsAppId(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

std::vector<Account> ReadAccounts(const std::filesystem::path& path) {
    std::vector<Account> accounts;
    for (const auto& [number, line] : ReadLines(path)) {
        std::vector<std::string> fields = Split(line, '\t');
        // The password may be empty but the user may not.
        if (fields.size() != 3 || fields[0].empty()) {
            Malformed(path, number, "expected user, password and games separated by tabs");
        }
        Account account{fields[0], fields[1], false, {}};
        // A lone "*", with spaces allowed around it, grants every game. An empty games field gives
        // an account with no games. A trailing comma fails, because its empty item is not an app
        // id.
        if (TrimSpaces(fields[2]) == "*") {
            account.allGames = true;
        } else {
            for (const std::string& game : Split(fields[2], ',')) {
                std::string appId = TrimSpaces(game);
                if (!IsAppId(appId)) Malformed(path, number, "\"" + appId + "\" is not an app id");
                account.games.push_back(appId);
            }
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<Game> ReadGames(const std::filesystem::path& path) {
    std::vector<Game> games;
    for (const auto& [number, line] : ReadLines(path)) {
        std::vector<std::string> words = Words(line);
        if (words.size() != 4) Malformed(path, number, "expected app id, date, part 1 and part 2");
        if (!IsAppId(words[0])) Malformed(path, number, "\"" + words[0] + "\" is not an app id");
        auto date = ParseServerNumber(words[1], std::numeric_limits<uint32_t>::max());
        if (!date) Malformed(path, number, "the date \"" + words[1] + "\" is not a 32-bit number");
        // Both parts must pass IsServableName because they become parts of package file names.
        for (const std::string& part : {words[2], words[3]}) {
            if (!IsServableName(part)) Malformed(path, number, "\"" + part + "\" is not a file name part");
        }
        games.push_back(Game{words[0], static_cast<uint32_t>(*date), words[2], words[3]});
    }
    return games;
}

uint32_t ReadBuild(const std::filesystem::path& path) {
    std::vector<std::pair<int, std::string>> lines = ReadLines(path);
    // A missing or comment-only build.txt means build 0. Only the first meaningful line is read.
    if (lines.empty()) return 0;
    const auto& [number, line] = lines.front();
    auto build = ParseServerNumber(TrimSpaces(line), std::numeric_limits<uint32_t>::max());
    if (!build) Malformed(path, number, "the build \"" + line + "\" is not a 32-bit number");
    return static_cast<uint32_t>(*build);
}

}  // namespace

bool Account::Allows(const std::string& appId) const {
    return allGames || std::find(games.begin(), games.end(), appId) != games.end();
}

// With duplicate user names the earliest account wins. The pointer lives only as long as this
// RootConfig.
const Account* RootConfig::FindAccount(const std::string& user) const {
    auto found = std::find_if(accounts.begin(), accounts.end(),
                              [&](const Account& account) { return account.user == user; });
    return found == accounts.end() ? nullptr : &*found;
}

const Game* RootConfig::FindGame(const std::string& appId) const {
    auto found = std::find_if(games.begin(), games.end(),
                              [&](const Game& game) { return game.appId == appId; });
    return found == games.end() ? nullptr : &*found;
}

// Braced initialization runs left to right, so if several files are malformed, the error names
// accounts.txt before games.txt before build.txt.
RootConfig LoadRootConfig(const std::filesystem::path& root) {
    return RootConfig{ReadAccounts(root / "accounts.txt"), ReadGames(root / "games.txt"),
                      ReadBuild(root / "build.txt")};
}

// With no slash characters allowed and no leading dot, names such as ".." or ".hidden" are
// refused. For example, "pack_v2.1" passes.
bool IsServableName(const std::string& name) {
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
           });
}

}  // namespace glossarion::server
