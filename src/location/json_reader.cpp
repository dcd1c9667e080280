/*
 * Turns a text into a tree of JsonValue by recursive descent: ParseJson runs a JsonParser whose
 * Document reads one value and then allows only whitespace. Value dispatches on the first
 * non-space character and recurses for members and items with the depth one higher, while String
 * decodes escapes into UTF-8. Every error goes through Fail, which throws FormatError with the
 * caller's context and the current offset, so no partial tree is returned.
 */
#include "location/json_reader.h"

#include <cstdint>

#include "common/errors.h"

namespace glossarion {

namespace {

// Deep enough for any launcher file, shallow enough for the stack.
constexpr int kMaxDepth = 64;

// Keeps only a view of the text and a reference to the context; ParseJson uses the parser within
// one expression, so both stay alive.
class JsonParser {
public:
    JsonParser(std::string_view text, const std::string& context)
        : text_(text), context_(context) {}

    JsonValue Document() {
        JsonValue value = Value(0);
        SkipSpace();
        if (at_ != text_.size()) Fail("text after the end of the document");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(context_ + ": " + what + " at offset " + std::to_string(at_));
    }

    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Every token read starts here, so whitespace between tokens is skipped in one place and
    // running off the end fails instead of reading out of range.
    char Peek() {
        SkipSpace();
        if (at_ >= text_.size()) Fail("unexpected end of the text");
        return text_[at_];
    }

    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++at_;
    }

    void Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) Fail("unknown word");
        at_ += word.size();
    }

    JsonValue Value(int depth) {
        // The top value has depth 0 and each container adds one, so 65 nested brackets pass and
        // the 66th fails, bounding recursion on the stack.
        if (depth > kMaxDepth) Fail("nesting deeper than " + std::to_string(kMaxDepth));
        JsonValue value;
        char c = Peek();
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++at_;
            if (Peek() == '}') {
                ++at_;
                return value;
            }
            for (;;) {
                if (Peek() != '"') Fail("expected a member name");
                // Names and values are pushed in step, so names[i] labels items[i]; a repeated
                // name keeps both entries.
                value.names.push_back(String());
                Expect(':');
                value.items.push_back(Value(depth + 1));
                // A comma must be followed by another member, so a trailing comma as in {"a":1,}
                // fails at the member-name check.
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect('}');
                return value;
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++at_;
            if (Peek() == ']') {
                ++at_;
                return value;
            }
            for (;;) {
                value.items.push_back(Value(depth + 1));
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect(']');
                return value;
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = String();
        } else if (c == 't' || c == 'f') {
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = c == 't';
            Word(value.boolean ? "true" : "false");
        } else if (c == 'n') {
            Word("null");
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            size_t start = at_;
            // Numbers are scanned, not converted: the run of sign, digit, point and exponent
            // characters is kept as written in text, so 1e5 stays "1e5".
            while (at_ < text_.size() && std::string_view("+-.eE0123456789").find(text_[at_]) !=
                                             std::string_view::npos) {
                ++at_;
            }
            value.text = std::string(text_.substr(start, at_ - start));
        } else {
            Fail("unexpected character");
        }
        return value;
    }

    uint32_t Hex4() {
        // Four characters must remain before any is read, so an escape cut off at the end of the
        // text fails instead of reading past it.
        if (text_.size() - at_ < 4) Fail("short \\u escape");
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<uint32_t>(c - 'A' + 10);
            else Fail("bad \\u escape");
        }
        return code;
    }

    // Encodes one code point in one to four bytes; the input never exceeds 0x10FFFF, the largest
    // value a surrogate pair can combine to. Example: 0xE9 is below 0x800 and gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Called with at_ on the opening quote.
    std::string String() {
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) Fail("unterminated string");
            char c = text_[at_++];
            if (c == '"') return out;
            // Raw bytes below 0x20 must be escaped in JSON strings, so a literal newline inside
            // quotes is rejected.
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) Fail("unterminated string");
            char escape = text_[at_++];
            switch (escape) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t code = Hex4();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (text_.substr(at_, 2) != "\\u") Fail("unpaired surrogate");
                    at_ += 2;
                    uint32_t low = Hex4();
                    if (low < 0xDC00 || low >= 0xE000) Fail("unpaired surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    Fail("unpaired surrogate");
                }
                AppendUtf8(out, code);
                break;
            }
            default: Fail("unknown escape");
            }
        }
    }

    std::string_view text_;
    const std::string& context_;
    size_t at_ = 0;
};

}  // namespace

// The names are searched in order, so when a name appears twice the earlier value is returned.
const JsonValue* JsonValue::Member(std::string_view name) const {
    if (kind != Kind::Object) return nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return &items[i];
    }
    return nullptr;
}

JsonValue ParseJson(std::string_view text, const std::string& context) {
    return JsonParser(text, context).Document();
}

}  // namespace glossarion
