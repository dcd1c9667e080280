// Looking entries up in an opened package and reading them.
#include <stdexcept>

#include "common/text.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_index.h"

namespace glossarion {

namespace {

// The table's names use backslashes, so this prefix puts the entry inside the "_gog" folder.
constexpr std::string_view kGogPrefix = "_gog\\";

const PackageIndex& IndexOf(const TInstaller& package) {
    if (!package.index) throw std::logic_error("package record looked up before IndexPackage");
    return *package.index;
}

}  // namespace

// The index is a snapshot of the names. Any change to the names needs a fresh call before look-ups
// can see it.
void IndexPackage(TInstaller& package) {
    package.index = std::make_shared<PackageIndex>(*package.names);
}

int FindEntry(const TInstaller& package, std::string_view name, int store) {
    const PackageIndex& index = IndexOf(package);
    // For the GOG store "_gog\" + name is tried first, and a miss falls back to the plain name.
    // For example, "a.txt" is first looked up as "_gog\a.txt".
    if (store == kStoreGog) {
        int gog = index.Find(std::string(kGogPrefix) + std::string(name));
        if (gog >= 0) return gog;
    }
    return index.Find(name);
}

// Only the folder part, with its trailing backslash, is looked up. For example, "data\maps\x.bin"
// asks for "data\maps\". A path without a backslash gives -1.
int FindFolderEntry(const TInstaller& package, std::string_view path) {
    size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return -1;
    return IndexOf(package).FindFolder(path.substr(0, slash + 1));
}

PackageEntry GetEntry(const TInstaller& package, int index) {
    if (index < 0 || static_cast<size_t>(index) >= package.entries->size()) {
        throw std::out_of_range("package entry " + std::to_string(index) + " does not exist");
    }
    return (*package.entries)[static_cast<size_t>(index)];
}

std::span<const uint8_t> EntryBytes(const TInstaller& package, int index) {
    // Index -1, the not-found answer, reads as no bytes. Any other out-of-range index throws in
    // GetEntry.
    if (index == -1) return {};
    PackageEntry entry = GetEntry(package, index);
    std::span<const uint8_t> data = package.data->Bytes();
    // The sum is taken in 64 bits, so a 32-bit offset plus size cannot wrap below the data size.
    if (uint64_t{entry.offset} + entry.size > data.size()) {
        throw std::out_of_range("package entry " + std::to_string(index) +
                                " lies outside the package data");
    }
    return data.subspan(entry.offset, entry.size);
}

std::vector<std::string> ReadEntryLines(const TInstaller& package, int index,
                                        bool applySubstitutions) {
    std::span<const uint8_t> bytes = EntryBytes(package, index);
    std::vector<std::string> lines =
        SplitLines({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (applySubstitutions) {
        for (std::string& line : lines) {
            line = ApplySubstitutions(*package.substitutions, std::move(line));
        }
    }
    return lines;
}

// Pairs are applied in list order, each one on the result of the one before. A line without "=" is
// skipped.
std::string ApplySubstitutions(const std::vector<std::string>& substitutions, std::string line) {
    for (const std::string& pair : substitutions) {
        if (pair.find('=') == std::string::npos) continue;
        line = ReplaceAll(line, LineName(pair), LineValue(pair));
    }
    return line;
}

}  // namespace glossarion
