#include <gtest/gtest.h>

#include "app/shell/data_folder.h"
#include "support/temp_folder.h"

namespace glossarion::test {
namespace {

TEST(DataFolderTest, BesideTheProgramUnlessThatFolderCannotBeWritten) {
    TempFolder folder;
    const auto perUser = folder.Path() / "user" / "glossarion";
    EXPECT_EQ(ChooseDataFolder(folder.Path(), perUser), folder.Path());
    EXPECT_FALSE(std::filesystem::exists(perUser));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // the probe is gone

    // A folder nothing can be created in, even by root: a file's "child".
    WriteBytes(folder.Path() / "program", "");
    EXPECT_EQ(ChooseDataFolder(folder.Path() / "program", perUser), perUser);
    EXPECT_TRUE(std::filesystem::is_directory(perUser));
}

}  // namespace
}  // namespace glossarion::test
