/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp and removes it,
 * with everything inside it, when the object is destroyed. WriteBytes and ReadBytes read and write
 * whole files for the test helpers.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace glossarion::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glossarion_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern ends up holding the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Missing parent folders are created first, so any path under an existing folder can be
    // written.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace glossarion::test
