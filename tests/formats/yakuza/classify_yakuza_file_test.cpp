#include "formats/yakuza/CompressionYakuza.h"

#include <gtest/gtest.h>

namespace glossarion {
namespace {

TEST(ClassifyYakuzaFileTest, LastMatchingRuleWins) {
    const std::pair<const char*, int> cases[] = {
        {"data\\readme.txt", 0},
        {"DATA\\Stage.PAR", 1},
        {"data\\talk.par\\t001.msg", 2},             // ".msg" after ".par"
        {"db\\item.bin_c", 12},
        {"db\\string_tbl.bin_c", 7},
        {"db\\pokecir_01.bin_c", 23},
        {"db\\string_tbl.bin", 7},
        {"db\\pac_101.bin", 3},
        {"db\\pac_encount_01.bin", 31},
        {"db\\talk\\msg.bin", 27},
        {"db\\ikusei\\msg.bin", 12},                 // "msg.bin" under "ikusei" stays a table
        {"db\\scenario2.bin", 26},
        {"db\\auth.bin", 24},
        {"db\\table.bin.bak", 0},                    // ".bin" inside, not the extension
        {"data\\fonts.par\\font.dds", 22},           // the extension rules run last
        {"media\\Movie.USM", 99},
        {"Yakuza0.exe", 22},
        {"data\\street_name_c.dat", 14},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(ClassifyYakuzaFile(path), kind) << path;
}

}  // namespace
}  // namespace glossarion
