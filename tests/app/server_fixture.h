#pragma once
// The window against a glossarion-server on loopback: the settings file
// names the server, which serves one translation for Devil May Cry HD
// Collection to the guest account, and the game, with the file that the
// translation replaces, lies in a Steam library of the test's home.
#include "app/window_fixture.h"
#include "packages/KestrelInstaller.h"
#include "support/server_process.h"

namespace glossarion::test {

class ServerWindowTest : public WindowTest {
protected:
    static constexpr const char* kAppId = "631510";
    static constexpr const char* kOriginal = "original movie";
    static constexpr const char* kTranslated = "translated movie";

    void SetUp() override {
        WindowTest::SetUp();
        server.AddAccount(kGuestUser, kGuestPassword, "*");
        server.AddGame(kAppId, 5, "a", "b");
        // The second package file alone is what a removal reads.
        server.AddPackageFile(std::string(kAppId) + "_a.LRS",
                              Packed(BuildPackageBody(0, {TextFile("data\\movie.usm.ker", kTranslated)})));
        server.AddPackageFile(std::string(kAppId) + "_b.LRS",
                              Packed(BuildPackageBody(0, {
                                  TextFile("_Info.txt", "EngineKind=1\r\nRequiredSpace=0\r\nDate=5\r\n"),
                                  TextFile("_FileList.txt", "data\\movie.usm\r\n"),
                              })));
        WriteBytes(SteamManifest(), "\t\"installdir\"\t\t\"DMC HD\"\n");
        WriteBytes(gameFolder / "data" / "movie.usm", kOriginal);
        desktop.browseAnswer = gameFolder.string();
    }

    static std::string Packed(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> packed = EncodeLzmaAlone(bytes);
        return std::string(packed.begin(), packed.end());
    }
    static PackageFile TextFile(const std::string& name, const std::string& text) {
        return {name, std::vector<uint8_t>(text.begin(), text.end())};
    }
    // Settings that point the window at the test server.
    void WriteServerSettings(std::vector<std::string> lines = {}) {
        lines.push_back("Server=" + server.Url());
        WriteSettings(lines);
    }
    void WaitForJob() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Presenter().JobRunning(); }, 120000));
    }
    bool Enabled(const char* name) const { return Control<QWidget>(name)->isEnabled(); }
    std::string GameFile() const { return ReadBytes(gameFolder / "data" / "movie.usm"); }
    std::filesystem::path SteamManifest() const {
        return home.Path() / ".steam/steam/steamapps/appmanifest_631510.acf";
    }

    ServerProcess server;
    const std::filesystem::path gameFolder = home.Path() / ".steam/steam/steamapps/common/DMC HD";
};

}  // namespace glossarion::test
