// Opening a game's package pair for an install or a removal job.
#include <system_error>
#include <unordered_map>

#include "common/cp1251.h"
#include "common/errors.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_body.h"
#include "packages/package_index.h"

namespace glossarion {

namespace {

constexpr std::string_view kSubstitutionsEntry = "_InstallText1.txt";

std::filesystem::path PackagePath(const std::filesystem::path& folder, std::string_view appId,
                                  std::string_view suffix) {
    return folder / (std::string(appId) + std::string(suffix));
}

// The error_code overload returns false on an error instead of throwing, so a path that cannot be
// checked counts as missing.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Gives a record with empty data, names, substitutions and entries. It is indexed, so every
// look-up answers -1 instead of hitting the logic_error that IndexOf throws.
TInstaller EmptyPackage() {
    TInstaller package;
    package.data = std::make_shared<MemoryStream>();
    package.names = std::make_shared<std::vector<std::string>>();
    package.substitutions = std::make_shared<std::vector<std::string>>();
    package.entries = std::make_shared<std::vector<PackageEntry>>();
    // Every FindEntry needs the index, including the one ReadSubstitutions makes on this record.
    IndexPackage(package);
    return package;
}

// Reads the lines of the substitutions entry raw (false), because the list being read is the one
// that would be applied. With kStoreSteam the "_gog\" name is not tried. A missing entry gives
// index -1, and EntryBytes turns that into an empty span.
void ReadSubstitutions(TInstaller& package) {
    *package.substitutions =
        ReadEntryLines(package, FindEntry(package, kSubstitutionsEntry, kStoreSteam), false);
}

// Appends package 2's data to package 1's and points the entries at it: an
// entry named like one of package 1 (first match) replaces its bytes, any
// other is added as a new entry.
void MergeSecondPackage(TInstaller& package, std::span<const uint8_t> body,
                        const PackageTable& second, const std::string& context) {
    std::vector<uint8_t>& data = package.data->Vector();
    // Package 2's data region starts here in the merged data. Each entry is rebased by offset -
    // dataStart + base. For example, with 5000 bytes of package 1 data, dataStart 120 and an entry
    // offset of 300, the result is 300 - 120 + 5000 = 5180.
    const uint64_t base = data.size();
    // An empty entry at the very end still needs an offset that fits.
    if (base + (body.size() - second.dataStart) > UINT32_MAX) {
        // Offsets are cast to uint32_t when each entry is rebased, so the whole merged region must
        // fit in 32 bits.
        throw FormatError(context + ": packages 1 and 2 together are larger than 4 GiB");
    }
    // Only the data region is copied; package 2's name and offset table stays out of the merged
    // bytes.
    data.insert(data.end(), body.begin() + static_cast<ptrdiff_t>(second.dataStart), body.end());

    std::vector<std::string>& names = *package.names;
    std::vector<PackageEntry>& entries = *package.entries;
    std::unordered_map<std::string, size_t> added;
    for (size_t j = 0; j < second.names.size(); ++j) {
        PackageEntry moved{
            static_cast<uint32_t>(second.entries[j].offset - second.dataStart + base),
            second.entries[j].size};
        // The index only knows package 1's names, because it has not been rebuilt yet. Names added
        // by this loop are therefore tracked in added.
        int existing = package.index->Find(second.names[j]);
        if (existing >= 0) {
            entries[static_cast<size_t>(existing)] = moved;
            continue;
        }
        // The key is lower-cased as the index does it. A repeated new name in package 2 overwrites
        // the entry added for it earlier, so the last occurrence wins. A name that matches package
        // 1 is likewise overwritten on each repeat.
        auto [slot, isNew] = added.try_emplace(AnsiLowerCase(second.names[j]), entries.size());
        if (isNew) {
            names.push_back(second.names[j]);
            entries.push_back(moved);
        } else {
            entries[slot->second] = moved;
        }
    }
    // Rebuilds the index so that the added names can be found. When package 2 only replaced
    // entries, the names are unchanged and the old index still holds.
    if (!added.empty()) IndexPackage(package);
}

}  // namespace

// Part 1 is parsed as a full record, while part 2 is parsed only for its table, and its data is
// merged in after part 1's. Without part 1 the result is an empty package.
TInstaller LoadForInstall(const std::filesystem::path& packagesFolder, std::string_view appId) {
    std::filesystem::path first = PackagePath(packagesFolder, appId, "_1.LRS");
    if (!Exists(first)) return EmptyPackage();
    std::filesystem::path second = PackagePath(packagesFolder, appId, "_2.LRS");
    std::vector<uint8_t> firstBody = DecodePackageFile(first);
    std::vector<uint8_t> secondBody = DecodePackageFile(second);
    TInstaller package = ParsePackageBody(std::move(firstBody), first.string());
    PackageTable secondTable = ParsePackageTable(secondBody, second.string());
    MergeSecondPackage(package, secondBody, secondTable, second.string());
    // Substitutions are read after the merge, so a substitutions entry from package 2 replaces
    // package 1's.
    ReadSubstitutions(package);
    return package;
}

// Removal works from package 2 alone.
TInstaller LoadForRemoval(const std::filesystem::path& packagesFolder, std::string_view appId) {
    std::filesystem::path path = PackagePath(packagesFolder, appId, "_2.LRS");
    if (!Exists(path)) return EmptyPackage();
    TInstaller package = ParsePackageBody(DecodePackageFile(path), path.string());
    ReadSubstitutions(package);
    return package;
}

}  // namespace glossarion
