#include "common/unscramble.h"

namespace glossarion {

std::string Unscramble(uint8_t key, std::string_view stored) {
    // Stored texts carry a one-byte length, so only the first
    // length modulo 256 bytes take part.
    size_t count = stored.size() % 256;
    std::string plain(count, '\0');
    for (size_t j = 1; j <= count; ++j) {
        plain[j - 1] = static_cast<char>(static_cast<uint8_t>(stored[j - 1]) ^ ((j + key) % 256));
    }
    return plain;
}

}  // namespace glossarion
