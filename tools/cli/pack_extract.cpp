// pack extract FILE DIR: every entry written under DIR, backslashes becoming
// folders. Every name is checked before anything is written, so a package
// with one name that would leave DIR writes nothing at all.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "common/cp1251.h"
#include "extract_folder.h"
#include "packages/KestrelInstaller.h"

namespace glossarion::cli {

namespace fs = std::filesystem;

int RunPackExtract(const Arguments& args) {
    if (args.size() != 2) {
        std::cerr << "glossarion-cli: expected a package file and a folder\n"
                     "usage: glossarion-cli pack extract FILE DIR\n";
        return 2;
    }
    TInstaller package = ParsePackageBody(DecodePackageFile(args[0]), args[0]);
    const fs::path root = args[1];
    const std::vector<std::string>& names = *package.names;

    std::vector<fs::path> targets;
    targets.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        targets.push_back(ConfinedTarget(
            root, names[i], "entry " + std::to_string(i) + " \"" + Cp1251ToUtf8(names[i]) + "\""));
    }
    fs::create_directories(root);
    for (size_t i = 0; i < names.size(); ++i) {
        WriteUnder(root, targets[i], EntryBytes(package, static_cast<int>(i)));
    }
    std::cout << names.size() << " entries extracted to " << root.string() << '\n';
    return 0;
}

}  // namespace glossarion::cli
