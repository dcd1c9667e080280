// par extract FILE DIR: every file of a PAR archive written under DIR by its
// path inside the archive, compressed files unpacked. Every path is checked
// before anything is written, so an archive with one path that would leave
// DIR writes nothing at all. A damaged file stops the extraction with an
// error naming it.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "extract_folder.h"
#include "formats/yakuza/par_archive.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace fs = std::filesystem;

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
        targets[i] = ConfinedTarget(root, path, ParFileContext(args[0], archive, i));
    }

    fs::create_directories(root);
    size_t written = 0;
    for (size_t i = 0; i < archive.files.size(); ++i) {
        if (targets[i].empty()) {
            std::cerr << "glossarion-cli: " << ParFileContext(args[0], archive, i)
                      << " belongs to no folder; skipped\n";
            continue;
        }
        WriteUnder(root, targets[i],
                   ReadParFile(*source, archive.files[i], ParFileContext(args[0], archive, i)));
        ++written;
    }
    std::cout << written << " files extracted to " << root.string() << '\n';
    return 0;
}

}  // namespace glossarion::cli
