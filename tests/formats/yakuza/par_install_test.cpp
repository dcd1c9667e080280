// An installation through glossarion-cli of a game whose package covers
// entries of a PAR archive, one of them inside a nested archive; then the
// removal.
#include <gtest/gtest.h>

#include "formats/yakuza/par_builder.h"
#include "formats/yakuza/sllz_builder.h"
#include "install/job_fixture.h"
#include "formats/patch/patch_writer.h"

namespace glossarion::test {
namespace {

namespace fs = std::filesystem;

// Copies the characters without a terminator.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A repeating pattern that shifts every 512 bytes. For example, with seed 'a' (97), byte 600 is 97
// + 600 % 13 + 600 / 512 = 97 + 2 + 1 = 100. Sums above 255 wrap in the uint8_t cast.
std::vector<uint8_t> Texture(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i % 13 + i / 512);
    return bytes;
}

// Overwrites bytes 40 and 41 with "RU", leaving the size unchanged, so the input must hold at
// least 42 bytes.
std::vector<uint8_t> Translated(std::vector<uint8_t> bytes) {
    std::copy_n("RU", 2, bytes.begin() + 40);
    return bytes;
}

// CliJobFixture supplies the game folder, Publish, Job, Cli, Extract and the captured output used
// below.
class ParInstallTest : public testing::Test, protected CliJobFixture {};

TEST_F(ParInstallTest, CoveredEntriesArePatchedAndRemovalGivesBackTheArchive) {
    const std::vector<uint8_t> title = Texture(6000, 'a');
    const std::vector<uint8_t> font = Texture(3000, 'f');
    const std::vector<uint8_t> table = Texture(2500, 't');
    // The nested archive holds two identical textures, so the check further down shows that only
    // the covered one changed.
    const std::vector<uint8_t> inner = par_test::BuildArchive({
        {"fonts\\font.dds", font},
        {"fonts\\other.dds", font},
    });
    // title.dds is SLLZ version 1 and table.bin is version 2. logo.dds, inner.par and readme.txt
    // are stored plainly.
    const std::vector<uint8_t> original = par_test::BuildArchive({
        {"tex\\title.dds", sllz_test::EncodeVersion1(title), 1,
         static_cast<uint32_t>(title.size())},
        {"tex\\logo.dds", Texture(4000, 'l')},
        {"db\\table.bin", sllz_test::EncodeVersion2(table, 1000), 1,
         static_cast<uint32_t>(table.size())},
        {"inner.par", inner},
        {"readme.txt", Bytes("keep me")},
    });
    const std::string originalText(original.begin(), original.end());
    WriteGameFile("data/stage.par", originalText);

    // Package paths treat the archive data\stage.par as folder data\stage and the nested inner.par
    // as folder inner. Each .kes entry is a patch from the original bytes to the translated ones.
    // Only title.dds and inner's font.dds are covered.
    Publish(5,
            {{"data\\stage\\tex\\title.dds.kes", MakePatch(title, Translated(title))},
             {"data\\stage\\inner\\fonts\\font.dds.kes", MakePatch(font, Translated(font))}},
            {TextEntry("_Info.txt", "EngineKind=1\r\nRequiredSpace=0\r\nDate=5\r\n"),
             TextEntry("_FileList.txt", "data\\stage.par\r\n")});
    ASSERT_EQ(Job("install"), 0) << output;
    // Installing rewrites the archive in place, so its bytes differ from the original.
    EXPECT_NE(ReadBytes(GameFile("data/stage.par")), originalText);

    // After the install, title.dds is stored with flag 0 and equal sizes of 6000. table.bin keeps
    // flag 1 and its plain size of 2500, because nothing covers it.
    ASSERT_EQ(Cli("par list '" + GameFile("data/stage.par").string() + "'"), 0) << output;
    // Covered entries come out stored plainly, the others as they were.
    EXPECT_NE(output.find("tex\\title.dds\t0\t6000\t6000\t"), std::string::npos) << output;
    EXPECT_NE(output.find("db\\table.bin\t1\t2500\t"), std::string::npos) << output;

    const fs::path files = data.Path() / "files";
    // Extracting unpacks every entry, so table.bin compares equal to its plain bytes even though
    // it stays compressed in the archive.
    Extract(GameFile("data/stage.par"), files);
    EXPECT_EQ(FileBytes(files / "tex" / "title.dds"), Translated(title));
    EXPECT_EQ(FileBytes(files / "tex" / "logo.dds"), Texture(4000, 'l'));
    EXPECT_EQ(FileBytes(files / "db" / "table.bin"), table);
    EXPECT_EQ(FileBytes(files / "readme.txt"), Bytes("keep me"));
    // inner.par is itself an archive and is extracted a second time to reach the patched font.
    Extract(files / "inner.par", data.Path() / "inner");
    EXPECT_EQ(FileBytes(data.Path() / "inner" / "fonts" / "font.dds"), Translated(font));
    EXPECT_EQ(FileBytes(data.Path() / "inner" / "fonts" / "other.dds"), font);

    // Removal must give back the archive byte for byte, including both compressed entries that the
    // install never touched.
    ASSERT_EQ(Job("remove"), 0) << output;
    EXPECT_EQ(ReadBytes(GameFile("data/stage.par")), originalText);
}

}  // namespace
}  // namespace glossarion::test
