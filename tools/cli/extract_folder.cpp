/*
 * Turns entry names from packages into native paths under a chosen root and writes the entries
 * there. ConfinedTarget rejects any name that IsSafeRelativeName refuses, then splits the name at
 * either slash, converts each part from Windows-1251 to UTF-8 and appends it to root. WriteUnder
 * creates each folder below root one level at a time, refusing an existing link at every level and
 * at the file itself.
 */
#include "extract_folder.h"

#include <stdexcept>

#include "common/cp1251.h"
#include "common/package_paths.h"
#include "platform/file_stream.h"

namespace glossarion::cli {

namespace {

namespace fs = std::filesystem;

// A link already inside the folder could still lead out of it.
void RefuseLink(const fs::path& path) {
    // symlink_status does not follow the link, and a path that does not exist yet is not a link,
    // so it passes.
    if (fs::is_symlink(fs::symlink_status(path))) {
        throw std::runtime_error("\"" + path.string() +
                                 "\" is a link; refusing to write through it");
    }
}

}  // namespace

fs::path ConfinedTarget(const fs::path& root, const std::string& name, const std::string& what) {
    if (!IsSafeRelativeName(name)) {
        throw std::runtime_error(what + " would be written outside \"" + root.string() +
                                 "\"; nothing was extracted");
    }
    fs::path target = root;
    size_t start = 0;
    for (;;) {
        // For example "Data\\Text\\menu.txt" gives the parts Data, Text and menu.txt; on the last
        // part find returns npos and substr takes the rest of the name.
        const size_t end = name.find_first_of("\\/", start);
        const std::string component =
            Cp1251ToUtf8(std::string_view(name).substr(start, end - start));
        // Byte 0x98 has no character and would end the native name early.
        if (component.find('\0') != std::string::npos) {
            throw std::runtime_error(what +
                                     " has a byte no file name can hold; nothing was extracted");
        }
        // Appending each part on its own turns backslash separators into native ones.
        target /= component;
        if (end == std::string::npos) return target;
        start = end + 1;
    }
}

void WriteUnder(const fs::path& root, const fs::path& target, std::span<const uint8_t> bytes) {
    fs::create_directories(root);
    fs::path current = root;
    // lexically_relative yields the steps between root and the target's folder; for target
    // root/a/b/x.txt these are a, then b.
    for (const fs::path& component : target.parent_path().lexically_relative(root)) {
        current /= component;
        RefuseLink(current);
        // create_directory returns false without error when the folder already exists.
        fs::create_directory(current);
    }
    // An existing link at the file's own name is refused as well.
    RefuseLink(target);
    auto file = FileStream::Create(target);
    file->Write(bytes.data(), bytes.size());
    file->Close();
}

}  // namespace glossarion::cli
