// Opening a game's package pair from the packages folder.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_test_support.h"
#include "platform/system_error.h"

namespace glossarion {
namespace {

using package_test::Bytes;
using package_test::Quoted;
using package_test::Shell;
using package_test::Text;
using package_test::WriteFile;

class PackageLoadTest : public package_test::ScratchFolderTest {
protected:
    // The body is compressed with EncodeLzmaAlone before being written, matching what the loaders
    // decode.
    void WritePackage(const std::string& fileName, uint32_t header,
                      const std::vector<PackageFile>& files) {
        WriteFile(dir_ / fileName, EncodeLzmaAlone(BuildPackageBody(header, files)));
    }

    // Package 1 and a package 2 that replaces one of its entries (named in
    // another case), adds one, and brings its own substitutions.
    void WritePair() {
        // "_InstallText1.txt" is the entry whose lines become the substitutions. Package 2 spells
        // the menu entry in another case and carries two names that differ only in case.
        WritePackage("638970_1.LRS", 11,
                     {{"Data\\menu.txt", Bytes("menu 1")},
                      {"keep.bin", Bytes("kept")},
                      {"_InstallText1.txt", Bytes("ab=a\r\nxabb=y\r\n")}});
        WritePackage("638970_2.LRS", 22,
                     {{"DATA\\MENU.TXT", Bytes("menu 2")},
                      {"new\\added.txt", Bytes("added")},
                      {"new\\ADDED.txt", Bytes("added again")}});
    }

    // The lookup uses Steam rules, so "_gog\" variants are not preferred here.
    std::string Entry(const TInstaller& package, std::string_view name) {
        return Text(EntryBytes(package, FindEntry(package, name, kStoreSteam)));
    }
};

// The header and the name spelling come from package 1, while the replaced entry's data comes from
// package 2.
TEST_F(PackageLoadTest, InstallPutsPackageTwoOverPackageOne) {
    WritePair();
    TInstaller package = LoadForInstall(dir_, "638970");
    EXPECT_EQ(package.header, 11u);  // package 2's is dropped
    EXPECT_EQ(Entry(package, "data\\menu.txt"), "menu 2");
    EXPECT_EQ(Entry(package, "keep.bin"), "kept");
    // An entry package 1 lacks is added once; its later namesake wins.
    EXPECT_EQ(*package.names, (std::vector<std::string>{"Data\\menu.txt", "keep.bin",
                                                        "_InstallText1.txt", "new\\added.txt"}));
    EXPECT_EQ(Entry(package, "new\\added.txt"), "added again");
    // The substitutions are read as they stand, not substituted themselves.
    EXPECT_EQ(*package.substitutions, (std::vector<std::string>{"ab=a", "xabb=y"}));
    EXPECT_TRUE(package.subFolder.empty());
}

TEST_F(PackageLoadTest, RemovalReadsPackageTwoAlone) {
    WritePair();
    // Only package 2 is read: its header, all three names including both case variants, and no
    // substitutions.
    TInstaller package = LoadForRemoval(dir_, "638970");
    EXPECT_EQ(package.header, 22u);
    EXPECT_EQ(package.names->size(), 3u);
    EXPECT_EQ(Entry(package, "data\\menu.txt"), "menu 2");
    EXPECT_EQ(FindEntry(package, "keep.bin", kStoreSteam), -1);
    EXPECT_TRUE(package.substitutions->empty());
}

TEST_F(PackageLoadTest, AMissingFirstFileGivesAnEmptyRecord) {
    WritePackage("638970_2.LRS", 22, {{"a", Bytes("a")}});
    // Game "1" has no files at all. Every pointer is still set, so callers can use the record
    // without null checks.
    for (const TInstaller& package : {LoadForInstall(dir_, "638970"), LoadForRemoval(dir_, "1")}) {
        ASSERT_TRUE(package.data && package.names && package.substitutions && package.entries);
        EXPECT_EQ(package.data->Size(), 0u);
        EXPECT_TRUE(package.names->empty());
        EXPECT_TRUE(package.entries->empty());
        EXPECT_TRUE(package.substitutions->empty());
        EXPECT_EQ(FindEntry(package, "a", kStoreGog), -1);
    }
}

// Once package 1 exists, a missing package 2 is an error, and its message names the missing file.
TEST_F(PackageLoadTest, AMissingSecondFileDuringInstallIsAFileOpenError) {
    WritePackage("638970_1.LRS", 11, {{"a", Bytes("a")}});
    try {
        LoadForInstall(dir_, "638970");
        FAIL() << "loaded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), kErrorFileNotFound);
        EXPECT_NE(std::string(error.what()).find("638970_2.LRS"), std::string::npos)
            << error.what();
    }
}

// The decoder's own text is passed through as what(), with no package name added.
TEST_F(PackageLoadTest, DecodingErrorsReachTheCallerWithTheirText) {
    WriteFile(dir_ / "638970_2.LRS", {0x5D, 0x00});
    try {
        LoadForRemoval(dir_, "638970");
        FAIL() << "loaded";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "input .lzma file is too short");
    }
}

// A file made by the standard xz tool in lzma format loads as well. The lookup of "A.TXT" also
// shows that name matching ignores case.
TEST_F(PackageLoadTest, APackageCompressedByXzLoads) {
    WriteFile(dir_ / "body", BuildPackageBody(5, {{"a.txt", Bytes("from xz")}}));
    ASSERT_EQ(Shell("xz --format=lzma -c " + Quoted(dir_ / "body") + " > " +
                    Quoted(dir_ / "638970_2.LRS")),
              0);
    TInstaller package = LoadForRemoval(dir_, "638970");
    EXPECT_EQ(package.header, 5u);
    EXPECT_EQ(Entry(package, "A.TXT"), "from xz");
}

}  // namespace
}  // namespace glossarion
