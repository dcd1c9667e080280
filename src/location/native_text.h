#pragma once
// Text read from the game clients' files in UTF-8, turned into the native
// text of paths: unchanged on Linux, the ANSI code page on Windows.
#include <string>
#include <string_view>

namespace glossarion {

#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

std::string NativeFromUtf8(std::string_view text);

}  // namespace glossarion
