// pack list FILE: one line per entry, "offset size name", in table order,
// the name in UTF-8.
#include <iomanip>
#include <iostream>

#include "commands.h"
#include "common/cp1251.h"
#include "packages/KestrelInstaller.h"

namespace glossarion::cli {

int RunPackList(const Arguments& args) {
    if (args.size() != 1) {
        std::cerr << "glossarion-cli: expected one package file\n"
                     "usage: glossarion-cli pack list FILE\n";
        return 2;
    }
    TInstaller package = ParsePackageBody(DecodePackageFile(args[0]), args[0]);
    for (size_t i = 0; i < package.names->size(); ++i) {
        const PackageEntry& entry = (*package.entries)[i];
        std::cout << std::setw(10) << entry.offset << ' ' << std::setw(10) << entry.size << "  "
                  << Cp1251ToUtf8((*package.names)[i]) << '\n';
    }
    return 0;
}

}  // namespace glossarion::cli
