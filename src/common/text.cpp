#include "common/text.h"

#include "common/errors.h"

namespace glossarion {

namespace {

template <typename Char>
std::basic_string<Char> Trim(std::basic_string_view<Char> text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] == Char{' '}) ++first;
    while (last > first && text[last - 1] == Char{' '}) --last;
    return std::basic_string<Char>(text.substr(first, last - first));
}

std::string ReplaceInOnePass(std::string_view text, std::string_view oldText,
                             std::string_view newText) {
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(oldText); at != std::string_view::npos;
         at = text.find(oldText, from)) {
        result.append(text.substr(from, at - from));
        result.append(newText);
        from = at + oldText.size();
    }
    result.append(text.substr(from));
    return result;
}

}  // namespace

std::string TrimSpaces(std::string_view text) { return Trim(text); }
std::u16string TrimSpaces(std::u16string_view text) { return Trim(text); }

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText) {
    if (oldText.empty() || oldText == newText) return std::string(text);
    if (newText.find(oldText) != std::string_view::npos) {
        return ReplaceInOnePass(text, oldText, newText);
    }
    // Text before the replaced occurrence held no match and is unchanged, so
    // the next first occurrence cannot start earlier than where the new text
    // could begin one: resuming there gives the same result as rescanning from
    // the beginning.
    // Package lines are short; a line that grows sixteen-fold, or needs more
    // steps than the quadratic worst case of a terminating same-length
    // cascade, is caught in a runaway.
    const size_t lengthBound = (size_t{1} << 16) + 16 * text.size();
    const size_t stepBound = (size_t{1} << 20) + text.size() * text.size();
    std::string result(text);
    size_t from = 0;
    for (size_t steps = 0;; ++steps) {
        size_t at = result.find(oldText, from);
        if (at == std::string::npos) return result;
        result.replace(at, oldText.size(), newText);
        if (result.size() > lengthBound || steps > stepBound) {
            throw FormatError("the substitution \"" + std::string(oldText) + "\"=\"" +
                              std::string(newText) + "\" never finishes: it keeps rewriting "
                              "its own result");
        }
        from = at >= oldText.size() - 1 ? at - (oldText.size() - 1) : 0;
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::string_view LineName(std::string_view line) {
    size_t at = line.find('=');
    return at == std::string_view::npos ? line : line.substr(0, at);
}

std::string_view LineValue(std::string_view line) {
    size_t at = line.find('=');
    return at == std::string_view::npos ? std::string_view{} : line.substr(at + 1);
}

}  // namespace glossarion
