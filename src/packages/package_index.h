#pragma once
// Look-up structures over a package's entry names, built once per record.
// Both look-ups give exactly the answers of a scan of the names in table
// order, without scanning for every question an archive walk asks.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glossarion {

class PackageIndex {
public:
    explicit PackageIndex(const std::vector<std::string>& names);

    // Index of the first name equal to name without regard to letter case
    // (Windows-1251), or -1.
    int Find(std::string_view name) const;
    // Index of the first name whose lower case contains the lower case of
    // folder, which ends with a backslash; -1 when there is none.
    int FindFolder(std::string_view folder) const;

private:
    struct Folder {
        std::string lowerName;  // a name up to and including its last backslash
        int firstEntry;
    };

    int ScanFolders(const std::string& lowerFolder) const;

    std::unordered_map<std::string, int> firstByName_;
    // The distinct folder parts of the names, in the order of their first
    // entry. A folder part ending in a backslash can only match inside a
    // name's own folder part, so scanning these answers for every name.
    std::vector<Folder> folders_;
    // Archive walks ask about the same folders again and again.
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, int> folderAnswers_;
};

}  // namespace glossarion
