// An installation through glossarion-cli of a Yakuza-engine game whose
// archive holds a message file, a "pac_" file and a nested archive with
// another message file; then the removal.
#include <gtest/gtest.h>

#include "common/endian.h"
#include "formats/yakuza/message_builder.h"
#include "formats/yakuza/par_builder.h"
#include "formats/yakuza/sllz_builder.h"
#include "install/job_fixture.h"

namespace glossarion::test {
namespace {

namespace fs = std::filesystem;

// One generation serves for building, for reading back and for TextGeneration in _Info.txt, so the
// three agree.
constexpr int kGeneration = 5;

// One section with one message per text, each closed by an End code sized to its text, plus one
// label that the translation can replace.
std::vector<uint8_t> Messages(const std::vector<std::string>& texts) {
    msg_test::Recipe recipe;
    recipe.generation = kGeneration;
    recipe.sections.resize(1);
    for (const std::string& text : texts) {
        recipe.sections[0].messages.push_back(
            {text, {msg_test::End(kGeneration, static_cast<uint16_t>(text.size()))}});
    }
    recipe.labels = {"speaker"};
    return msg_test::Build(recipe);
}

// Reads back only the texts of section 0, the only section that Messages builds.
std::vector<std::string> Texts(const std::vector<uint8_t>& file) {
    std::vector<std::string> texts;
    const MessageFile read = msg_test::Read(file, MsgLayout::First, kGeneration);
    for (const MsgMessage& message : read.sections[0].messages) texts.push_back(message.text);
    return texts;
}

// A "pac_" file with one record whose first block is block.
std::vector<uint8_t> PacFile(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> pac = {
        0,   1,   0,   0,   0,   0,   0,   8,    // R = 1, K = 0, P = 8
        'R', 'E', 'C', '0', 0,   0,   0,   32,   // first block at 32
        0,   0,   0,   0,   0,   0,   0,   0,    // no second block, sizes set below
        'C', 'A', 'R', 'R', 'I', 'E', 'D', '!',  // carried
    };
    // The block size goes at offset 20 as big-endian 16 bits, and the block follows the 32-byte
    // header at the offset stored in bytes 12 to 15.
    StoreBE16(&pac[20], static_cast<uint16_t>(block.size()));
    pac.insert(pac.end(), block.begin(), block.end());
    return pac;
}

// Inverse of PacFile: reads the offset at bytes 12 to 15 and the size at bytes 20 to 21.
std::vector<uint8_t> PacBlock(const std::vector<uint8_t>& pac) {
    const uint32_t at = LoadBE32(&pac[12]);
    return {pac.begin() + at, pac.begin() + at + LoadBE16(&pac[20])};
}

// Package text entries are stored in CP1251.
std::vector<uint8_t> W(std::string_view utf8) {
    const std::string bytes = Utf8ToCp1251(utf8);
    return {bytes.begin(), bytes.end()};
}

class YakuzaTextInstallTest : public testing::Test, protected CliJobFixture {};

TEST_F(YakuzaTextInstallTest, TextsComeOutTranslatedAndRemovalGivesBackTheArchive) {
    const std::vector<uint8_t> scene = Messages({"Hello, Kiryu.", "Bye!"});
    const std::vector<uint8_t> menu = Messages({"Start"});
    // The scene is SLLZ-compressed, the pac file wraps a message file, menu.par nests a second
    // archive, and readme.txt must come through byte for byte.
    const std::vector<uint8_t> original = par_test::BuildArchive({
        {"talk\\scene.msg", sllz_test::EncodeVersion1(scene), 1,
         static_cast<uint32_t>(scene.size())},
        {"db\\pac_talk.bin", PacFile(Messages({"Item"}))},
        {"menu.par", par_test::BuildArchive({{"menu.msg", menu}, {"menu.dds", {1, 2, 3}}})},
        {"readme.txt", {'k', 'e', 'e', 'p'}},
    });
    const std::string originalText(original.begin(), original.end());
    WriteGameFile("data/stage.par", originalText);

    // Text entries are named by their path inside stage.par under a "stage" folder; the first line
    // of scene.txt, "Lbl_0: Кирю", replaces the label.
    Publish(
        5,
        {{"data\\stage\\talk\\scene.txt", W("Lbl_0: Кирю\r\nПривет, Кирю.\r\n<color:2>Пока!\r\n")},
         {"data\\stage\\db\\pac_talk\\pac_talk_0000_1.txt", W("Предмет\r\n")},
         {"data\\stage\\menu\\menu.txt", W("Начать\r\n")}},
        {TextEntry("_Info.txt",
                   "EngineKind=1\r\nRequiredSpace=0\r\nDate=5\r\nTextGeneration=5\r\n"),
         TextEntry("_FileList.txt", "data\\stage.par\r\n")});
    ASSERT_EQ(Job("install"), 0) << output;

    const fs::path files = data.Path() / "files";
    // The expected texts pass through CP1251 and then EncodeGameTextUtf8, the form in which they
    // are stored in the message files.
    Extract(GameFile("data/stage.par"), files);
    const std::vector<uint8_t> translatedScene = FileBytes(files / "talk" / "scene.msg");
    EXPECT_EQ(Texts(translatedScene),
              (std::vector<std::string>{EncodeGameTextUtf8(Utf8ToCp1251("Привет, Кирю.")),
                                        EncodeGameTextUtf8(Utf8ToCp1251("<color:2>Пока!"))}));
    EXPECT_EQ(msg_test::Read(translatedScene, MsgLayout::First, kGeneration).labels[0],
              EncodeGameTextUtf8(Utf8ToCp1251("Кирю")));
    EXPECT_EQ(Texts(PacBlock(FileBytes(files / "db" / "pac_talk.bin"))),
              std::vector<std::string>{EncodeGameTextUtf8(Utf8ToCp1251("Предмет"))});
    // The nested archive must be extracted separately; its non-message file keeps its bytes.
    Extract(files / "menu.par", data.Path() / "menu");
    EXPECT_EQ(Texts(FileBytes(data.Path() / "menu" / "menu.msg")),
              std::vector<std::string>{EncodeGameTextUtf8(Utf8ToCp1251("Начать"))});
    EXPECT_EQ(FileBytes(data.Path() / "menu" / "menu.dds"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FileBytes(files / "readme.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    // Removal must give back the original archive byte for byte.
    ASSERT_EQ(Job("remove"), 0) << output;
    EXPECT_EQ(ReadBytes(GameFile("data/stage.par")), originalText);
}

}  // namespace
}  // namespace glossarion::test
