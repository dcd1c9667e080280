/*
 * Converts text between the single-byte Cyrillic Windows code page, UTF-16 and UTF-8, and lowers
 * the case of that code page's letters. Each code page byte maps to exactly one UTF-16 code unit:
 * by arithmetic for ASCII and the contiguous letter block, and through a 64-entry table for the
 * rest. The UTF-8 conversions pass through UTF-16. Units the code page cannot hold become '?', and
 * malformed UTF-8 or unpaired surrogates become U+FFFD.
 */
#include "common/cp1251.h"

#include <array>

namespace glossarion {

namespace {

// Code units of bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::array<char16_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// For example, byte 0xC5 is 5 past 0xC0 and so maps to U+0415.
char16_t ByteToUnit(uint8_t byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return kHighTable[byte - 0x80];
}

// Reverses ByteToUnit: by arithmetic for the two ranges, and by a linear search of the table for
// the rest. Any other unit gives '?'.
char UnitToByte(char16_t unit) {
    if (unit < 0x80) return static_cast<char>(unit);
    if (unit >= 0x0410 && unit <= 0x044F) return static_cast<char>(0xC0 + (unit - 0x0410));
    for (size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == unit && unit != 0) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Built at compile time. Each high byte maps to itself unless it is listed as an upper-case byte
// paired with its lower-case byte.
constexpr std::array<uint8_t, 64> MakeHighLower() {
    std::array<uint8_t, 64> lower{};
    for (size_t i = 0; i < lower.size(); ++i) lower[i] = static_cast<uint8_t>(0x80 + i);
    auto pair = [&](uint8_t upper, uint8_t small) { lower[upper - 0x80] = small; };
    pair(0x80, 0x90);
    pair(0x81, 0x83);
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8D, 0x9D);
    pair(0x8E, 0x9E);
    pair(0x8F, 0x9F);
    pair(0xA1, 0xA2);
    pair(0xA3, 0xBC);
    pair(0xA5, 0xB4);
    pair(0xA8, 0xB8);
    pair(0xAA, 0xBA);
    pair(0xAF, 0xBF);
    pair(0xB2, 0xB3);
    pair(0xBD, 0xBE);
    return lower;
}

constexpr std::array<uint8_t, 64> kHighLower = MakeHighLower();

// Writes c as one to four bytes chosen by its range. For example, U+0416 is below 0x800 and
// becomes 0xD0 0x96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points above U+FFFF become a surrogate pair. For example, U+1F600 minus 0x10000 is 0xF600,
// which gives 0xD83D then 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

}  // namespace

std::u16string Cp1251ToUtf16(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    // One unit per byte, so the output has exactly as many units as the input has bytes.
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = ByteToUnit(static_cast<uint8_t>(bytes[i]));
    return text;
}

std::string Utf16ToCp1251(std::u16string_view text) {
    std::string bytes(text.size(), '\0');
    // One byte per unit, so a surrogate pair becomes two '?' bytes.
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = UnitToByte(text[i]);
    return bytes;
}

// Malformed sequences become U+FFFD, one per byte that cannot start a
// character, so that no input can make the decoder skip past its end.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        // The length comes from the lead byte's top bits: 0xxxxxxx is one byte, 110xxxxx two,
        // 1110xxxx three and 11110xxx four. Continuation bytes, and bytes from 0xF8 up, give 0,
        // which marks the byte as invalid.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                      : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                  : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and encoded surrogates. For example, C0 80
        // decodes to 0 with length 2, which is below 0x80, so it fails and yields two U+FFFD, one
        // per byte.
        if (valid && ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) ||
                      (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
                      (c >= 0xD800 && c <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            out += u'\uFFFD';
            // Only the bad byte is skipped, so the bytes after it are tried again as possible lead
            // bytes.
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is joined into one code point; either half alone
        // becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Both directions go through UTF-16, so each code page byte becomes one to three UTF-8 bytes.
std::string Cp1251ToUtf8(std::string_view bytes) { return Utf16ToUtf8(Cp1251ToUtf16(bytes)); }
// Characters the code page lacks, and malformed UTF-8, come out as '?'.
std::string Utf8ToCp1251(std::string_view text) { return Utf16ToCp1251(Utf8ToUtf16(text)); }

// ASCII A-Z and the upper-case letter block 0xC0 to 0xDF move up by 32. Other high bytes below
// 0xC0 go through the pair table, and every other byte is returned unchanged.
char AnsiLower(char c) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
    if (byte >= 0xC0 && byte <= 0xDF) return static_cast<char>(byte + 32);
    if (byte >= 0x80 && byte < 0xC0) return static_cast<char>(kHighLower[byte - 0x80]);
    return c;
}

std::string AnsiLowerCase(std::string_view bytes) {
    std::string lower(bytes);
    for (char& c : lower) c = AnsiLower(c);
    return lower;
}

// Compares case-insensitively, byte by byte; strings of different byte lengths are never equal.
bool AnsiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AnsiLower(a[i]) != AnsiLower(b[i])) return false;
    }
    return true;
}

}  // namespace glossarion
