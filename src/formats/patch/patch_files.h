#pragma once
// Whole-file translations of game files that are not text (executables,
// libraries, textures): package entries named after the file plus ".ker" or
// ".kes".
//
// ".ker": the complete new content, every byte of the entry.
//
// ".kes", little-endian:
//   header H  u32   H <= 0x80000000: the exact size of the untranslated file
//                   the patch applies to; H > 0x80000000: the rest of the
//                   entry is the complete new content, applied unchecked
//   commands        to the end of the entry, each a u16 word w with
//                   n = w & 0x7FFF:
//                     bit 15 clear: copy the next n bytes of the entry over
//                                   the output at the output position
//                                   (growing the output), advancing it by n
//                     bit 15 set:   advance the output position by n
//
// Log lines are Windows-1251 byte text, as the message box shows them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/stream.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {

inline constexpr uint32_t kKesLargestCheckedSize = 0x80000000;
inline constexpr uint16_t kKesSkipBit = 0x8000;
inline constexpr uint16_t kKesCountMask = 0x7FFF;

// The new content of the game file name (package-relative, backslashes) as a
// MemoryStream positioned at 0. Takes the source, the untranslated content,
// and releases it. A ".ker" entry wins over a ".kes"; for the GOG edition
// "_gog\" entries win over plain ones. An untranslated file whose size is not
// the one the ".kes" names comes back unchanged with two lines in the log; so
// does a file the package has no entry for, with one line. A ".kes" whose
// header or commands run past its end throws FormatError naming the entry.
std::unique_ptr<Stream> ApplyPatchFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                       std::string_view name, std::vector<std::string>& log,
                                       int store);

// Empties target and writes the ".ker" entry of name into it; returns target.
// Without a ".ker" entry, target is left exactly as it was and the log gets
// one line naming the file.
Stream& ReplaceFromPackage(const TInstaller& package, Stream& target, std::string_view name,
                           int store, std::vector<std::string>& log);

// 27, the file kind of an ARMP message table, when the stream starts (at its
// current position) with "armp" and four zero bytes; else 0. The position is
// the same afterwards, short streams included.
int DetectTableMagic(Stream& stream);

}  // namespace glossarion
