/*
 * Gives a game file path its kind by substring tests on the lower-cased path. Every matching test
 * overwrites the kind, so the order of the tables and tests decides which kind wins. Paths
 * containing ".bin_c", and paths whose last extension is exactly ".bin", get table kinds. The
 * any-path rules run last, so extensions such as ".dds" or ".usm" override everything before them.
 */
#include "formats/yakuza/CompressionYakuza.h"

#include <string>
#include <utility>

#include "common/cp1251.h"

namespace glossarion {

namespace {

using Rule = std::pair<std::string_view, int>;

// Tables named by a ".bin_c" path, checked after the generic kind 12.
constexpr Rule kCompressedTableRules[] = {
    {"string_tbl.bin_c", 7},  {"enemy_name_all.bin_c", 8}, {"mail.bin_c", 9},
    {"complete_shopeat.bin_c", 10}, {"encounter_pupup_message.bin_c", 11},
    {"pokecir_", 23},         {"scenario2.bin_c", 26},
};

// Tables named by a plain ".bin" path; "pac_" and "msg.bin" have conditions
// of their own and are handled in place.
constexpr Rule kPlainTableRulesBeforePac[] = {{"string_tbl.bin", 7}};
constexpr Rule kPlainTableRulesAfterPac[] = {
    {"cmn.bin", 4},           {"name_c.bin", 13},        {"dispose_string.bin", 15},
    {"bar000", 16},           {"shop0", 17},             {"restaurant00", 17},
    {"present.bin", 18},      {"send.bin", 18},          {"throw.bin", 18},
    {"blacksmith.bin", 18},   {"arms_repair.bin", 18},   {"sale000", 18},
    {"trouble_encount.bin", 19}, {"snitch.bin", 25},     {"ai_popup.bin", 30},
    {"scenario2.bin", 26},    {"mail.bin", 9},           {"middle_file_", 27},
};

constexpr Rule kAnyPathRules[] = {
    {".imb", 5},  {".mfp", 6},  {"street_name_c.dat", 14}, {".dds", 22}, {".exe", 22},
    {".dll", 22}, {".csv", 28}, {".sbb", 29},              {".usm", 99},
};

// Every rule is tried, so a later match in the same table replaces an earlier one.
template <size_t N>
void Apply(const std::string& path, const Rule (&rules)[N], int& kind) {
    for (const Rule& rule : rules) {
        if (path.find(rule.first) != std::string::npos) kind = rule.second;
    }
}

}  // namespace

int ClassifyYakuzaFile(std::string_view rawPath) {
    // Lower-casing lets the lower-case rules match any letter case.
    const std::string path = AnsiLowerCase(rawPath);
    auto contains = [&](std::string_view text) { return path.find(text) != std::string::npos; };
    int kind = kYakuzaUnknown;
    if (contains(".par")) kind = kYakuzaParArchive;
    // A path containing both ".par" and ".msg" ends up as a message file.
    if (contains(".msg")) kind = kYakuzaMessageFile;
    if (contains(".bin")) {
        // The contains(".bin") test guarantees a dot exists, so dot is a valid offset for substr.
        size_t dot = path.rfind('.');
        if (contains(".bin_c")) {
            kind = kYakuzaColumnTable;
            Apply(path, kCompressedTableRules, kind);
        } else if (path.substr(dot) == ".bin") {
            kind = kYakuzaColumnTable;
            Apply(path, kPlainTableRulesBeforePac, kind);
            if (contains("pac_")) kind = contains("pac_encount") ? kYakuzaPacEncount : kYakuzaPacFile;
            Apply(path, kPlainTableRulesAfterPac, kind);
            // This overrides the "pac_" kind: "pac_msg.bin" first becomes 3, then 27 here.
            if (contains("msg.bin") && !contains("ikusei")) kind = kYakuzaArmpTable;
            if (contains("msg_replacer.bin")) kind = kYakuzaArmpTable;
            if (contains("auth.bin")) kind = 24;
        }
    }
    // For "x.bin.dds" the ".bin" tests add nothing, and ".dds" sets 22.
    Apply(path, kAnyPathRules, kind);
    return kind;
}

}  // namespace glossarion
