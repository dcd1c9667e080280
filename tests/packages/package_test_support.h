/*
 * Gives the package tests byte and text conversions, whole-file reads and writes, a shell runner
 * and a scratch folder for each test. Bytes and Text copy each char to one byte and back with no
 * encoding step, so any content survives the round trip. ScratchFolderTest's SetUp creates dir_
 * before each test body runs, and its TearDown removes dir_ afterwards.
 */
#pragma once
// A scratch folder per test and byte helpers for the package tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glossarion::package_test {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string Text(std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so it closes, and so flushes, when this statement ends.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file; a file that cannot be opened gives an empty vector, because the stream
    // iterator of a failed stream starts at its end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; returns its exit code (-1 when it did not exit).
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes make the shell take spaces and most special characters in the path literally.
inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A fresh folder named after the running test, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two runs of the same test at the same time from sharing one folder.
        std::string name = "glossarion_" + std::string(test->test_suite_name()) + "_" +
                           test->name() + "_" + std::to_string(getpid());
        // Parameterized suite names contain '/', which would otherwise create nested folders.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / name;
        // Clears anything left by an earlier run that stopped before TearDown.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

}  // namespace glossarion::package_test
