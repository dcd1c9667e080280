// pack extract FILE DIR: every entry written under DIR, backslashes becoming
// folders. Every name is checked before anything is written, so a package
// with one name that would leave DIR writes nothing at all.
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "commands.h"
#include "common/cp1251.h"
#include "common/package_paths.h"
#include "packages/KestrelInstaller.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace {

namespace fs = std::filesystem;

// The native path under root for a name that IsSafeRelativeName accepted.
fs::path TargetPath(const fs::path& root, const std::string& name) {
    fs::path target = root;
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("\\/", start);
        target /= Cp1251ToUtf8(std::string_view(name).substr(start, end - start));
        if (end == std::string::npos) return target;
        start = end + 1;
    }
}

// A link already inside DIR could still lead out of it; nothing is written
// through one.
void RefuseLink(const fs::path& path) {
    if (fs::is_symlink(fs::symlink_status(path))) {
        throw std::runtime_error("\"" + path.string() +
                                 "\" is a link; refusing to write through it");
    }
}

void CreateFolders(const fs::path& root, const fs::path& folder) {
    fs::path current = root;
    for (const fs::path& component : folder.lexically_relative(root)) {
        current /= component;
        RefuseLink(current);
        fs::create_directory(current);
    }
}

}  // namespace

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
        std::string shown = Cp1251ToUtf8(names[i]);
        std::string refused = "entry " + std::to_string(i) + " \"" + shown + "\" ";
        if (!IsSafeRelativeName(names[i])) {
            throw std::runtime_error(refused + "would be written outside \"" + root.string() +
                                     "\"; nothing was extracted");
        }
        // Byte 0x98 has no character and would end the native name early.
        if (shown.find('\0') != std::string::npos) {
            throw std::runtime_error(refused +
                                     "has a byte no file name can hold; nothing was extracted");
        }
        targets.push_back(TargetPath(root, names[i]));
    }

    fs::create_directories(root);
    for (size_t i = 0; i < names.size(); ++i) {
        CreateFolders(root, targets[i].parent_path());
        RefuseLink(targets[i]);
        std::span<const uint8_t> bytes = EntryBytes(package, static_cast<int>(i));
        auto file = FileStream::Create(targets[i]);
        file->Write(bytes.data(), bytes.size());
        file->Close();
    }
    std::cout << names.size() << " entries extracted to " << root.string() << '\n';
    return 0;
}

}  // namespace glossarion::cli
