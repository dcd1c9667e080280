// pack diff through the glossarion-cli binary: the patch it writes must turn
// the original into the translation when the installer applies it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/patch/patch_files.h"
#include "formats/patch/patch_test_support.h"

namespace glossarion {
namespace {

namespace fs = std::filesystem;
using patch_test::Contents;
using patch_test::MakePackage;
using patch_test::Source;

// Each test gets its own folder, created in SetUp and removed in TearDown.
class PackDiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests from sharing a
        // folder; removing it first clears anything left from an earlier run.
        dir_ = fs::temp_directory_path() /
               ("glossarion_pack_diff_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path path = dir_ / name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::vector<uint8_t> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs the tool with its standard error captured; returns the exit code.
    int Run(const std::string& arguments) {
        // Both streams are overwritten on each run, so Errors shows only the last call.
        std::string command = std::string(GLOSSARION_CLI) + " pack diff " + arguments + " 2>" +
                              (dir_ / "stderr.txt").string() + " >" +
                              (dir_ / "stdout.txt").string();
        int status = std::system(command.c_str());
        // Returns -1 when the shell did not exit normally, for example when it was killed by a
        // signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Errors() {
        std::vector<uint8_t> bytes = Read(dir_ / "stderr.txt");
        return {bytes.begin(), bytes.end()};
    }

    fs::path dir_;
};

TEST_F(PackDiffTest, WritesAPatchThatTurnsTheOriginalIntoTheTranslation) {
    std::vector<uint8_t> original(70000);
    // Since 31 is odd, i * 31 truncated to a byte cycles through all 256 values every 256 bytes.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 31);
    std::vector<uint8_t> translated = original;
    // A run of 100 bytes is replaced and 3 bytes are appended, so the patch must carry both a
    // change in place and growth.
    for (size_t i = 100; i < 200; ++i) translated[i] = 'R';
    translated.insert(translated.end(), {'e', 'n', 'd'});

    fs::path a = Write("game.exe", original);
    fs::path b = Write("game_ru.exe", translated);
    ASSERT_EQ(Run(a.string() + " " + b.string() + " -o " + (dir_ / "game.exe.kes").string()), 0)
        << Errors();
    std::vector<uint8_t> patch = Read(dir_ / "game.exe.kes");
    // Under 200 bytes for a 70000-byte file shows the patch holds only the differences, not the
    // whole translation.
    EXPECT_LT(patch.size(), 200u);

    // The patch is stored under the target's package path with ".kes" added.
    auto package = MakePackage({{"bin\\game.exe.kes", patch}});
    std::vector<std::string> log;
    auto result = ApplyPatchFile(package, Source(original), "bin\\game.exe", log, kStoreSteam);
    EXPECT_TRUE(Contents(*result) == translated);
    // An empty log means the installer reported nothing while applying the patch.
    EXPECT_TRUE(log.empty());
}

TEST_F(PackDiffTest, ReportsBadArgumentsAndMissingFiles) {
    fs::path a = Write("a.bin", {1, 2, 3});
    fs::path out = dir_ / "out.kes";
    // With only one file given, the error names the missing ORIGINAL argument.
    EXPECT_NE(Run(a.string() + " -o " + out.string()), 0);
    EXPECT_NE(Errors().find("ORIGINAL"), std::string::npos) << Errors();
    // Two files but no -o: the error must mention the option.
    EXPECT_NE(Run(a.string() + " " + a.string()), 0);
    EXPECT_NE(Errors().find("-o"), std::string::npos) << Errors();
    EXPECT_NE(Run(a.string() + " " + (dir_ / "missing.bin").string() + " -o " + out.string()), 0);
    EXPECT_NE(Errors().find("missing.bin"), std::string::npos) << Errors();
    // None of the failing runs created the output file.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace glossarion
