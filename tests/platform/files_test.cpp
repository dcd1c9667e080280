/*
 * Checks the file helpers' error codes and name lookup inside a new folder for each test.
 * RenameFile refuses to overwrite a file and reports a missing source. ClearReadOnly sets the
 * owner's write bit. DeleteFileAt reports a second delete as not found. JoinGamePath resolves
 * names that use backslashes against existing entries without regard to letter case.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/cp1251.h"
#include "platform/system_error.h"

namespace glossarion {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the test and emptied first, so each test starts from an empty
        // folder.
        root_ = fs::temp_directory_path() /
                ("glossarion_files_" + std::string(testing::UnitTest::GetInstance()
                                                       ->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // Owner rights on root_ are restored before removing it, because deleting its entries
        // needs write access to it.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path root_;
};

TEST_F(FilesTest, RenameNeverReplacesAnExistingFile) {
    Write(root_ / "a", "new");
    Write(root_ / "b", "old");
    // A name clash returns kErrorAlreadyExists and leaves the target's content unchanged; success
    // returns 0.
    EXPECT_EQ(RenameFile(root_ / "a", root_ / "b"), kErrorAlreadyExists);
    std::ifstream kept(root_ / "b");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_EQ(RenameFile(root_ / "a", root_ / "c"), 0u);
    EXPECT_TRUE(FileExists(root_ / "c"));
    EXPECT_EQ(RenameFile(root_ / "missing", root_ / "d"), kErrorFileNotFound);
}

TEST_F(FilesTest, ReadOnlyIsTheOwnersWriteBit) {
    Write(root_ / "f", "x");
    // Removing the owner's write bit is what these helpers treat as read-only.
    fs::permissions(root_ / "f", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(ClearReadOnly(root_ / "f"), 0u);
    EXPECT_NE(fs::status(root_ / "f").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(ClearReadOnly(root_ / "missing"), kErrorFileNotFound);
}

TEST_F(FilesTest, DeleteReportsCodes) {
    Write(root_ / "f", "x");
    EXPECT_EQ(DeleteFileAt(root_ / "f"), 0u);
    EXPECT_EQ(DeleteFileAt(root_ / "f"), kErrorFileNotFound);
    // FreeSpace is only required to be positive for the test folder.
    EXPECT_GT(FreeSpace(root_), 0);
}

TEST_F(FilesTest, JoinFindsNamesWithoutRegardToLetterCase) {
    Write(root_ / "Data" / "Текст.PAR", "x");
    // The name is in Windows-1251, with backslash separators and mixed case, yet it resolves to
    // the UTF-8 path on disk.
    const std::string name = Utf8ToCp1251("data\\тЕКСТ.par");
    EXPECT_EQ(JoinGamePath(root_, name), root_ / "Data" / "Текст.PAR");
    // A name that matches nothing is kept for creation; the exact name wins.
    EXPECT_EQ(JoinGamePath(root_, "DATA\\new.bin"), root_ / "Data" / "new.bin");
    // When both "Data" and "data" exist, the exact spelling wins over the case-blind match.
    Write(root_ / "data" / "other", "y");
    EXPECT_EQ(JoinGamePath(root_, "data\\other"), root_ / "data" / "other");
}

}  // namespace
}  // namespace glossarion
