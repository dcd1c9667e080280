/*
 * Builds two look-ups from the names in table order. The first is a map from each name in lower
 * case to the index of its first occurrence; try_emplace keeps the earliest index. The second is a
 * list of the distinct folder parts, each kept with the first entry that has it. Find is a single
 * hash look-up. FindFolder scans that folder list for a substring match and keeps each answer per
 * lower-case folder, so the scan runs once for each distinct folder asked about.
 */
#include "packages/package_index.h"

#include <unordered_set>

#include "common/cp1251.h"

namespace glossarion {

PackageIndex::PackageIndex(const std::vector<std::string>& names) {
    firstByName_.reserve(names.size());
    std::unordered_set<std::string> seenFolders;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string lower = AnsiLowerCase(names[i]);
        size_t slash = lower.rfind('\\');
        if (slash != std::string::npos) {
            std::string folder = lower.substr(0, slash + 1);
            if (seenFolders.insert(folder).second) {
                folders_.push_back({std::move(folder), static_cast<int>(i)});
            }
        }
        firstByName_.try_emplace(std::move(lower), static_cast<int>(i));
    }
}

int PackageIndex::Find(std::string_view name) const {
    auto found = firstByName_.find(AnsiLowerCase(name));
    return found == firstByName_.end() ? -1 : found->second;
}

int PackageIndex::FindFolder(std::string_view folder) const {
    std::string lowerFolder = AnsiLowerCase(folder);
    std::lock_guard lock(mutex_);
    // The answer slot is inserted as -1 and filled while the lock is still held, so a second
    // caller asking about the same folder waits and then reads the cached result.
    auto [answer, added] = folderAnswers_.try_emplace(std::move(lowerFolder), -1);
    if (added) answer->second = ScanFolders(answer->first);
    return answer->second;
}

int PackageIndex::ScanFolders(const std::string& lowerFolder) const {
    for (const Folder& folder : folders_) {
        if (folder.lowerName.find(lowerFolder) != std::string::npos) return folder.firstEntry;
    }
    return -1;
}

}  // namespace glossarion
