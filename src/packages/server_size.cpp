// The size query: the length of a file on the server and the header block
// that comes with it, from a headers-only request.
#include "common/cp1251.h"
#include "packages/server_numbers.h"
#include "packages/server_queries.h"

namespace glossarion {

std::optional<RemoteSize> QueryRemoteSize(const ServerConnection& server,
                                          const std::string& address, const TMessage& messages) {
    HttpRequest request(MessageBytes(messages, kMsgSizeMethod), address);
    request.SetTimeouts(server.timeouts);
    if (!request.Send() || !request.StatusIsSuccess()) return std::nullopt;
    // Header names are case-insensitive in HTTP.
    const std::string name = AnsiLowerCase(MessageBytes(messages, kMsgLengthHeader));
    for (const std::string& line : request.HeaderLines()) {
        const size_t at = AnsiLowerCase(line).find(name);
        if (at == std::string::npos) continue;
        std::string_view value = std::string_view(line).substr(at + name.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // Leaves room for the header block in the sum.
        std::optional<uint64_t> length = ParseServerNumber(value, uint64_t{1} << 62);
        if (!length) return std::nullopt;
        return RemoteSize{static_cast<int64_t>(*length), request.HeaderBytes()};
    }
    return std::nullopt;
}

int64_t GetRemoteSize(const ServerConnection& server, const std::string& address,
                      const TMessage& messages) {
    std::optional<RemoteSize> size = QueryRemoteSize(server, address, messages);
    return size ? size->length + size->headerBytes : -1;
}

}  // namespace glossarion
