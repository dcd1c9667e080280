/*
 * Reads decimal digits after leading blanks, checking the bound before each step.
 */
#include "packages/server_numbers.h"

namespace glossarion {

std::optional<uint64_t> ParseServerNumber(std::string_view text, uint64_t max) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return std::nullopt;
    uint64_t value = 0;
    for (char c : text.substr(at)) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // value*10+digit stays within max exactly when value <= (max-digit)/10, and this is
        // checked before multiplying.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace glossarion
