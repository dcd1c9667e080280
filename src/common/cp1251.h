#pragma once
// Byte text in Windows-1251 (package text, names inside packages, settings
// lines, server requests) and its conversions to UTF-16 (what the user
// reads) and UTF-8 (native paths and the console on Linux).
#include <string>
#include <string_view>

namespace glossarion {

// Byte 0x98, which Windows-1251 leaves undefined, becomes code unit 0.
std::u16string Cp1251ToUtf16(std::string_view bytes);
// A character without a Windows-1251 byte becomes '?'.
std::string Utf16ToCp1251(std::u16string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

std::string Cp1251ToUtf8(std::string_view bytes);
std::string Utf8ToCp1251(std::string_view text);

// Lower case of one Windows-1251 byte: Latin and Cyrillic letters.
char AnsiLower(char c);
std::string AnsiLowerCase(std::string_view bytes);
bool AnsiSameText(std::string_view a, std::string_view b);

}  // namespace glossarion
