// Paths of the files of a PAR archive, from its folder tree.
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/text.h"
#include "formats/yakuza/CompressionYakuza.h"

namespace glossarion {

namespace {

// The tree comes from the archive, so it is walked with an explicit stack
// (a deep chain cannot exhaust the call stack) and a folder or file met a
// second time, which only a damaged tree can produce, is refused instead
// of looping or multiplying paths.
class PathBuilder {
public:
    PathBuilder(const std::vector<ParFolder>& folders, std::vector<ParFile>& files,
                const std::string& context)
        : folders_(folders),
          files_(files),
          context_(context),
          folderSeen_(folders.size()),
          fileSeen_(files.size()) {}

    void Run(std::string_view prefix, uint32_t root) {
        std::vector<Pending> pending;
        Push(pending, root, std::string(prefix));
        while (!pending.empty()) {
            Pending next = std::move(pending.back());
            pending.pop_back();
            Visit(next, pending);
        }
    }

private:
    struct Pending {
        uint32_t folder;
        std::string prefix;
    };

    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(context_ + ": " + what);
    }

    void CheckRange(uint32_t folder, const char* what, uint32_t first, uint32_t count,
                    size_t size) const {
        if (uint64_t{first} + count > size) {
            Fail("folder " + std::to_string(folder) + " lists " + std::to_string(count) + " " +
                 what + " from index " + std::to_string(first) + ", but the archive has " +
                 std::to_string(size));
        }
    }

    // Folders are marked when they are queued, so the queue never holds
    // more than one entry per folder.
    void Push(std::vector<Pending>& pending, uint32_t folder, std::string prefix) {
        if (folder >= folders_.size()) {
            Fail("folder " + std::to_string(folder) + " does not exist (the archive has " +
                 std::to_string(folders_.size()) + " folders)");
        }
        if (folderSeen_[folder]) {
            Fail("folder " + std::to_string(folder) + " appears twice in the folder tree");
        }
        folderSeen_[folder] = true;
        pending.push_back({folder, std::move(prefix)});
    }

    void Visit(const Pending& item, std::vector<Pending>& pending) {
        const ParFolder& folder = folders_[item.folder];
        CheckRange(item.folder, "child folders", folder.firstChild, folder.childCount,
                   folders_.size());
        CheckRange(item.folder, "files", folder.firstFile, folder.fileCount, files_.size());
        const std::string own = item.prefix + folder.name + "\\";
        if (own.size() > kParMaxPathLength) {
            Fail("the path of folder " + std::to_string(item.folder) + " is longer than " +
                 std::to_string(kParMaxPathLength) + " bytes");
        }
        for (uint32_t i = folder.childCount; i-- > 0;) Push(pending, folder.firstChild + i, own);
        for (uint32_t i = folder.firstFile; i < folder.firstFile + folder.fileCount; ++i) {
            if (fileSeen_[i]) {
                Fail("file " + std::to_string(i) + " \"" + Cp1251ToUtf8(files_[i].name) +
                     "\" belongs to two folders");
            }
            fileSeen_[i] = true;
            // A root folder named "." adds nothing to the paths below it.
            files_[i].fullPath = ReplaceAll(own + files_[i].name, ".\\", "");
        }
    }

    const std::vector<ParFolder>& folders_;
    std::vector<ParFile>& files_;
    const std::string& context_;
    std::vector<bool> folderSeen_;
    std::vector<bool> fileSeen_;
};

}  // namespace

void BuildParPaths(std::string_view prefix, uint32_t folderIndex,
                   const std::vector<ParFolder>& folders, std::vector<ParFile>& files,
                   const std::string& context) {
    if (folders.empty()) return;
    PathBuilder(folders, files, context).Run(prefix, folderIndex);
}

}  // namespace glossarion
