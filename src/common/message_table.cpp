/*
 * Builds the message table once from the stored texts, reads single entries back as Windows-1251
 * bytes, and makes a copy whose server-address entries point at another base address.
 */
#include "common/message_table.h"

#include <string_view>

#include "common/cp1251.h"
#include "common/unscramble.h"
#include "stored_messages.inc"

namespace glossarion {

namespace {

// The entries that begin with the default server address; WithServer rewrites only these.
constexpr size_t kServerEntries[] = {kMsgUpdateAddress, kMsgLoginAddress,
                                     kMsgDownloadAddressPrefix};

}  // namespace

std::shared_ptr<const TMessage> BuildMessageTable() {
    auto table = std::make_shared<TMessage>();
    for (size_t i = 0; i < kMessageCount; ++i) {
        (*table)[i] = Cp1251ToUtf16(Unscramble(static_cast<uint8_t>(i + 1), kStoredMessages[i]));
    }
    return table;
}

std::string MessageBytes(const TMessage& messages, size_t index) {
    // at() throws std::out_of_range for an index of kMessageCount or more.
    return Utf16ToCp1251(messages.at(index));
}

std::shared_ptr<const TMessage> WithServer(const TMessage& messages, const std::string& serverUrl) {
    auto table = std::make_shared<TMessage>(messages);
    const std::u16string from = Utf8ToUtf16(kDefaultServerUrl);
    const std::u16string to = Utf8ToUtf16(serverUrl);
    for (size_t index : kServerEntries) {
        std::u16string& entry = (*table)[index];
        // Only the leading default address is swapped. With default D, an entry D + "/x" becomes S
        // + "/x" for server S; an entry that does not start with D is kept unchanged.
        if (entry.starts_with(from)) entry = to + entry.substr(from.size());
    }
    return table;
}

}  // namespace glossarion
