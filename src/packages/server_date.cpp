// The date query: a package date or the program build, as a bare number.
#include <limits>

#include "common/cp1251.h"
#include "packages/server_numbers.h"
#include "packages/server_queries.h"

namespace glossarion {

uint32_t GetServerDate(const ServerConnection& server, const std::string& game,
                       std::vector<std::string>& log) {
    HttpRequest request("GET", server.baseUrl + kDateQueryPath + game);
    request.SetTimeouts(server.timeouts);
    // A server out of reach must not keep the update check from finishing.
    if (!request.Send()) return 0;
    std::optional<uint64_t> date =
        ParseServerNumber(request.Body(), std::numeric_limits<uint32_t>::max());
    if (!date) {
        log.push_back(Utf8ToCp1251("Ошибка получения данных от сервера."));
        return 0;
    }
    return static_cast<uint32_t>(*date);
}

}  // namespace glossarion
