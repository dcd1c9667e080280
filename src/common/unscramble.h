#pragma once
// The message table's stored form: byte j (1-based) of a text is XORed with
// (j + key) modulo 256. The same operation scrambles and unscrambles.
#include <cstdint>
#include <string>
#include <string_view>

namespace glossarion {

std::string Unscramble(uint8_t key, std::string_view stored);

}  // namespace glossarion
