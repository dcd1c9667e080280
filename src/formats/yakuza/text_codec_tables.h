#pragma once
// The glyph tables of the two character schemes and small helpers, shared
// by the encoders and the message-line parser.
#include <cstdint>
#include <string>
#include <string_view>

namespace glossarion {

// The two bytes of a wide letter in the half-width scheme, or nullptr when
// the byte is kept as it is.
const char* HalfWidthPair(uint8_t byte);

// The code points the UTF-8 scheme writes for one Windows-1251 byte: none
// (first == 0) when the byte is kept, else one, or two for a wide letter
// (second != 0).
struct Utf8Glyph {
    char16_t first;
    char16_t second;
};
Utf8Glyph Utf8GlyphOf(uint8_t byte);

// Appends the UTF-8 form of a code point below U+0800.
void AppendUtf8(std::string& out, char16_t codePoint);

// The value of a hexadecimal digit, or -1.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "{$hh}" at position i of text: the byte hh, or -1 when no such element
// starts there.
inline int HexByteElement(std::string_view text, size_t i) {
    if (i + 4 >= text.size() || text[i] != '{' || text[i + 1] != '$' || text[i + 4] != '}')
        return -1;
    const int high = HexDigit(text[i + 2]);
    const int low = HexDigit(text[i + 3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace glossarion
