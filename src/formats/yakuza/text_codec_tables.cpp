// The glyph slots of the games' fonts. Cyrillic letters sit in the slots of
// Latin-1 letters; letters too wide for one slot take two, the second being
// a slot that holds the letter's right half.
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/text_codec_tables.h"

namespace glossarion {

namespace {

struct HalfWidthRow {
    uint8_t byte;
    char pair[3];
};

constexpr HalfWidthRow kHalfWidth[] = {
    {0xC6, "\xC6\xB6"},  // Ж
    {0xD4, "\xD4\xB7"},  // Ф
    {0xD8, "\xD8\xD9"},  // Ш
    {0xD9, "\xD8\xB9"},  // Щ
    {0xDA, "\xDA\xBA"},  // Ъ
    {0xDB, "\xDC\xDB"},  // Ы
    {0xDE, "\xDE\xBC"},  // Ю
    {0xE6, "\xE6\xB5"},  // ж
    {0xF4, "\xF4\xBD"},  // ф
    {0xF8, "\xF8\xF9"},  // ш
    {0xF9, "\xF8\xBE"},  // щ
    {0xFB, "\xFC\xFB"},  // ы
    {0xFE, "\xFE\xBF"},  // ю
};

struct Utf8Row {
    uint8_t byte;
    Utf8Glyph glyph;
};

// Exceptions to "byte b is code point b" for b >= 0xC0, and the few bytes
// below 0xC0 that have a glyph at all.
constexpr Utf8Row kUtf8Exceptions[] = {
    {0xA8, {0x00A8, 0}},       // Ё
    {0xAB, {0x00AB, 0}},       // «
    {0xB8, {0x00B8, 0}},       // ё
    {0xB9, {0x00A3, 0x00A4}},  // №
    {0xBB, {0x00BB, 0}},       // »
    {0xC6, {0x00C6, 0x00A6}},  // Ж
    {0xD4, {0x00D4, 0x00B3}},  // Ф
    {0xD8, {0x00D8, 0x00D9}},  // Ш
    {0xD9, {0x00D8, 0x00A9}},  // Щ
    {0xDE, {0x00DE, 0x00BE}},  // Ю
    {0xE6, {0x00E6, 0x00B6}},  // ж
    {0xF9, {0x00F9, 0x00B9}},  // щ
};

}  // namespace

const char* HalfWidthPair(uint8_t byte) {
    for (const HalfWidthRow& row : kHalfWidth) {
        if (row.byte == byte) return row.pair;
    }
    return nullptr;
}

Utf8Glyph Utf8GlyphOf(uint8_t byte) {
    for (const Utf8Row& row : kUtf8Exceptions) {
        if (row.byte == byte) return row.glyph;
    }
    if (byte >= 0xC0) return {byte, 0};
    return {0, 0};
}

void AppendUtf8(std::string& out, char16_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
        return;
    }
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

MsgFunctionTypes MsgFunctionTypesFor(int generation) {
    constexpr uint16_t none = kNoMsgFunction;
    //      pause   colour  default sign    paren   end     literal
    switch (generation) {
        case 1: return {0x209, 0x207, 0x208, 0x20F, 0x20E, 0x101, 0x200};
        case 2: return {none, none, none, none, none, none, 0x20B};
        case 3: return {0x201, 0x207, 0x208, none, none, 0x100, 0x20A};
        case 4: return {0x200, 0x204, 0x205, none, none, 0x101, 0x207};
        case 5: return {0x200, 0x217, 0x218, none, none, 0x101, 0x207};
        default: return {none, none, none, none, none, none, none};
    }
}

}  // namespace glossarion
