// Plain strings (labels, table cells) in the two character schemes. "|" is
// the line break of game text: "{\n}" and CR LF become "|" first and every
// "|" becomes CR LF at the end, so a "|" the translator typed breaks the
// line too.
#include "common/text.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/text_codec_tables.h"

namespace glossarion {

namespace {

constexpr std::string_view kRawMarker = "{\\utf}";

std::string BreaksToBars(std::string_view line) {
    return ReplaceAll(ReplaceAll(line, "{\\n}", "|"), "\r\n", "|");
}

std::string BarsToBreaks(std::string_view text) { return ReplaceAll(text, "|", "\r\n"); }

// A "{\utf}" line is already in the game's encoding. The marker opens such
// lines; one found elsewhere is only removed, so that no other byte is lost.
bool EncodeRaw(std::string_view text, std::string& out) {
    const size_t marker = text.find(kRawMarker);
    if (marker == std::string_view::npos) return false;
    std::string raw(text.substr(0, marker));
    raw += text.substr(marker + kRawMarker.size());
    out = BarsToBreaks(raw);
    out += '\0';
    return true;
}

}  // namespace

std::string EncodeGameTextHalfWidth(std::string_view line) {
    const std::string text = BreaksToBars(line);
    std::string out;
    if (EncodeRaw(text, out)) return out;
    out.reserve(text.size() + 1);
    for (char c : text) {
        const char* pair = HalfWidthPair(static_cast<uint8_t>(c));
        if (pair != nullptr) {
            out.append(pair, 2);
        } else if (c == '|') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    out += '\0';
    return out;
}

std::string EncodeGameTextUtf8(std::string_view line) {
    const std::string bars = BreaksToBars(line);
    std::string out;
    if (EncodeRaw(bars, out)) return out;
    const std::string text = BarsToBreaks(bars);
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const int hexByte = HexByteElement(text, i);
        if (hexByte >= 0) {
            out += static_cast<char>(hexByte);
            i += 4;
            continue;
        }
        const Utf8Glyph glyph = Utf8GlyphOf(static_cast<uint8_t>(text[i]));
        if (glyph.first == 0) {
            out += text[i];
            continue;
        }
        AppendUtf8(out, glyph.first);
        if (glyph.second != 0) AppendUtf8(out, glyph.second);
    }
    return out;
}

}  // namespace glossarion
