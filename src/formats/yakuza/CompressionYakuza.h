#pragma once
// Yakuza-engine archives: file kinds, and (later) the PAR archive walk and
// SLLZ decompression.
#include <string_view>

namespace glossarion {

// The kind of a Yakuza-engine game file; the install job and the archive
// walk dispatch on the same numbers.
enum YakuzaFileKind : int {
    kYakuzaUnknown = 0,
    kYakuzaParArchive = 1,
    kYakuzaMessageFile = 2,
    kYakuzaPacFile = 3,
    kYakuzaMailTable = 9,
    kYakuzaColumnTable = 12,
    kYakuzaStreetName = 14,
    kYakuzaPatched = 22,
    kYakuzaScenario = 26,
    kYakuzaArmpTable = 27,
    kYakuzaPacEncount = 31,
    kYakuzaReplaced = 99,
};

// Kind of a file from its path alone (Windows-1251, letter case ignored).
// Rules run in order and the last match wins.
int ClassifyYakuzaFile(std::string_view path);

}  // namespace glossarion
