// Message files and "pac_" files inside a PAR archive: which converter the
// walk picks for each text generation.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/message_builder.h"
#include "formats/yakuza/par_builder.h"
#include "formats/yakuza/sllz_builder.h"
#include "formats/patch/patch_test_support.h"

namespace glossarion {
namespace {

using patch_test::MakePackage;

// Builds a message file of the given generation with one section holding the single message "Hi".
// The 2 passed to End is the text length, as SmallMessageFile in the pac tests passes text.size().
std::vector<uint8_t> MessageFor(int generation) {
    msg_test::Recipe recipe;
    recipe.layout = MessageLayoutFor(generation);
    recipe.generation = generation;
    recipe.sections = {{{{"Hi", {msg_test::End(generation, 2)}}}, {}}};
    return msg_test::Build(recipe);
}

// Wraps block as record 0's first block of a one-record pac file. The second block keeps offset 0
// and size 0, bytes 24 to 31 are zeroed carried bytes, and the block's size goes into a 16-bit
// field.
std::vector<uint8_t> PacWith(const std::vector<uint8_t>& block) {
    // R = 1, P = 8, the one record's first block at 32, 8 carried bytes.
    std::vector<uint8_t> pac(32, 0);
    pac[1] = 1;
    pac[7] = 8;
    pac[15] = 32;
    StoreBE16(&pac[20], static_cast<uint16_t>(block.size()));
    pac.insert(pac.end(), block.begin(), block.end());
    return pac;
}

// The rewritten archive together with its tables parsed back from those bytes, so tests look at
// the output through the reader.
struct Walked {
    ParArchive tables;
    std::vector<uint8_t> bytes;
};

// Runs the PAR walk as if archive were data\stage.par. A package file is matched by the archive
// path without ".par" followed by the entry's inner path, as the error below shows for
// data\stage\talk\scene.msg. The output is then read back as an archive.
Walked Walk(const std::vector<uint8_t>& archive, int generation,
            const std::vector<PackageFile>& files) {
    TKesTntProgressBar current, nested;
    std::vector<std::string> log;
    MemoryStream out;
    ProcessParArchive(MakePackage(files), std::make_unique<MemoryStream>(archive), out,
                      "/games/yakuza", "data\\stage.par", current, nested, log, 0, generation,
                      false, false);
    // bytes has to be filled before reread wraps it; tables is assigned afterwards from that
    // re-read.
    Walked walked{{}, out.TakeBytes()};
    MemoryStream reread(walked.bytes);
    walked.tables = ReadParArchive(reread, "rewritten");
    return walked;
}

// Reads one entry's data out of the rewritten bytes, using the offset and sizes from the re-read
// tables.
std::vector<uint8_t> Entry(const Walked& walked, size_t index) {
    MemoryStream stream(walked.bytes);
    return ReadParFile(stream, walked.tables.files[index], "entry");
}

TEST(MessageWalkTest, GenerationPicksTheLayoutOrLeavesTheEntryAlone) {
    struct Case {
        int generation;
        bool converted;  // else the entry keeps its stored bytes and flag
    };
    // Each case stores scene.msg encoded by sllz_test::EncodeVersion1 with flag 1 and its plain
    // size. A converted entry comes back with flag 0 and the text from scene.txt; generations 2
    // and 6 keep flag 1.
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, true},
                          {4, true}, {5, true}, {6, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE("generation " + std::to_string(test.generation));
        const std::vector<uint8_t> message = MessageFor(test.generation);
        const std::vector<uint8_t> archive = par_test::BuildArchive({
            {"talk\\scene.msg", sllz_test::EncodeVersion1(message), 1,
             static_cast<uint32_t>(message.size())},
        });
        // The .msg entry's text is looked up as a .txt file of the same name under the archive's
        // folder data\stage.
        const std::vector<PackageFile> files = {{"data\\stage\\talk\\scene.txt", {'D', 'a'}}};
        if (test.generation == 0) {
            // Generation 0 has no line scheme: the text file is refused by name.
            try {
                Walk(archive, 0, files);
                ADD_FAILURE() << "no error";
            } catch (const FormatError& error) {
                EXPECT_NE(std::string(error.what())
                              .find("data\\stage\\talk\\scene.txt cannot be applied to "
                                    "data\\stage\\talk\\scene.msg"),
                          std::string::npos)
                    << error.what();
            }
            continue;
        }
        const Walked walked = Walk(archive, test.generation, files);
        const ParFile& entry = walked.tables.files[0];
        EXPECT_EQ(entry.storedFlag, test.converted ? 0u : 1u);
        if (!test.converted) continue;
        const MessageFile back =
            msg_test::Read(Entry(walked, 0), MessageLayoutFor(test.generation), test.generation);
        EXPECT_EQ(back.sections[0].messages[0].text, "Da");
    }
}

TEST(MessageWalkTest, PacFilesImportTheirBlocksFromTheFolderNamedAfterThem) {
    // For each generation, pac_talk.bin's block is taken from pac_talk_0000_1.txt, in a folder
    // named after the file: record 0000, block 1.
    for (int generation : {1, 3, 5}) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        const std::vector<uint8_t> pac = PacWith(MessageFor(generation));
        // Twelve zero bytes give a group count of 0, so the encount file lists no blocks, and
        // neither the extra 'E' nor the supplied text file changes it.
        std::vector<uint8_t> encount(12, 0);  // no groups: carried whole
        encount.push_back('E');
        const std::vector<uint8_t> archive = par_test::BuildArchive({
            {"db\\pac_talk.bin", pac},
            {"db\\pac_encount_a.bin", encount},
        });
        const Walked walked =
            Walk(archive, generation,
                 {{"data\\stage\\db\\pac_talk\\pac_talk_0000_1.txt", {'D', 'a'}},
                  {"data\\stage\\db\\pac_encount_a\\pac_encount_a_0000.txt", {'x'}}});
        const std::vector<uint8_t> rebuilt = Entry(walked, 0);
        // Record 0's first-block offset sits at byte 12 and its 16-bit size at byte 20, as laid
        // out by PacWith.
        const std::vector<uint8_t> block(
            rebuilt.begin() + LoadBE32(&rebuilt[12]),
            rebuilt.begin() + LoadBE32(&rebuilt[12]) + LoadBE16(&rebuilt[20]));
        EXPECT_EQ(msg_test::Read(block, MessageLayoutFor(generation), generation)
                      .sections[0]
                      .messages[0]
                      .text,
                  "Da");
        EXPECT_EQ(Entry(walked, 1), encount);
        EXPECT_EQ(walked.tables.files[1].storedFlag, 0u);  // went through its converter
    }

    // Generation 2 has a "pac_" layout but no line scheme.
    const std::vector<uint8_t> archive =
        par_test::BuildArchive({{"db\\pac_talk.bin", PacWith(MessageFor(1))}});
    EXPECT_THROW(Walk(archive, 2, {{"data\\stage\\db\\pac_talk\\pac_talk_0000_1.txt", {'D'}}}),
                 FormatError);
}

}  // namespace
}  // namespace glossarion
