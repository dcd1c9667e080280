#pragma once
// The table at the start of a decoded package body, read apart from the
// record so that package 2 can be merged into package 1.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "packages/KestrelInstaller.h"

namespace glossarion {

struct PackageTable {
    uint32_t header = 0;
    std::vector<std::string> names;
    std::vector<PackageEntry> entries;
    // Where the entries' data begins: just after the offset table.
    size_t dataStart = 0;
};

// Reads and checks the table: every name and offset lies inside body, the
// offsets point into the data region in table order. Throws FormatError
// "<context>: ..." naming the entry and what was wrong.
PackageTable ParsePackageTable(std::span<const uint8_t> body, const std::string& context);

}  // namespace glossarion
