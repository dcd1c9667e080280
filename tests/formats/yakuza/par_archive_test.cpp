/*
 * Tests the PAR reader and the path builder. A hand-spelled archive pins both the bytes the test
 * builder writes and the fields ReadParArchive returns. The layout is a 32-byte header, 64-byte
 * name fields for folders then files, and 32-byte folder and file records each ending in 16
 * further bytes. BuildParPaths is fed folder tables directly to check how paths are joined and
 * which damaged trees it refuses. ReadParArchive is fed archives with one word overwritten to
 * check that tables and data outside the file are refused.
 */
#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/par_builder.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

using par_test::Bytes;

// A 64-byte name field, zero-padded after the name.
std::vector<uint8_t> Name(std::string_view name) {
    std::vector<uint8_t> field(64);
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Root "." with the file x.txt and the folder d, which holds y.dds; the data
// packed straight after the tables, as no game ships it.
const std::vector<uint8_t> kSmallArchive = Join({
    {'P', 'A', 'R', 'C', 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x02},  // 2 folders
    {0x00, 0x00, 0x01, 0x20},  // folder table at 288
    {0x00, 0x00, 0x00, 0x02},  // 2 files
    {0x00, 0x00, 0x01, 0x60},  // file table at 352
    Name("."),
    Name("d"),
    Name("x.txt"),
    Name("y.dds"),
    // folder 0 ".": 1 child from folder 1, 1 file from file 0, 16 further bytes
    {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
    {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF},
    // folder 1 "d": no children, 1 file from file 1
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
    {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF},
    // file 0 x.txt: plain, 2 bytes at 416
    {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0x01, 0xA0},
    {0x5A, 0x5B, 0x58, 0x59, 0x5E, 0x5F, 0x5C, 0x5D, 0x52, 0x53, 0x50, 0x51, 0x56, 0x57, 0x54, 0x55},
    // file 1 y.dds: flag 1, plain size 9, 5 bytes stored at 418
    {0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0x01, 0xA2},
    {0x4A, 0x4B, 0x48, 0x49, 0x4E, 0x4F, 0x4C, 0x4D, 0x42, 0x43, 0x40, 0x41, 0x46, 0x47, 0x44, 0x45},
    Bytes("hi"),
    Bytes("ABCDE"),
});

// Names take 4 × 64 = 256 bytes from 32, so the folder table starts at 288, the file table at 288
// + 2 × 32 = 352, and data at 416. x.txt's 2 bytes end at 418 where y.dds starts, giving 423
// bytes. The further bytes equal FolderExtra and FileExtra of each index, so the builder with
// aligned = false has to reproduce the array exactly.
TEST(ParArchiveTest, SpelledOutArchive) {
    EXPECT_EQ(par_test::BuildArchive({{"x.txt", Bytes("hi")}, {"d\\y.dds", Bytes("ABCDE"), 1, 9}},
                                     {.aligned = false}),
              kSmallArchive);

    MemoryStream source(kSmallArchive);
    ParArchive archive = ReadParArchive(source, "small.par");
    ASSERT_EQ(archive.files.size(), 2u);
    EXPECT_EQ(archive.folders[1].name, "d");
    // Full paths leave out the root "." and its backslash.
    EXPECT_EQ(archive.files[0].fullPath, "x.txt");
    EXPECT_EQ(archive.files[1].fullPath, "d\\y.dds");
    EXPECT_EQ(archive.files[1].name, "y.dds");
    EXPECT_EQ(archive.files[1].storedFlag, 1u);
    // Flag 1 keeps the plain size, 9, apart from the 5 stored bytes.
    EXPECT_EQ(archive.files[1].plainSize, 9u);
    EXPECT_EQ(archive.files[1].storedSize, 5u);
    EXPECT_EQ(archive.files[1].dataOffset, 418u);
}

std::vector<ParFolder> Folders(std::initializer_list<ParFolder> folders) { return folders; }

// Records carrying only a name; BuildParPaths writes fullPath into them.
std::vector<ParFile> Files(std::initializer_list<const char*> names) {
    std::vector<ParFile> files;
    for (const char* name : names) files.push_back({.name = name});
    return files;
}

TEST(ParArchiveTest, PathsFollowTheFolderTree) {
    // root(0) -> a(1), b.(2); a -> c(3). Files: root 0; a 1, 2; b. 3; c 4.
    auto folders =
        Folders({{"root", 2, 1, 1, 0}, {"a", 1, 3, 2, 1}, {"b.", 0, 0, 1, 3}, {"c", 0, 0, 1, 4}});
    // orphan.txt, index 5, lies in no folder's file range and keeps an empty path.
    auto files = Files({"top.bin", "one.msg", "two.msg", "three.dds", "deep.par", "orphan.txt"});
    BuildParPaths("", 0, folders, files, "test.par");
    std::vector<std::string> paths;
    for (const ParFile& file : files) paths.push_back(file.fullPath);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"root\\top.bin", "root\\a\\one.msg", "root\\a\\two.msg",
                                        // every dot-backslash pair goes, not only the root's
                                        "root\\bthree.dds", "root\\a\\c\\deep.par", ""}));

    // With the root named "." and the prefix data\, the dot-backslash pair is removed, giving
    // data\top.bin.
    folders[0].name = ".";
    BuildParPaths("data\\", 0, folders, files, "test.par");
    EXPECT_EQ(files[0].fullPath, "data\\top.bin");
    EXPECT_EQ(files[4].fullPath, "data\\a\\c\\deep.par");
}

TEST(ParArchiveTest, DamagedFolderTreesAreRefused) {
    std::vector<ParFolder> chain;
    // Twenty nested folders with 60-byte names put the file in "last" at a path of more than 20 ×
    // 60 = 1200 bytes.
    for (uint32_t i = 0; i < 20; ++i) chain.push_back({std::string(60, 'n'), 1, i + 1, 0, 0});
    chain.push_back({"last", 0, 0, 1, 0});

    struct Case {
        const char* name;
        std::vector<ParFolder> folders;
        const char* message;
    };
    // In order: 2 children from index 1 need folder index 2 of 2 folders; 2 files from 1 need file
    // index 2 of 2; 0xFFFFFFFF plus one child would wrap in 32 bits; folder 0 lists itself; folder
    // 2 is a child of both 0 and 1; file 1 is in the root's range 0 to 1 and in a's.
    const Case cases[] = {
        {"a child beyond the table", Folders({{".", 2, 1, 0, 0}, {"a", 0, 0, 0, 0}}),
         "folder 0 lists 2 child folders from index 1, but the archive has 2"},
        {"files beyond the table", Folders({{".", 0, 0, 2, 1}}),
         "folder 0 lists 2 files from index 1"},
        {"an index that wraps", Folders({{".", 1, 0xFFFFFFFF, 0, 0}}), "from index 4294967295"},
        {"a folder that contains itself", Folders({{".", 1, 0, 0, 0}}), "folder 0 appears twice"},
        {"a folder with two parents",
         Folders({{".", 2, 1, 0, 0}, {"a", 1, 2, 0, 0}, {"b", 0, 0, 0, 0}}),
         "folder 2 appears twice"},
        {"a file in two folders", Folders({{".", 1, 1, 2, 0}, {"a", 0, 0, 1, 1}}),
         "file 1 \"b\" belongs to two"},
        {"a path past the length limit", chain, "is longer than 1024 bytes"},
    };
    for (const Case& test : cases) {
        // files is made afresh for each case because BuildParPaths writes paths into it.
        auto files = Files({"a", "b"});
        SCOPED_TRACE(test.name);
        ExpectError([&] { BuildParPaths("", 0, test.folders, files, "test.par"); }, test.message);
    }
}

TEST(ParArchiveTest, TablesOutsideTheFileAreRefused) {
    // Copies the small archive with one big-endian 32-bit word replaced.
    auto withWord = [](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = kSmallArchive;
        StoreBE32(&bytes[at], value);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Words patched: 24 the file count; 16 the folder count; 20 the folder table offset, where 400
    // + 64 passes 423; 28 the file table offset, where 0xFFFFFFF0 + 64 would wrap in 32 bits. Then
    // 352 + 32 + 8 is file 1's stored size, with 418 + 6 = 424 past 423; 352 + 12 is file 0's data
    // offset; 288 + 4 is the root's first child, set to 0 so the root contains itself.
    const Case cases[] = {
        {"an empty file", {}, "small.par: 0 bytes, too short for the 32-byte PAR header"},
        {"a header cut short",
         std::vector<uint8_t>(kSmallArchive.begin(), kSmallArchive.begin() + 31),
         "31 bytes, too short"},
        {"a file count past the end", withWord(24, 0x10000000),
         "name table of 2 folders and 268435456 files"},
        {"counts that would wrap in 32 bits", withWord(16, 0xFFFFFFFF),
         "name table of 4294967295 folders"},
        {"a folder table past the end", withWord(20, 400), "folder table (64 bytes at offset 400)"},
        {"a file table offset past the end", withWord(28, 0xFFFFFFF0),
         "file table (64 bytes at offset 4294967280)"},
        {"file data past the end", withWord(352 + 32 + 8, 6),
         "small.par, file 1 \"d\\y.dds\": its 6 bytes at offset 418 run past the end of the "
         "archive (423 bytes)"},
        {"a data offset past the end", withWord(352 + 12, 0xFFFFFFFF), "file 0 \"x.txt\""},
        {"a folder tree that loops", withWord(288 + 4, 0), "folder 0 appears twice"},
    };
    for (const Case& test : cases) {
        MemoryStream source(test.bytes);
        SCOPED_TRACE(test.name);
        ExpectError([&] { ReadParArchive(source, "small.par"); }, test.message);
    }
}

}  // namespace
}  // namespace glossarion
