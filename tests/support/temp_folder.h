#pragma once
// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
#include <filesystem>
#include <string>
#include <vector>

namespace glossarion::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace glossarion::test
