// The account login: a form POST whose answer names the package files.
#include "common/text.h"
#include "packages/server_queries.h"

namespace glossarion {

namespace {

// Form encoding of one value: every byte but letters, digits and "-._~"
// as %XX, so separators and "+" inside a password stay part of it.
std::string FormValue(std::string_view value) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            encoded += c;
        } else {
            // Upper-case hex of the byte value. For example, "+" (0x2B) becomes "%2B", and a
            // Windows-1251 letter byte 0xE0 becomes "%E0".
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

}  // namespace

std::string ServerLogin(const ServerConnection& server, const std::string& user,
                        const std::string& password, const std::string& appId,
                        const TMessage& messages) {
    // The separators and field names come from the message table unencoded. Only the three values
    // are encoded, so the table decides the field layout.
    std::string body = MessageBytes(messages, kMsgLoginBeforeUser) + FormValue(user) +
                       MessageBytes(messages, kMsgLoginBeforePassword) + FormValue(password) +
                       MessageBytes(messages, kMsgLoginBeforeAppId) + FormValue(appId);
    HttpRequest request(MessageBytes(messages, kMsgLoginMethod),
                        MessageBytes(messages, kMsgLoginAddress));
    request.SetBody(std::move(body), MessageBytes(messages, kMsgLoginContentType));
    request.SetTimeouts(server.timeouts);
    // A failed send and a status that is not a success both give the same empty answer, which
    // DownloadPackage logs as no answer.
    if (!request.Send() || !request.StatusIsSuccess()) return {};
    std::vector<std::string> lines = SplitLines(request.Body());
    // Only the first line counts; an empty body gives an empty string.
    return lines.empty() ? std::string() : lines.front();
}

LoginParts SplitLoginAnswer(const std::string& answer) {
    const size_t at = answer.find('=');
    // The empty check keeps substr(1) from throwing on an empty answer. For example, "Xpkg" splits
    // into "" and "pkg", while "" splits into two empty parts.
    if (at == std::string::npos) return {"", answer.empty() ? "" : answer.substr(1)};
    return {answer.substr(0, at), answer.substr(at + 1)};
}

}  // namespace glossarion
