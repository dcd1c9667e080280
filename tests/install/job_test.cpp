/*
 * Runs the install job against the fixture server and game folder: each test publishes a package,
 * calls RunJob for installation or removal, then checks the game files, their backups, the
 * settings keys and the log. One test makes a full round trip in which the install keeps backups,
 * a second install starts again from them and removal restores everything. The other tests check
 * that refusals happen before any change, that a failure in the middle leaves every listed file as
 * it was, and that undecodable packages and refused accounts end the job with a single completion
 * call. MakeDialectTable is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "install/job_fixture.h"
#include "formats/patch/patch_writer.h"

namespace glossarion::test {
namespace {

namespace fs = std::filesystem;

// Matches by substring, because many log lines embed a file name or code in longer text.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

const std::string kExe = "MZ original executable, version 1.0";
// The Cyrillic text makes the CP1251 conversion matter: an installed exe must equal
// Utf8ToCp1251(kExeTranslated), not the UTF-8 string.
const std::string kExeTranslated = "MZ original executable, версия 1.0";
const std::string kMovie = "original movie bytes";
const std::string kMovieTranslated = "translated movie";

// Both texts are converted to CP1251 before MakePatch, so the patch turns the on-disk bytes of
// from into those of to.
PackageFile Patch(const std::string& name, const std::string& from, const std::string& to) {
    const std::string a = Utf8ToCp1251(from), b = Utf8ToCp1251(to);
    return {name, MakePatch(std::vector<uint8_t>(a.begin(), a.end()),
                            std::vector<uint8_t>(b.begin(), b.end()))};
}

// The control files travel in part 2, which alone serves for removal.
std::vector<PackageFile> SampleControlFiles(const std::string& fileList, uint32_t date = 5) {
    // ExecutableSizeSteam equals kExe.size(), so the Steam size check passes only on the
    // untranslated exe.
    return {
        TextEntry("_Info.txt", "EngineKind=1\r\nRequiredSpace=0\r\nDate=" + std::to_string(date) +
                                   "\r\nExecutable=bin\\game.exe\r\nExecutableSizeSteam=" +
                                   std::to_string(kExe.size()) + "\r\n"),
        TextEntry("_FileList.txt", fileList),
    };
}

// The exe gets a ".kes" patch, while the movie and the voice get whole ".ker" replacements; the
// install test shows the voice content arriving as data/voice_rus.usm.
std::vector<PackageFile> SampleData() {
    return {
        Patch("bin\\game.exe.kes", kExe, kExeTranslated),
        TextEntry("data\\movie.usm.ker", kMovieTranslated),
        TextEntry("data\\voice_eng.usm.ker", "russian voice"),
    };
}

class JobTest : public testing::Test, protected JobFixture {
protected:
    // "Movie.USM" differs in case from the listed "data\\movie.usm"; the tests expect the job to
    // find and translate it anyway.
    void SetUp() override {
        WriteGameFile("bin/game.exe", kExe);
        WriteGameFile("data/Movie.USM", kMovie);
        WriteGameFile("data/voice_eng.usm", "english voice");
    }
    void PublishSample(const std::string& fileList) {
        Publish(5, SampleData(), SampleControlFiles(fileList));
    }
    // Reads the backup, which sits beside the file under the backup suffix.
    std::string Backup(const std::string& relative) {
        return ReadBytes(GameFile(relative + Message(kMsgBackupSuffix)));
    }
    // Settings keys are message prefixes followed by the app id.
    std::string Installed() { return Message(kMsgInstalledPrefix) + kAppId; }
    std::string Date() { return Message(kMsgDatePrefix) + kAppId; }
};

TEST_F(JobTest, InstallTranslatesEveryFileKeepsBackupsAndRemoveRestoresThem) {
    PublishSample("bin\\game.exe\r\ndata\\movie.usm\r\ndata\\voice_eng.usm\r\n");
    JobRun install = RunJob(false);
    EXPECT_TRUE(install.succeeded);
    EXPECT_EQ(install.finishedCalls, 1);
    // The archives bar is expected to reach a maximum of 3.
    EXPECT_EQ(install.archivesBarMax, 3);
    EXPECT_EQ(install.log.back(), Message(kMsgFinished));
    EXPECT_TRUE(fs::exists(data.Path() / "Installers" / "100_1.LRS"));
    EXPECT_TRUE(fs::exists(data.Path() / "Installers" / "100_2.LRS"));
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), Utf8ToCp1251(kExeTranslated));
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovieTranslated);
    EXPECT_EQ(Backup("bin/game.exe"), kExe);
    EXPECT_EQ(Backup("data/Movie.USM"), kMovie);
    // A file the translation adds sits beside its untouched source.
    EXPECT_EQ(ReadBytes(GameFile("data/voice_rus.usm")), "russian voice");
    EXPECT_EQ(ReadBytes(GameFile("data/voice_eng.usm")), "english voice");
    EXPECT_EQ(settings.Value(Installed()), "0");
    EXPECT_EQ(settings.Value(Date()), "5");

    // A second run starts from the untranslated files kept by the first.
    JobRun again = RunJob(false);
    EXPECT_TRUE(again.succeeded) << testing::PrintToString(again.log);
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), Utf8ToCp1251(kExeTranslated));
    EXPECT_EQ(Backup("bin/game.exe"), kExe);
    EXPECT_EQ(std::count(settings.Lines().begin(), settings.Lines().end(), Installed() + "=0"), 1);

    // Removal restores both originals, deletes the added voice_rus.usm and the backups, and drops
    // the Installed key but keeps Date.
    JobRun removal = RunJob(true);
    EXPECT_TRUE(removal.succeeded) << testing::PrintToString(removal.log);
    EXPECT_EQ(std::count(removal.log.begin(), removal.log.end(), Message(kMsgFinished)), 1);
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), kExe);
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie);
    EXPECT_FALSE(fs::exists(GameFile("data/voice_rus.usm")));
    EXPECT_EQ(ReadBytes(GameFile("data/voice_eng.usm")), "english voice");
    EXPECT_FALSE(fs::exists(GameFile("bin/game.exe" + Message(kMsgBackupSuffix))));
    EXPECT_EQ(settings.IndexOfName(Installed()), -1);
    EXPECT_EQ(settings.Value(Date()), "5");
}

// Two listed files are absent but only one missing-file line is logged; the exe, listed first, is
// left as the original and Installed is never written.
TEST_F(JobTest, AMissingGameFileTurnsTheInstallationIntoARestorePass) {
    PublishSample("bin\\game.exe\r\ndata\\absent.usm\r\ndata\\gone.usm\r\n");
    JobRun run = RunJob(false);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), Message(kMsgGameFileMissing)), 1);
    EXPECT_EQ(run.log.back(), Message(kMsgInstallFailed));
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), kExe);
    EXPECT_EQ(settings.IndexOfName(Installed()), -1);
    EXPECT_EQ(settings.Value(Date()), "5");
}

TEST_F(JobTest, TheGogEditionWithoutAGogSizeIsRefused) {
    PublishSample("bin\\game.exe\r\n");
    // Store 1 selects the GOG edition, and the sample info has only a Steam size.
    JobRun run = RunJob(false, 1);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(Contains(run.log, Message(kMsgWrongGogVersion)));
    EXPECT_EQ(run.log.back(), Message(kMsgInstallFailed));
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), kExe);
}

TEST_F(JobTest, ANameLeavingTheGameFolderRefusesTheWholeJobBeforeAnyChange) {
    // Named after the game folder: the temporary folder is shared with other runs.
    const std::string outside = game.Path().filename().string() + "-outside.usm";
    WriteBytes(game.Path().parent_path() / outside, "keep me");
    // A parent-relative name, an absolute Unix path, a drive path and a UNC path; each must be
    // refused before any file is translated or backed up.
    for (const std::string& hostile :
         {"..\\" + outside, std::string("/etc/passwd"), std::string("C:\\x.usm"),
          std::string("\\\\server\\x")}) {
        PublishSample("data\\movie.usm\r\n" + hostile + "\r\n");
        // Reset so that each hostile name is judged on a clean settings object.
        settings = Settings();
        JobRun run = RunJob(false);
        EXPECT_FALSE(run.succeeded) << hostile;
        EXPECT_EQ(run.finishedCalls, 1);
        EXPECT_TRUE(Contains(run.log, "outside the game folder")) << hostile;
        EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie) << hostile;
        EXPECT_FALSE(fs::exists(GameFile("data/Movie.USM" + Message(kMsgBackupSuffix))));
    }
    // The file beside the game folder survives all four runs and is then deleted by hand, since
    // TearDown clears only the fixture's own folders.
    EXPECT_EQ(ReadBytes(game.Path().parent_path() / outside), "keep me");
    fs::remove(game.Path().parent_path() / outside);
}

TEST_F(JobTest, AnErrorInTheMiddleLeavesEveryListedFileAsItWas) {
    std::vector<PackageFile> data = SampleData();
    // Replaces the exe patch with a malformed one; the movie, listed first, is processed before
    // the exe fails.
    data[0] = TextEntry("bin\\game.exe.kes", std::string("\x23\x00\x00\x00\x05\x00zz", 8));
    Publish(5, data, SampleControlFiles("data\\movie.usm\r\nbin\\game.exe\r\n"));
    JobRun run = RunJob(false);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_TRUE(Contains(run.log, "bin\\game.exe")) << run.log.back();
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie);
    EXPECT_EQ(ReadBytes(GameFile("bin/game.exe")), kExe);
    // No file whose name contains ".glossarion" may remain anywhere in the game folder after the
    // rollback.
    for (const auto& entry : fs::recursive_directory_iterator(game.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".glossarion"), std::string::npos)
            << entry.path();
    }
    EXPECT_EQ(settings.IndexOfName(Installed()), -1);
}

// The second time the file comes up its backup already exists, so the
// translated copy cannot take its place.
TEST_F(JobTest, AFileThatCannotBeSwappedLeavesNoTemporaryFile) {
    // The same file is listed twice.
    PublishSample("data\\movie.usm\r\ndata\\movie.usm\r\n");
    JobRun run = RunJob(false);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie);
    // The rejected translated copy must not stay behind under the temporary suffix.
    for (const auto& entry : fs::recursive_directory_iterator(game.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(Message(kMsgTemporarySuffix)),
                  std::string::npos)
            << entry.path();
    }
}

TEST_F(JobTest, AReplacedFileThePackageLacksKeepsItsContent) {
    // Only the exe patch is published while the list names the movie, so the log names the absent
    // entry "data\\movie.usm.ker".
    Publish(5, {SampleData()[0]}, SampleControlFiles("data\\movie.usm\r\n"));
    JobRun run = RunJob(false);
    EXPECT_TRUE(Contains(run.log, "data\\movie.usm.ker")) << testing::PrintToString(run.log);
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie);
}

TEST_F(JobTest, APackageThatWillNotDecodeTouchesNothing) {
    // The server names the parts "a" and "b", while the error line names the local copy
    // Installers\\100_1.LRS.
    server.AddGame(kAppId, 5, "a", "b");
    const std::string damaged("\x5d\x00\x00\x01\x00\x10\0\0\0\0\0\0\0garbage-garbage", 28);
    server.AddPackageFile("100_a.LRS", damaged);
    server.AddPackageFile("100_b.LRS", damaged);
    JobRun run = RunJob(false);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_TRUE(Contains(run.log, "Error in data stream (файл Installers\\100_1.LRS"))
        << run.log.back();
    EXPECT_EQ(ReadBytes(GameFile("data/Movie.USM")), kMovie);
    // Decoding fails before any setting is written, so the settings stay empty.
    EXPECT_TRUE(settings.Lines().empty());
}

// Builds the job by hand, as RunJob would log in with an account that owns the game.
TEST_F(JobTest, ARefusedAccountEndsTheJobAtOnce) {
    PublishSample("data\\movie.usm\r\n");
    RecordingLog log;
    JobRun run;
    {
        // A fixture account with no games: the server answers "-1".
        server.AddAccount("nobody", "secret", "");
        TKesTntProgressBar bar;
        TKesThread job;
        job.Log = &log;
        job.ArchivesBar = job.CurrentBar = job.NestedBar = &bar;
        job.AppId = kAppId;
        job.GameFolder = game.Path();
        job.UserName = "nobody";
        job.Password = "secret";
        job.Messages = messages;
        job.SettingsRef = &settings;
        job.ProgramFolder = data.Path();
        job.Server.baseUrl = server.Url();
        job.OnFinished = [&] { ++run.finishedCalls; };
        job.Execute();
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(kMsgAccessRefused)});
    EXPECT_EQ(run.finishedCalls, 1);
    // The job ends before downloading, so no part reaches the Installers folder.
    EXPECT_FALSE(fs::exists(data.Path() / "Installers" / "100_1.LRS"));
}

// Each name goes into braces; with the flag set the value after the first '=' stays ("ya=yaa=b"
// becomes "{ya}=yaa=b"), otherwise the value becomes the name itself ("{ya}=ya").
TEST(MakeDialectTableTest, WrapsNamesAndDropsValuesWithoutKansai) {
    const std::vector<std::string> pairs = {"de=dee", "ya=yaa=b"};
    EXPECT_EQ(MakeDialectTable(pairs, true), (std::vector<std::string>{"{de}=dee", "{ya}=yaa=b"}));
    EXPECT_EQ(MakeDialectTable(pairs, false), (std::vector<std::string>{"{de}=de", "{ya}=ya"}));
}

}  // namespace
}  // namespace glossarion::test
