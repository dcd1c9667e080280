#pragma once
// What the two "pac_" converters share: bounds-checked views of the source,
// the names of the package text files of embedded message blocks, and the
// import of one block.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packages/KestrelInstaller.h"

namespace glossarion {

// The source bytes of a "pac_" file, each read checked against its end.
class PacSource {
public:
    PacSource(std::span<const uint8_t> bytes, std::string context)
        : bytes_(bytes), context_(std::move(context)) {}

    // size bytes at offset, or FormatError "<context>: <what> (...) runs past
    // the end of the file".
    std::span<const uint8_t> Range(uint64_t offset, uint64_t size, const std::string& what) const;
    // The NUL-terminated string at offset, without its NUL.
    std::string_view CString(uint64_t offset, const std::string& what) const;
    uint64_t Size() const { return bytes_.size(); }
    [[noreturn]] void Fail(const std::string& what) const;

private:
    std::span<const uint8_t> bytes_;
    std::string context_;
};

// The package text file of one embedded block: folder, the file name with
// its extension replaced by a backslash, then the file name with its
// extension replaced by "_" + four upper-case hexadecimal digits of number
// + suffix (".txt", "_1.txt" or "_2.txt").
std::string PacBlockTextName(std::string_view folder, std::string_view fileName, size_t number,
                             std::string_view suffix);

// The block imported with the lines of textName, or nothing when the package
// has no such file. Generations 3 and 4 use the second message-file layout,
// every other the first.
std::optional<std::vector<uint8_t>> ImportPacBlock(const TInstaller& package,
                                                   std::span<const uint8_t> block,
                                                   const std::string& textName, int textGeneration,
                                                   bool gogVariant);

// The end of out as a 32-bit offset, or FormatError "<context>: the rebuilt
// file would pass 4 GiB".
uint32_t PacOffset(const std::vector<uint8_t>& out, const std::string& context);
// Zero bytes up to a multiple of 4, then PacOffset.
uint32_t PadPacOutput(std::vector<uint8_t>& out, const std::string& context);

}  // namespace glossarion
