#pragma once
// Numbers in the server's answers: decimal digits, blanks before them
// allowed, nothing after them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace glossarion {

// The number, or nothing when text holds anything else or the value is
// above max.
std::optional<uint64_t> ParseServerNumber(std::string_view text, uint64_t max);

}  // namespace glossarion
