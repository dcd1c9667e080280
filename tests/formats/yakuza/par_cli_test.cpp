// glossarion-cli par list and par extract, run as a program.
#include <gtest/gtest.h>

#include "formats/yakuza/par_builder.h"
#include "formats/yakuza/sllz_builder.h"
#include "packages/package_test_support.h"

namespace glossarion {
namespace {

using package_test::Quoted;
using package_test::ReadFile;
using package_test::Shell;
using package_test::WriteFile;
using par_test::Bytes;

// Each test gets a scratch folder dir_ from ScratchFolderTest. Cli and Output share the files
// "out" and "err" in it, so every Cli call overwrites what the previous call left there.
class ParCliTest : public package_test::ScratchFolderTest {
protected:
    // Runs the built glossarion-cli through the shell with stdout sent to dir_/out and stderr to
    // dir_/err, and returns Shell's result. The assertions stream Output("err") so that a wrong
    // exit code shows the tool's own message.
    int Cli(const std::string& arguments) {
        return Shell(std::string(GLOSSARION_CLI) + " " + arguments + " >" + Quoted(dir_ / "out") +
                     " 2>" + Quoted(dir_ / "err"));
    }
    // Reads a captured stream back as text. The file must exist, which holds after any Cli call
    // because the shell redirections create both files.
    std::string Output(const char* name) {
        std::vector<uint8_t> bytes = ReadFile(dir_ / name);
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(ParCliTest, ListsAndExtractsEveryFileUnpacked) {
    // The text is 44 bytes long, which is the plain size that both compressed entries report in
    // the listing below.
    const std::vector<uint8_t> text = Bytes("Kiryu Kiryu Kiryu Kiryu Majima Majima Majima");
    // readme.txt is stored plainly with flag 0. one.bin is SLLZ version 1 with flag 1, and two.bin
    // is version 2 with flag 2. The fourth field of each entry is its unpacked size.
    const std::vector<uint8_t> archive = par_test::BuildArchive({
        {"readme.txt", Bytes("plain")},
        {"db\\one.bin", sllz_test::EncodeVersion1(text), 1, static_cast<uint32_t>(text.size())},
        {"db\\two.bin", sllz_test::EncodeVersion2(text, 16), 2, static_cast<uint32_t>(text.size())},
    });
    WriteFile(dir_ / "stage.par", archive);

    ASSERT_EQ(Cli("par list " + Quoted(dir_ / "stage.par")), 0) << Output("err");
    // Stored sizes come from encoding again, so the expected listing follows whatever the encoder
    // produces.
    const uint32_t one = static_cast<uint32_t>(sllz_test::EncodeVersion1(text).size());
    const uint32_t two = static_cast<uint32_t>(sllz_test::EncodeVersion2(text, 16).size());
    // Each line gives the name, flag, plain size, stored size and data offset, separated by tabs.
    // Every entry is under 2048 bytes, so the entries start at 2048, 4096 and 6144.
    EXPECT_EQ(Output("out"),
              "readme.txt\t0\t5\t5\t2048\n"
              "db\\one.bin\t1\t44\t" +
                  std::to_string(one) +
                  "\t4096\n"
                  "db\\two.bin\t2\t44\t" +
                  std::to_string(two) + "\t6144\n");

    // Extraction unpacks both SLLZ versions and turns the backslash paths into folders under
    // files.
    ASSERT_EQ(Cli("par extract " + Quoted(dir_ / "stage.par") + " " + Quoted(dir_ / "files")), 0)
        << Output("err");
    EXPECT_EQ(ReadFile(dir_ / "files" / "readme.txt"), Bytes("plain"));
    EXPECT_EQ(ReadFile(dir_ / "files" / "db" / "one.bin"), text);
    EXPECT_EQ(ReadFile(dir_ / "files" / "db" / "two.bin"), text);
}

TEST_F(ParCliTest, DamagedOrEscapingArchivesFail) {
    // One literal is followed by a back-reference that the unpacker rejects, in an entry declared
    // as 4 bytes unpacked. The message must name file index 0 and its path.
    std::vector<uint8_t> damaged = sllz_test::TokenWriter().Literal('a').Reference(5, 3).Stored();
    WriteFile(dir_ / "damaged.par", par_test::BuildArchive({{"db\\bad.bin", damaged, 1, 4}}));
    EXPECT_NE(Cli("par extract " + Quoted(dir_ / "damaged.par") + " " + Quoted(dir_ / "a")), 0);
    EXPECT_NE(Output("err").find("file 0 \"db\\bad.bin\": an SLLZ back-reference"),
              std::string::npos)
        << Output("err");

    // An empty file is refused at the header check, as the expected message spells out.
    WriteFile(dir_ / "empty.par", {});
    EXPECT_NE(Cli("par list " + Quoted(dir_ / "empty.par")), 0);
    EXPECT_NE(Output("err").find("0 bytes, too short for the 32-byte PAR header"),
              std::string::npos);

    // The names are a drive path, an absolute path and a Windows reserved device name. fine.txt
    // comes first, yet folder b must not exist afterwards, so every name is checked before any
    // file is written.
    for (const char* hostile : {"C:\\evil.txt", "/tmp/evil.txt", "sub\\con.txt"}) {
        WriteFile(dir_ / "hostile.par",
                  par_test::BuildArchive({{"fine.txt", Bytes("x")}, {hostile, Bytes("x")}}));
        EXPECT_NE(Cli("par extract " + Quoted(dir_ / "hostile.par") + " " + Quoted(dir_ / "b")), 0)
            << hostile;
        EXPECT_NE(Output("err").find("nothing was extracted"), std::string::npos) << hostile;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "b")) << hostile;
    }
}

}  // namespace
}  // namespace glossarion
