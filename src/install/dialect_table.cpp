/*
 * Turns the substitutions list into the dialect table, one entry per input line, kept in the same
 * order.
 */
#include "common/text.h"
#include "install/KestrelThread.h"

namespace glossarion {

std::vector<std::string> MakeDialectTable(const std::vector<std::string>& substitutions,
                                          bool kansai) {
    std::vector<std::string> table;
    table.reserve(substitutions.size());
    for (const std::string& line : substitutions) {
        std::string name(LineName(line));
        // With kansai off the name maps to itself, so "{x}" yields x.
        std::string value = kansai ? std::string(LineValue(line)) : name;
        table.push_back("{" + name + "}=" + value);
    }
    return table;
}

}  // namespace glossarion
