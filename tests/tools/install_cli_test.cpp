// glossarion-cli install and remove: the lines as they come, the settings
// file beside the data folder, and an exit code that says whether the job
// ended well.
#include <gtest/gtest.h>

#include "install/job_fixture.h"

namespace glossarion::test {
namespace {

class InstallCliTest : public testing::Test, protected CliJobFixture {};

TEST_F(InstallCliTest, ExitsZeroOnlyWhenTheJobEndedWell) {
    WriteGameFile("data/movie.usm", "original");
    Publish(5, {TextEntry("data\\movie.usm.ker", "translated")},
            {TextEntry("_Info.txt", "EngineKind=1\r\nRequiredSpace=0\r\nDate=5\r\n"),
             TextEntry("_FileList.txt", "data\\movie.usm\r\n")});

    EXPECT_EQ(Job("install"), 0) << output;
    EXPECT_NE(output.find(Message(kMsgFinished)), std::string::npos) << output;
    EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), "translated");
    const std::string settingsFile = ReadBytes(data.Path() / Message(kMsgSettingsFile));
    EXPECT_NE(settingsFile.find(Message(kMsgInstalledPrefix) + kAppId + "=0\r\n"),
              std::string::npos);

    EXPECT_EQ(Job("remove"), 0) << output;
    EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), "original");

    std::filesystem::remove(GameFile("data/movie.usm"));
    EXPECT_EQ(Job("install"), 1) << output;
    EXPECT_NE(output.find(Message(kMsgGameFileMissing)), std::string::npos) << output;

    EXPECT_EQ(Job("install", "--store epic"), 2);
}

}  // namespace
}  // namespace glossarion::test
