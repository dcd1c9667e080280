// par list FILE: one line per file of a PAR archive, in table order: its path
// inside the archive (UTF-8), stored flag, plain size, stored size and data
// offset, separated by tabs. A file that no folder lists shows its bare name.
#include <iostream>

#include "commands.h"
#include "common/cp1251.h"
#include "formats/yakuza/par_archive.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

int RunParList(const Arguments& args) {
    if (args.size() != 1) {
        std::cerr << "glossarion-cli: expected one archive\n"
                     "usage: glossarion-cli par list FILE\n";
        return 2;
    }
    auto source = FileStream::OpenRead(args[0]);
    const ParArchive archive = ReadParArchive(*source, args[0]);
    for (const ParFile& file : archive.files) {
        std::cout << Cp1251ToUtf8(file.fullPath.empty() ? file.name : file.fullPath) << '\t'
                  << file.storedFlag << '\t' << file.plainSize << '\t' << file.storedSize << '\t'
                  << file.dataOffset << '\n';
    }
    return 0;
}

}  // namespace glossarion::cli
