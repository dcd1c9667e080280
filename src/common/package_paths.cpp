/*
 * Checks a package name one component at a time, splitting at either slash. A name passes only
 * when each component does: not empty, not ending in a dot or a space, free of control and
 * Windows-forbidden characters, and not a device name.
 */
#include "common/package_paths.h"

#include <array>

#include "common/cp1251.h"

namespace glossarion {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsForbiddenChar(char c) {
    // Slashes and backslashes are not listed because IsSafeRelativeName has already split at them;
    // the colon here refuses drive letters and stream names.
    return static_cast<unsigned char>(c) < 32 ||
           std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

// Windows opens a device for these names whatever extension follows.
bool IsDeviceName(std::string_view component) {
    constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    constexpr std::array<std::string_view, 2> kNumbered = {"com", "lpt"};
    // The stem is the text before the first dot, lowered and stripped of trailing spaces. So "CON
    // .txt" gives "con" and matches.
    std::string stem = AnsiLowerCase(component.substr(0, component.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (std::string_view device : kPlain) {
        if (stem == device) return true;
    }
    for (std::string_view device : kNumbered) {
        // Exactly one digit after the prefix: "com1" and "LPT9" match, "com10" does not.
        if (stem.size() == 4 && stem.starts_with(device) && stem[3] >= '0' && stem[3] <= '9') {
            return true;
        }
    }
    return false;
}

bool IsSafeComponent(std::string_view component) {
    // Empty components come from a leading, trailing or doubled separator, which refuses absolute
    // and UNC paths. The trailing-dot rule also refuses "." and "..".
    if (component.empty() || component.back() == '.' || component.back() == ' ') return false;
    for (char c : component) {
        if (IsForbiddenChar(c)) return false;
    }
    return !IsDeviceName(component);
}

}  // namespace

bool IsSafeRelativeName(std::string_view name) {
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (!IsSafeComponent(name.substr(start, end - start))) return false;
        // Reached after the last component, so a name ending in a separator still checks the empty
        // text after it and fails.
        if (end == name.size()) return true;
        start = end + 1;
    }
}

}  // namespace glossarion
