// pack build DIR -o FILE [--header N]: every regular file under DIR, in the
// order of their relative paths, becomes an entry named by that path with
// backslashes in Windows-1251, the way the installer looks files up.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "commands.h"
#include "common/cp1251.h"
#include "packages/KestrelInstaller.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace {

namespace fs = std::filesystem;

// This returns 2 so that callers can write return BuildUsage(...).
int BuildUsage(const std::string& problem) {
    std::cerr << "glossarion-cli: " << problem
              << "\nusage: glossarion-cli pack build DIR -o FILE [--header N]\n";
    return 2;
}

// Only a whole decimal number that fits 32 bits is accepted. from_chars rejects signs and
// overflow, and the stop check rejects trailing text, so "12x" and "-1" fail while "4294967295"
// passes.
bool ParseHeader(const std::string& text, uint32_t& header) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, header);
    return !text.empty() && error == std::errc() && stop == end;
}

// Components are joined with backslashes, so sub/a.txt becomes "sub\a.txt". The round trip back to
// UTF-8 catches any character the conversion changed, instead of storing an altered name.
std::string EntryName(const fs::path& relative) {
    std::string utf8;
    for (const fs::path& component : relative) {
        if (!utf8.empty()) utf8 += '\\';
        utf8 += component.string();
    }
    std::string name = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(name) != utf8) {
        throw std::runtime_error("\"" + relative.string() +
                                 "\": the name has characters that Windows-1251 cannot hold");
    }
    return name;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    auto file = FileStream::OpenRead(path);
    return file->ReadBytes(file->Size());
}

}  // namespace

int RunPackBuild(const Arguments& args) {
    std::vector<std::string> inputs;
    std::string output;
    uint32_t header = 0;
    // Options may come before or after DIR. Any other word counts as a folder, so a stray word is
    // reported as "expected one folder".
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--header") {
            if (i + 1 == args.size()) return BuildUsage(args[i] + " needs a value");
            const std::string& value = args[++i];
            // i now points at the value, so args[i - 1] is the option it belongs to.
            if (args[i - 1] == "-o") {
                output = value;
            } else if (!ParseHeader(value, header)) {
                return BuildUsage("--header takes a number from 0 to 4294967295");
            }
        } else {
            inputs.push_back(args[i]);
        }
    }
    if (inputs.size() != 1) return BuildUsage("expected one folder");
    if (output.empty()) return BuildUsage("missing -o FILE");
    const fs::path root = inputs[0];
    if (!fs::is_directory(root)) throw std::runtime_error("\"" + root.string() + "\" is no folder");

    // Links are left out: an entry holds the bytes of a file inside DIR.
    std::vector<fs::path> relatives;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so the symlink test is what keeps linked files out.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            relatives.push_back(entry.path().lexically_relative(root));
        }
    }
    // Sorting makes the entry order independent of the directory iteration order, so rebuilding
    // the same folder gives the same table order.
    std::sort(relatives.begin(), relatives.end());

    std::vector<PackageFile> files;
    files.reserve(relatives.size());
    for (const fs::path& relative : relatives) {
        files.push_back({EntryName(relative), ReadFile(root / relative)});
    }
    // The whole body, made from the header number and the entries, is encoded in one piece. The
    // summary prints the body size before encoding and the size after it.
    std::vector<uint8_t> body = BuildPackageBody(header, files);
    std::vector<uint8_t> packed = EncodeLzmaAlone(body);

    auto file = FileStream::Create(output);
    file->Write(packed.data(), packed.size());
    file->Close();
    std::cout << output << ": " << files.size() << " entries, " << body.size() << " bytes decoded, "
              << packed.size() << " bytes packed\n";
    return 0;
}

}  // namespace glossarion::cli
