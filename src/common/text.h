#pragma once
// Helpers on byte text.
#include <string>
#include <string_view>
#include <vector>

namespace glossarion {

// Removes leading and trailing spaces (code 32 only).
std::string TrimSpaces(std::string_view text);
std::u16string TrimSpaces(std::u16string_view text);

// Replaces old by new until no occurrence is left: after each replacement the
// search starts again from the beginning, so a replacement can produce text
// that matches again (a pair "ab"="a" reduces "abbb" to "a"). Empty old, or
// old equal to new, leaves the text as it is. Two kinds of pair would never
// finish under that rule and are made safe: a pair whose new text contains
// its old text is applied in one left-to-right pass, and a cascade that
// keeps growing the text past a generous bound throws FormatError naming
// the pair.
std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText);

// Splits byte text into lines at CR LF or LF; a final line end does not
// start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Name=value lines: the name is the text before the first "=".
std::string_view LineName(std::string_view line);
std::string_view LineValue(std::string_view line);

}  // namespace glossarion
