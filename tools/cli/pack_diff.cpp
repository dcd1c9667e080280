// pack diff ORIGINAL TRANSLATED -o FILE: the ".kes" patch a translator puts
// into a package so that the installer turns exactly this ORIGINAL into
// TRANSLATED and leaves any other version of the file alone.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "common/endian.h"
#include "formats/patch/patch_writer.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    auto file = FileStream::OpenRead(path);
    return file->ReadBytes(file->Size());
}

int DiffUsage(const std::string& problem) {
    std::cerr << "glossarion-cli: " << problem
              << "\nusage: glossarion-cli pack diff ORIGINAL TRANSLATED -o FILE\n";
    return 2;
}

}  // namespace

int RunPackDiff(const Arguments& args) {
    std::vector<std::string> inputs;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size()) return DiffUsage("-o needs a file name");
            output = args[++i];
        } else {
            inputs.push_back(args[i]);
        }
    }
    if (inputs.size() != 2) return DiffUsage("expected ORIGINAL and TRANSLATED");
    if (output.empty()) return DiffUsage("missing -o FILE");

    std::vector<uint8_t> original = ReadFile(inputs[0]);
    std::vector<uint8_t> translated = ReadFile(inputs[1]);
    std::vector<uint8_t> patch = MakePatch(original, translated);

    auto file = FileStream::Create(output);
    file->Write(patch.data(), patch.size());
    file->Close();
    // A translator should know when the installer will not check the file's
    // version.
    if (LoadLE32(patch.data()) == 0xFFFFFFFF) {
        std::cout << output << ": whole translated content, " << patch.size()
                  << " bytes; applied to any version of the file\n";
    } else {
        std::cout << output << ": " << patch.size() << " bytes; applies only to a file of "
                  << original.size() << " bytes\n";
    }
    return 0;
}

}  // namespace glossarion::cli
