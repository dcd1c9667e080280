#pragma once
// The requests to the translation server: the date query (package date or
// program build), the account login, the size query and the package
// download. Texts sent and received are Windows-1251 byte text; addresses,
// methods and field names come from the message table, so WithServer points
// every request but the date query at another server (the date query takes
// the server's base address itself). Lines meant for the message box are
// appended to a list that the caller forwards.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/message_table.h"
#include "common/progress.h"
#include "packages/http_request.h"

namespace glossarion {

// Where the server is and how long to wait for it. The date query goes to
// baseUrl; the other requests use the message table's addresses, which
// WithServer points at the same server.
struct ServerConnection {
    std::string baseUrl = kDefaultServerUrl;
    HttpTimeouts timeouts;
    // How often a download request that brought no new bytes is repeated
    // before the download gives up.
    int retries = 4;
    // Pause before the first repeat; each further repeat waits twice as long.
    std::chrono::milliseconds firstPause{2000};
};

// Path of the date query on the server's base address; the game follows.
inline constexpr const char* kDateQueryPath = "/glossarion/glo_getdate.php?game=";

// The date of the game's current package (game = an app id), or the current
// program build (game = "0"). No answer gives 0 and no line; an answer whose
// body is not a decimal number from 0 to 4294967295 (blanks before it are
// allowed, nothing after it) gives 0 and the line
// "Ошибка получения данных от сервера.".
uint32_t GetServerDate(const ServerConnection& server, const std::string& game,
                       std::vector<std::string>& log);

// The first line of the login answer: "-1" when the account is refused,
// otherwise part1=part2, the two package files to fetch; empty when no answer
// came (no connection, or a status outside 100-299). The values are
// percent-encoded in the form body, so that "&", "=", "+" and "%" in a user
// name or password reach the server as typed.
std::string ServerLogin(const ServerConnection& server, const std::string& user,
                        const std::string& password, const std::string& appId,
                        const TMessage& messages);

struct LoginParts {
    std::string part1;
    std::string part2;
};
// Splits at the first "=". Without one, part1 is empty and part2 is the
// answer without its first character.
LoginParts SplitLoginAnswer(const std::string& answer);

struct RemoteSize {
    int64_t length = 0;       // the Content-Length
    int64_t headerBytes = 0;  // the header block of the answer, blank line included
};
// Asks for the headers of address (the table's size method). Nothing when
// the request fails, the status is outside 100-299, or the first header line
// that holds the table's length header name (letter case ignored) has no
// non-negative number after it.
std::optional<RemoteSize> QueryRemoteSize(const ServerConnection& server,
                                          const std::string& address, const TMessage& messages);
// The bytes of one whole answer to a GET of address as they cross the wire
// (length plus header block), the unit in which the download hook moves a
// bar; -1 when QueryRemoteSize gives nothing.
int64_t GetRemoteSize(const ServerConnection& server, const std::string& address,
                      const TMessage& messages);

// Logs in again and fetches the game's two package files into
// packagesFolder (created when missing): part 1 range by range, resuming
// where its file ends after an interrupted answer; part 2 in one answer. The
// bar's maximum is set to each part's remote size and the bar moves with the
// bytes read. Both parts are written under temporary names and replace the
// files on disk only when both are complete, so a failed download leaves the
// package that was there untouched. Returns true when both files were put in
// place; otherwise the log says why.
bool DownloadPackage(const ServerConnection& server, const std::string& user,
                     const std::string& password, const std::string& appId,
                     const TMessage& messages, const std::filesystem::path& packagesFolder,
                     ProgressBar& bar, std::vector<std::string>& log);

}  // namespace glossarion
