// Message lines: the text in the generation's character scheme, and a
// function record for each piece of markup the game acts on. Positions
// count glyph slots, not bytes: a wide letter takes two, a sign two, a
// colour tag none.
//
// The "{L" element of generations 3 and 4 writes one literal record with
// all seven fields after its type given: "{L", one separator character
// (":" by convention, not checked), seven decimal numbers separated by ";",
// then "|}". So "{L:1;2;3;4;5;6;7|}" gives the record type, 1, 2, 3, 4, 5,
// 6, 7. The numbers end at the first "|}" after them, scanning goes on right
// after that "|}", and an element without one is an error rather than a
// read past the line.
#include <array>
#include <charconv>
#include <stdexcept>

#include "common/cp1251.h"
#include "common/errors.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/text_codec_tables.h"

namespace glossarion {

namespace {

struct Scheme {
    int generation;
    bool halfWidth;         // else the UTF-8 scheme
    bool speakerPrefix;     // "{\name}: " opens the line and is skipped
    bool anyBreakElement;   // "{\x}" for any x is a line break
    bool extendedBraces;    // "{$hh}", "{;}" and "{L...|}"
    bool italicTags;        // "<italic>" and "</italic>" take no slot
    bool parentheses;       // "(" and ")" get records
    bool pauseAtFinalStop;  // a "." ending the line pauses
};

constexpr Scheme kHalfWidthScheme{1, true, true, false, false, false, true, false};
constexpr Scheme kUtf8Scheme{5, false, false, true, false, false, false, true};

constexpr uint16_t kLongPause = 20;
constexpr uint16_t kShortPause = 10;
constexpr uint16_t kColourList = 255;
constexpr size_t kLiteralFields = 7;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

class LineParser {
public:
    LineParser(std::string_view line, const Scheme& scheme)
        : line_(line), scheme_(scheme), types_(MsgFunctionTypesFor(scheme.generation)) {}

    MsgLine Run() {
        result_.text.reserve(line_.size() * 2);
        while (i_ < line_.size()) Step();
        Add(types_.end, 1, glyph_);
        return std::move(result_);
    }

private:
    void Step() {
        start_ = i_;
        const char c = line_[i_];
        const auto byte = static_cast<uint8_t>(c);
        if (c == '\r' && Next() == '\n') {
            Break(2);
        } else if (c == '{') {
            Brace();
        } else if (c == '<') {
            Tag();
        } else if (byte >= 0x80) {
            Letter(byte);
        } else {
            Punctuation(c);
        }
    }

    char Next() const { return i_ + 1 < line_.size() ? line_[i_ + 1] : '\0'; }
    bool IsLast() const { return i_ + 1 == line_.size(); }

    void Copy(size_t count, uint32_t slots) {
        result_.text.append(line_.substr(i_, count));
        i_ += count;
        glyph_ += slots;
    }

    void Break(size_t consumed) {
        result_.text += "\r\n";
        i_ += consumed;
        ++glyph_;
    }

    void Letter(uint8_t byte) {
        if (scheme_.halfWidth) {
            const char* pair = HalfWidthPair(byte);
            if (pair == nullptr) return Copy(1, 1);
            result_.text.append(pair, 2);
            ++i_;
            glyph_ += 2;
            return;
        }
        // "№" has a glyph in plain strings but not in message texts.
        const Utf8Glyph glyph = byte == 0xB9 ? Utf8Glyph{0, 0} : Utf8GlyphOf(byte);
        if (glyph.first == 0) return Copy(1, 1);
        AppendUtf8(result_.text, glyph.first);
        if (glyph.second != 0) AppendUtf8(result_.text, glyph.second);
        ++i_;
        glyph_ += glyph.second != 0 ? 2 : 1;
    }

    void Brace() {
        const std::string_view rest = line_.substr(i_);
        if (StartsWith(rest, "{\\n}")) return Break(4);
        if (scheme_.anyBreakElement && rest.size() >= 4 && rest[1] == '\\' && rest[3] == '}') {
            return Break(4);
        }
        if (scheme_.speakerPrefix && rest.size() > 2 && rest[1] == '\\' && rest[2] != 'n') {
            // The prefix ends at the first "}: " after it; without one the
            // brace is an ordinary character, so the scan always moves on.
            const size_t end = line_.find("}: ", i_ + 2);
            if (end != std::string_view::npos) {
                i_ = end + 3;
                ++glyph_;
                return;
            }
        }
        if (scheme_.extendedBraces) {
            const int hexByte = HexByteElement(line_, i_);
            if (hexByte >= 0) {
                result_.text += static_cast<char>(hexByte);
                i_ += 5;
                return;
            }
            if (StartsWith(rest, "{;}")) {
                i_ += 3;
                ++glyph_;
                return;
            }
            if (StartsWith(rest, "{L")) return Literal();
        }
        Copy(1, 1);
    }

    void Literal() {
        const size_t start = i_ + 3;
        const size_t end = start < line_.size() ? line_.find("|}", start) : std::string_view::npos;
        if (end == std::string_view::npos) Fail("the \"{L\" element has no closing \"|}\"");
        std::array<uint16_t, kLiteralFields> fields{};
        std::string_view numbers = line_.substr(start, end - start);
        for (size_t k = 0; k < kLiteralFields; ++k) {
            const size_t semicolon = numbers.find(';');
            const bool last = k + 1 == kLiteralFields;
            if (last != (semicolon == std::string_view::npos)) {
                Fail("the \"{L\" element needs exactly 7 numbers separated by \";\"");
            }
            fields[k] = Decimal(numbers.substr(0, semicolon), "\"{L\" field");
            if (!last) numbers.remove_prefix(semicolon + 1);
        }
        result_.functions.push_back({types_.literal, fields[0], fields[1], fields[2], fields[3],
                                     fields[4], fields[5], fields[6]});
        i_ = end + 2;
    }

    void Tag() {
        const size_t close = line_.find('>', i_ + 1);
        if (close == std::string_view::npos) {
            // An unclosed tag runs to the end of the line and means nothing.
            return Copy(line_.size() - i_, 1);
        }
        const std::string_view tag = line_.substr(i_ + 1, close - i_ - 1);
        const std::string lower = AnsiLowerCase(tag);
        const uint32_t position = glyph_;
        const size_t length = tag.size() + 2;
        Copy(length, 0);
        if (StartsWith(lower, "color:")) {
            const std::string_view value = tag.substr(6);
            if (StartsWith(lower.substr(6), "default")) {
                Add(types_.colourDefault, 0, position, length);
            } else if (value.find(',') != std::string_view::npos) {
                Add(types_.colour, kColourList, position, length);
            } else {
                Add(types_.colour, Decimal(value, "colour"), position, length);
            }
        } else if (StartsWith(lower, "sign:")) {
            MsgFunction* sign = Add(types_.sign, 0, position, length);
            const uint16_t value = Hexadecimal(tag.substr(5));
            if (sign != nullptr) sign->signValue = value;
            glyph_ += 2;
        } else if (scheme_.italicTags &&
                   (StartsWith(lower, "italic") || StartsWith(lower.substr(1), "italic"))) {
            // takes no slot
        } else {
            ++glyph_;
        }
    }

    void Punctuation(char c) {
        const char next = Next();
        if (c == '.' && (next == ' ' || (scheme_.pauseAtFinalStop && IsLast()))) {
            Add(types_.pause, kLongPause, glyph_ + 1);
        } else if (c == ',' && next == ' ') {
            Add(types_.pause, kShortPause, glyph_ + 1);
        } else if ((c == '!' || c == '?') && (IsLast() || std::string_view(".?!\xBB)").find(next) ==
                                                              std::string_view::npos)) {
            Add(types_.pause, kLongPause, glyph_ + 1);
        } else if (scheme_.parentheses && c == '(') {
            Add(types_.parenthesis, 0, glyph_);
        } else if (scheme_.parentheses && c == ')') {
            Add(types_.parenthesis, 1, glyph_ + 1);
        }
        Copy(1, 1);
    }

    // A record of type, unless the generation has no such function.
    MsgFunction* Add(uint16_t type, uint16_t value, uint32_t position, size_t tagLength = 0) {
        if (type == kNoMsgFunction) return nullptr;
        if (position > UINT16_MAX) Fail("the line is longer than 65535 glyphs");
        if (tagLength > UINT16_MAX) Fail("the tag is longer than 65535 bytes");
        MsgFunction record;
        record.type = type;
        record.value = value;
        record.position = static_cast<uint16_t>(position);
        record.tagLength = static_cast<uint16_t>(tagLength);
        result_.functions.push_back(record);
        return &result_.functions.back();
    }

    uint16_t Decimal(std::string_view text, const char* what) const {
        uint16_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            Fail(std::string(what) + " \"" + Cp1251ToUtf8(text) +
                 "\" is not a decimal number from 0 to 65535");
        }
        return value;
    }

    uint16_t Hexadecimal(std::string_view text) const {
        uint16_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), value, 16);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            Fail("sign \"" + Cp1251ToUtf8(text) + "\" is not a hexadecimal number up to FFFF");
        }
        return value;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError("character " + std::to_string(start_ + 1) + ": " + what);
    }

    std::string_view line_;
    const Scheme& scheme_;
    MsgFunctionTypes types_;
    size_t i_ = 0;
    size_t start_ = 0;  // where the element being read starts
    uint32_t glyph_ = 0;
    MsgLine result_;
};

}  // namespace

MsgLine ParseMsgLineHalfWidth(std::string_view line) {
    return LineParser(line, kHalfWidthScheme).Run();
}

MsgLine ParseMsgLineUtf8(std::string_view line) { return LineParser(line, kUtf8Scheme).Run(); }

MsgLine ParseMsgLineByGeneration(std::string_view line, int generation) {
    if (generation != 3 && generation != 4) {
        throw std::invalid_argument("ParseMsgLineByGeneration serves generations 3 and 4");
    }
    const Scheme scheme{generation, false, true, false, true, true, false, true};
    return LineParser(line, scheme).Run();
}

}  // namespace glossarion
