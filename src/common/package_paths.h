#pragma once
// Names that come from packages and file lists (Windows-1251, backslashes)
// become paths under a folder the user chose. Every such name passes this
// check first, so none can reach outside that folder on Windows or Linux.
#include <string_view>

namespace glossarion {

// True when name is a relative path that stays inside its folder: one or
// more components separated by backslashes (or slashes, which both
// platforms also split on), none of them empty, "." or "..", none ending in
// a dot or a space (Windows drops those, so "..." or ".. " would become
// ".." or alias another name), none holding a drive letter, a stream name
// or a character Windows forbids (< > : " | ? * and control characters),
// and none a Windows device name (CON, NUL, COM1, ... with any extension).
// This refuses absolute paths, UNC paths and drive-relative paths too.
bool IsSafeRelativeName(std::string_view name);

}  // namespace glossarion
