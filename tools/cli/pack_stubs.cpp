// Placeholders until each pack subcommand has its own file.
#include <iostream>

#include "commands.h"

namespace glossarion::cli {

namespace {
int NotYet() {
    std::cerr << "glossarion-cli: not built yet\n";
    return 2;
}
}  // namespace

int RunPackBuild(const Arguments&) { return NotYet(); }
int RunPackList(const Arguments&) { return NotYet(); }
int RunPackExtract(const Arguments&) { return NotYet(); }

}  // namespace glossarion::cli
