// glossarion-cli locate against a fake home holding the clients' Linux data.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "location/fake_home.h"

namespace glossarion {
namespace {

// Runs the real CLI binary, so the tests check its printed output and exit status.
class LocateCommandTest : public location_test::FakeHome {
protected:
    struct Result {
        int status;
        std::string output;
    };
    // HOME points at the fake home, and stderr is merged into the captured output; the status is
    // -1 when the process did not exit normally.
    Result Locate(const std::string& arguments) {
        const std::string command = "HOME='" + home_.string() + "' '" GLOSSARION_CLI "' locate " +
                                    arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }
};

// A found folder prints its path with status 0; a missing edition gives status 1 with a reason.
TEST_F(LocateCommandTest, PrintsTheFolderOrSaysWhatWasNotFound) {
    Write(".steam/steam/steamapps/appmanifest_638970.acf", "\t\"installdir\"\t\t\"Yakuza 0\"\n");
    Write(".config/heroic/gog_store/installed.json",
          R"({"installed": [{"appName": "1951443960", "install_path": "/games/Kiwami"}]})");

    Result steam = Locate("--game 638970");
    EXPECT_EQ(steam.status, 0);
    EXPECT_EQ(steam.output, At(".steam/steam/steamapps/common/Yakuza 0") + "\n");

    Result gog = Locate("--game 834530 --store gog");
    EXPECT_EQ(gog.status, 0);
    EXPECT_EQ(gog.output, "/games/Kiwami\n");

    Result missing = Locate("--game 834530");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("Steam edition of 834530 was not found"), std::string::npos);

    Result noGog = Locate("--game 696180 --store gog");
    EXPECT_EQ(noGog.status, 1);
    EXPECT_NE(noGog.output.find("has no GOG edition"), std::string::npos);

    // "--game 12345" gives status 2.
    EXPECT_EQ(Locate("--game 12345").status, 2);
}

}  // namespace
}  // namespace glossarion
