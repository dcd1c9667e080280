/*
 * Chooses where the program's data lives by actually creating a probe file. The program folder is
 * used when that succeeds; otherwise the per-user folder is created and used.
 */
#include "app/shell/data_folder.h"

#include <fstream>
#include <string>

#include "app/shell/self_update.h"

namespace glossarion {

bool IsWritableFolder(const std::filesystem::path& folder) {
    // The process id in the probe's name keeps two running copies from sharing one probe file.
    const std::filesystem::path probe =
        folder / (".glossarion_write_probe_" + std::to_string(CurrentProcessId()));
    bool created = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc));
    std::error_code ignored;
    // A failed removal is ignored; only the creation decides the answer.
    if (created) std::filesystem::remove(probe, ignored);
    return created;
}

std::filesystem::path ChooseDataFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& perUserFolder) {
    if (IsWritableFolder(programFolder)) return programFolder;
    std::error_code ignored;
    // A failure to create the folder is ignored, and the folder is returned anyway.
    std::filesystem::create_directories(perUserFolder, ignored);
    return perUserFolder;
}

}  // namespace glossarion
