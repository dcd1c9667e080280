// Names from packages and file lists that must never leave their folder.
#include "common/package_paths.h"

#include <gtest/gtest.h>

namespace glossarion {
namespace {

TEST(PackagePathsTest, AcceptsOrdinaryRelativeNames) {
    for (std::string_view name : {"a.txt", "data\\text\\menu.txt", "_gog\\data\\x.par", "a/b.txt",
                                  "..a\\b..c", ".hidden", "console\\con1.txt", "com10.txt",
                                  "\xCC\xE5\xED\xFE\\\xCF\xF3\xED\xEA\xF2.txt"}) {
        EXPECT_TRUE(IsSafeRelativeName(name)) << name;
    }
}

TEST(PackagePathsTest, RefusesNamesThatLeaveTheFolderOrAliasAnother) {
    using namespace std::string_view_literals;
    const std::string_view hostile[] = {
        "", "..", "..\\x", "a\\..\\..\\x", "a/../../x", ".\\x", "a\\.\\x",  // dot components
        "\\x", "/etc/x", "\\\\server\\share\\x", "//server/x",                // absolute, UNC
        "C:\\x", "C:..\\x", "c:x", "a\\b:stream",                              // drives, streams
        "a\\\\b", "a\\", "a/",                                                 // empty components
        "x.", "a\\...\\x", "a\\.. \\x", "x ", "dir \\x",                       // trailing dot or space
        "CON", "con.txt", "a\\NUL", "aux.dat", "prn", "COM1", "lpt9.log",      // devices
        "nul .txt",                                                            // a device too
        "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\tb", "a\0b"sv,  // forbidden characters
    };
    for (std::string_view name : hostile) {
        EXPECT_FALSE(IsSafeRelativeName(name)) << name;
    }
}

}  // namespace
}  // namespace glossarion
