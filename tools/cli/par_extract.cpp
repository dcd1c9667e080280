// par extract FILE DIR: every file of a PAR archive written under DIR by its
// path inside the archive, compressed files unpacked. Every path is checked
// before anything is written, so an archive with one path that would leave
// DIR writes nothing at all. A damaged file stops the extraction with an
// error naming it.
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "commands.h"
#include "common/cp1251.h"
#include "common/package_paths.h"
#include "formats/yakuza/par_archive.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace {

namespace fs = std::filesystem;

// The native path under root for a path that IsSafeRelativeName accepted.
fs::path TargetPath(const fs::path& root, const std::string& path) {
    fs::path target = root;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("\\/", start);
        target /= Cp1251ToUtf8(std::string_view(path).substr(start, end - start));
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

int RunParExtract(const Arguments& args) {
    if (args.size() != 2) {
        std::cerr << "glossarion-cli: expected an archive and a folder\n"
                     "usage: glossarion-cli par extract FILE DIR\n";
        return 2;
    }
    auto source = FileStream::OpenRead(args[0]);
    const ParArchive archive = ReadParArchive(*source, args[0]);
    const fs::path root = args[1];

    std::vector<fs::path> targets(archive.files.size());
    for (size_t i = 0; i < archive.files.size(); ++i) {
        const std::string& path = archive.files[i].fullPath;
        if (path.empty()) continue;
        // Byte 0x98 has no character and would end the native name early.
        if (!IsSafeRelativeName(path) || Cp1251ToUtf8(path).find('\0') != std::string::npos) {
            throw std::runtime_error(ParFileContext(args[0], archive, i) +
                                     " would be written outside \"" + root.string() +
                                     "\"; nothing was extracted");
        }
        targets[i] = TargetPath(root, path);
    }

    fs::create_directories(root);
    size_t written = 0;
    for (size_t i = 0; i < archive.files.size(); ++i) {
        if (targets[i].empty()) {
            std::cerr << "glossarion-cli: " << ParFileContext(args[0], archive, i)
                      << " belongs to no folder; skipped\n";
            continue;
        }
        CreateFolders(root, targets[i].parent_path());
        RefuseLink(targets[i]);
        const std::vector<uint8_t> bytes =
            ReadParFile(*source, archive.files[i], ParFileContext(args[0], archive, i));
        auto file = FileStream::Create(targets[i]);
        file->Write(bytes.data(), bytes.size());
        file->Close();
        ++written;
    }
    std::cout << written << " files extracted to " << root.string() << '\n';
    return 0;
}

}  // namespace glossarion::cli
