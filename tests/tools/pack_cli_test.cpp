// pack build, list and extract through the glossarion-cli binary.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common/cp1251.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_test_support.h"

namespace glossarion {
namespace {

namespace fs = std::filesystem;
using package_test::Bytes;
using package_test::Quoted;
using package_test::ReadFile;
using package_test::Shell;
using package_test::Text;
using package_test::WriteFile;

// Uses the scratch folder dir_ from ScratchFolderTest for sources, packages and captured output.
class PackCliTest : public package_test::ScratchFolderTest {
protected:
    // Runs "glossarion-cli pack ARGS" with both outputs captured.
    int Pack(const std::string& arguments) {
        // The redirections overwrite both files on each run, so Output and Errors show only the
        // last Pack call.
        return Shell(std::string(GLOSSARION_CLI) + " pack " + arguments + " >" +
                     Quoted(dir_ / "stdout.txt") + " 2>" + Quoted(dir_ / "stderr.txt"));
    }
    std::string Output() { return Text(ReadFile(dir_ / "stdout.txt")); }
    std::string Errors() { return Text(ReadFile(dir_ / "stderr.txt")); }

    // Every regular file under root by its relative path.
    static std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                // Keys are relative paths in native form, so comparing two maps compares both the
                // set of names and every file's bytes.
                files[entry.path().lexically_relative(root).string()] = ReadFile(entry.path());
            }
        }
        return files;
    }

    void WriteSource() {
        // Holds every byte value from 0 to 255 once, so no byte can be altered without the test
        // seeing it.
        std::vector<uint8_t> allBytes(256);
        for (size_t i = 0; i < allBytes.size(); ++i) allBytes[i] = static_cast<uint8_t>(i);
        WriteFile(dir_ / "src" / "readme.txt", Bytes("read me\r\n"));
        WriteFile(dir_ / "src" / "Data" / "Text" / "menu.txt", Bytes("menu"));
        // The Cyrillic name exercises the Windows-1251 conversion, and empty.dat exercises an
        // entry of length zero.
        WriteFile(dir_ / "src" / "Data" / "Пункт.bin", allBytes);
        WriteFile(dir_ / "src" / "empty.dat", {});
    }
};

TEST_F(PackCliTest, BuildWritesAPackageThatXzDecodes) {
    WriteSource();
    // 4000000000 is above 2147483647 but below 4294967296, so the header must survive as a full
    // unsigned 32-bit value.
    ASSERT_EQ(Pack("build " + Quoted(dir_ / "src") + " -o " + Quoted(dir_ / "out.LRS") +
                   " --header 4000000000"),
              0)
        << Errors();
    // Decoding with the xz tool shows the package is a plain LZMA-alone stream.
    ASSERT_EQ(
        Shell("xz --format=lzma -d -c " + Quoted(dir_ / "out.LRS") + " > " + Quoted(dir_ / "body")),
        0);
    TInstaller package = ParsePackageBody(ReadFile(dir_ / "body"), "built");
    EXPECT_EQ(package.header, 4000000000u);
    // Sorted by relative path, backslashes, Windows-1251.
    EXPECT_EQ(*package.names,
              (std::vector<std::string>{"Data\\Text\\menu.txt", Utf8ToCp1251("Data\\Пункт.bin"),
                                        "empty.dat", "readme.txt"}));
    // After sorting, index 0 is menu.txt, 1 is the Cyrillic file and 3 is readme.txt.
    EXPECT_EQ(Text(EntryBytes(package, 0)), "menu");
    EXPECT_EQ(EntryBytes(package, 1).size(), 256u);
    EXPECT_EQ(Text(EntryBytes(package, 3)), "read me\r\n");
}

TEST_F(PackCliTest, ListShowsOffsetSizeAndNameOfEveryEntry) {
    WriteFile(dir_ / "body", BuildPackageBody(0, {{"a.txt", Bytes("hi")},
                                                  {Utf8ToCp1251("Меню\\b"), Bytes("xyz")}}));
    ASSERT_EQ(
        Shell("xz --format=lzma -c " + Quoted(dir_ / "body") + " > " + Quoted(dir_ / "p.LRS")), 0);
    ASSERT_EQ(Pack("list " + Quoted(dir_ / "p.LRS")), 0) << Errors();
    std::istringstream lines(Output());
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> listed;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string name;
    while (lines >> offset >> size >> name) listed.emplace_back(offset, size, name);
    using Row = std::tuple<uint32_t, uint32_t, std::string>;
    // The entries sit back to back: 33 is 31 plus the 2 bytes of "a.txt". The name comes out
    // converted back to UTF-8.
    EXPECT_EQ(listed, (std::vector<Row>{Row{31, 2, "a.txt"}, Row{33, 3, "Меню\\b"}}));
}

TEST_F(PackCliTest, ExtractGivesBackEveryFileByteForByte) {
    WriteSource();
    ASSERT_EQ(Pack("build " + Quoted(dir_ / "src") + " -o " + Quoted(dir_ / "out.LRS")), 0)
        << Errors();
    ASSERT_EQ(Pack("extract " + Quoted(dir_ / "out.LRS") + " " + Quoted(dir_ / "dst")), 0)
        << Errors();
    // Compares relative paths and bytes of every file in the two trees.
    EXPECT_EQ(Tree(dir_ / "dst"), Tree(dir_ / "src"));
    // Four files, including the empty one, shows that zero-length entries are extracted too.
    EXPECT_EQ(Tree(dir_ / "dst").size(), 4u);
}

TEST_F(PackCliTest, ExtractRefusesNamesThatLeaveTheFolderAndWritesNothing) {
    // The names cover parent steps with either slash, drive-absolute, drive-relative, UNC,
    // POSIX-absolute and root-relative forms.
    for (std::string hostile :
         {"..\\evil.txt", "a\\..\\..\\evil.txt", "../evil.txt", "C:\\evil.txt", "C:evil.txt",
          "\\\\server\\share\\evil.txt", "/tmp/evil.txt", "\\evil.txt"}) {
        fs::path sandbox = dir_ / "sandbox";
        // The sandbox is reset so that each name starts with a folder holding only the package.
        fs::remove_all(sandbox);
        WriteFile(sandbox / "p.LRS", EncodeLzmaAlone(BuildPackageBody(
                                         0, {{"ok.txt", Bytes("ok")}, {hostile, Bytes("evil")}})));
        EXPECT_EQ(
            Pack("extract " + Quoted(sandbox / "p.LRS") + " " + Quoted(sandbox / "out" / "in")), 1)
            << hostile;
        EXPECT_NE(Errors().find("outside"), std::string::npos) << Errors();
        EXPECT_EQ(Tree(sandbox).size(), 1u) << hostile;  // the package alone
        EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    }
    // Byte 0x98 stands for no character and would cut the native name short.
    WriteFile(dir_ / "p.LRS", EncodeLzmaAlone(BuildPackageBody(0, {{"a\x98.txt", Bytes("a")}})));
    // No out folder shows that the name is rejected before any folder is created.
    EXPECT_EQ(Pack("extract " + Quoted(dir_ / "p.LRS") + " " + Quoted(dir_ / "out")), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(PackCliTest, ExtractDoesNotWriteThroughALink) {
    WriteFile(dir_ / "p.LRS", EncodeLzmaAlone(BuildPackageBody(0, {{"link\\x.txt", Bytes("x")}})));
    fs::create_directories(dir_ / "dst");
    fs::create_directories(dir_ / "elsewhere");
    // The link sits inside dst and points to elsewhere, so the entry's path passes the name
    // checks.
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "dst" / "link");
    EXPECT_EQ(Pack("extract " + Quoted(dir_ / "p.LRS") + " " + Quoted(dir_ / "dst")), 1);
    // elsewhere stays empty, which shows the file was not written through the link.
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

TEST_F(PackCliTest, ErrorsGoToStandardErrorWithAFailingExitCode) {
    // Three bytes are too few for an LZMA-alone header.
    WriteFile(dir_ / "short.LRS", {0x5D, 0x00, 0x00});
    EXPECT_EQ(Pack("list " + Quoted(dir_ / "short.LRS")), 1);
    EXPECT_NE(Errors().find("input .lzma file is too short"), std::string::npos) << Errors();
    EXPECT_EQ(Pack("list " + Quoted(dir_ / "missing.LRS")), 1);
    EXPECT_NE(Errors().find("missing.LRS"), std::string::npos) << Errors();
    // Usage errors exit with 2 (a negative header, no -o, no destination folder). Failures to read
    // input exit with 1.
    EXPECT_EQ(Pack("build " + Quoted(dir_) + " -o " + Quoted(dir_ / "x") + " --header -1"), 2);
    EXPECT_EQ(Pack("build " + Quoted(dir_)), 2);
    EXPECT_EQ(Pack("extract " + Quoted(dir_ / "short.LRS")), 2);
}

}  // namespace
}  // namespace glossarion
