#pragma once
// A throw-away folder standing in for a user's home with the game clients'
// data in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace glossarion::location_test {

class FakeHome : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() /
                ("glossarion_location_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // Writes text at home/relative, creating the folders on the way.
    std::filesystem::path Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = home_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void MakeFolder(const std::string& relative) {
        std::filesystem::create_directories(home_ / relative);
    }
    std::string At(const std::string& relative) const { return (home_ / relative).string(); }

    std::filesystem::path home_;
};

}  // namespace glossarion::location_test
