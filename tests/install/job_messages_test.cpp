// The message lines each way a job can end, in order, and the single
// completion call on every path.
#include <gtest/gtest.h>

#include "install/job_fixture.h"
#include "formats/patch/patch_writer.h"

namespace glossarion::test {
namespace {

namespace fs = std::filesystem;

// Content of the game file before any job runs; each failing test reads it back to show the job
// left the file untouched.
const std::string kMovie = "original movie bytes";

// Builds the two control entries a package carries. With RequiredSpace=0 the free-space check
// passes, and extraInfo goes after the Date line, so ControlFiles(list, "", 3) yields
// "EngineKind=1\r\nRequiredSpace=0\r\nDate=3\r\n".
std::vector<PackageFile> ControlFiles(const std::string& fileList, const std::string& extraInfo = "",
                                      uint32_t date = 5) {
    return {TextEntry("_Info.txt", "EngineKind=1\r\nRequiredSpace=0\r\nDate=" +
                                       std::to_string(date) + "\r\n" + extraInfo),
            TextEntry("_FileList.txt", fileList)};
}

// The one data entry is named after the listed game file plus ".ker", and a successful install
// leaves "translated" in data/movie.usm.
std::vector<PackageFile> Data() { return {TextEntry("data\\movie.usm.ker", "translated")}; }

class JobMessagesTest : public testing::Test, protected JobFixture {
protected:
    // Every test starts with the 20-byte original movie in the game folder.
    void SetUp() override { WriteGameFile("data/movie.usm", kMovie); }

    // The message lines of the entries, in this order, somewhere in the log.
    void ExpectInOrder(const JobRun& run, std::initializer_list<size_t> entries) {
        // Searches forward only, so each entry must appear after the one before it, with any other
        // lines allowed in between; matching is by substring, so lines that carry extra text still
        // count.
        size_t at = 0;
        for (size_t entry : entries) {
            const std::string wanted = Message(entry);
            while (at < run.log.size() && run.log[at].find(wanted) == std::string::npos) ++at;
            ASSERT_LT(at, run.log.size()) << "entry " << entry << " missing or out of order in "
                                          << testing::PrintToString(run.log);
            ++at;
        }
        // Whatever the ending, the job must call OnFinished exactly once.
        EXPECT_EQ(run.finishedCalls, 1);
    }
    // Counts whole lines equal to the message, unlike the substring search above.
    size_t Count(const JobRun& run, size_t entry) {
        return static_cast<size_t>(std::count(run.log.begin(), run.log.end(), Message(entry)));
    }
};

// One job object runs three times, each run stopping at its first check, so OnFinished must fire
// once per Execute.
TEST_F(JobMessagesTest, JobsThatEndAtOnce) {
    JobRun refused;
    {
        Publish(5, Data(), ControlFiles("data\\movie.usm\r\n"));
        // An account with an empty game list makes the server refuse access.
        server.AddAccount("nobody", "x", "");
        TKesTntProgressBar bar;
        RecordingLog log;
        TKesThread job;
        job.Log = &log;
        // All three bars point at one object, since these runs never report progress.
        job.ArchivesBar = job.CurrentBar = job.NestedBar = &bar;
        job.Messages = messages;
        job.SettingsRef = &settings;
        job.OnFinished = [&] { ++refused.finishedCalls; };
        job.AppId = kAppId;
        job.ProgramFolder = data.Path();
        job.Server.baseUrl = server.Url();

        job.Execute();  // no game folder
        EXPECT_EQ(log.lines, std::vector<std::string>{Message(kMsgNoGameFolder)});

        log.lines.clear();
        job.GameFolder = game.Path();
        job.UserName = "nobody";
        job.Password = "x";
        job.Execute();
        EXPECT_EQ(log.lines, std::vector<std::string>{Message(kMsgAccessRefused)});

        log.lines.clear();
        // A loopback address on port 1 with a 500 ms connect timeout gets no login answer, and the
        // test still ends quickly.
        job.Server.baseUrl = "http://127.0.0.1:1";
        // The message table is rebuilt for the new base URL before the run.
        job.Messages = WithServer(*BuildMessageTable(), job.Server.baseUrl);
        job.Server.timeouts.connect = std::chrono::milliseconds(500);
        job.Execute();
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{Message(kMsgLoginNoAnswer), Message(kMsgNoAnswer2)}));
    }
    // Checked after the block ends and the job object is destroyed, so any late completion call
    // would also be counted.
    EXPECT_EQ(refused.finishedCalls, 3);
    EXPECT_TRUE(settings.Lines().empty());
}

// The server lists the game but holds no package files, so the download fails and no earlier
// package exists to fall back on.
TEST_F(JobMessagesTest, AFailedDownloadWithoutAPackageOnDiskEndsWithPackageMissing) {
    server.AddGame(kAppId, 5, "a", "b");  // the files themselves are missing
    JobRun run = RunJob(false);
    ExpectInOrder(run, {kMsgDownloading, kMsgPackageMissing});
    EXPECT_EQ(run.log.back(), Message(kMsgPackageMissing));
    EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), kMovie);
    EXPECT_FALSE(run.succeeded);
}

// A first run stores a package dated 3; the server then announces date 7 whose files are gone.
TEST_F(JobMessagesTest, AFailedDownloadInstallsTheOlderPackageOnDiskAndKeepsItsDate) {
    Publish(3, Data(), ControlFiles("data\\movie.usm\r\n", "", 3));
    ASSERT_TRUE(RunJob(false).succeeded);
    ASSERT_EQ(settings.Value(Message(kMsgDatePrefix) + kAppId), "3");
    // Snapshot of part 1, used to prove that the failed download did not overwrite it.
    const std::string part1 = ReadBytes(data.Path() / "Installers" / "100_1.LRS");

    // A newer date, but its files are missing.
    WriteBytes(server.Root() / "games.txt", std::string(kAppId) + " 7 gone1 gone2\n");
    // The job falls back to the package on disk, so the stored date stays "3" and not "7".
    JobRun run = RunJob(false);
    ExpectInOrder(run, {kMsgDownloading, kMsgJobStarts, kMsgProcessingStarts, kMsgFinished});
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(ReadBytes(data.Path() / "Installers" / "100_1.LRS"), part1);
    EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), "translated");
    EXPECT_EQ(settings.Value(Message(kMsgDatePrefix) + kAppId), "3");
}

TEST_F(JobMessagesTest, ChecksBeforeProcessing) {
    struct Case {
        const char* name;
        std::string fileList;
        std::string info;
        uint8_t store;
        std::initializer_list<size_t> expected;
    };
    // ExecutableSizeSteam=3 cannot match the 20-byte movie, so the Steam size check fails; on
    // store 1 the missing GOG size fails instead.
    const std::string exeInfo = "Executable=data\\movie.usm\r\nExecutableSizeSteam=3\r\n";
    // Every case fails before processing: its own message comes between the start line and the
    // no-backup line, followed by the failure line.
    const Case cases[] = {
        {"missing files", "data\\gone.usm\r\ndata\\movie.usm\r\ndata\\lost.usm\r\n", "", 0,
         {kMsgJobStarts, kMsgInstallNotice, kMsgGameFileMissing, kMsgNoBackup, kMsgInstallFailed}},
        {"wrong Steam size", "data\\movie.usm\r\n", exeInfo, 0,
         {kMsgJobStarts, kMsgWrongSteamVersion, kMsgNoBackup, kMsgInstallFailed}},
        {"GOG without a GOG size", "data\\movie.usm\r\n", exeInfo, 1,
         {kMsgJobStarts, kMsgWrongGogVersion, kMsgNoBackup, kMsgInstallFailed}},
        {"no free space", "data\\movie.usm\r\n", "RequiredSpace=9000000000000000000\r\n", 0,
         {kMsgJobStarts, kMsgNotEnoughSpace, kMsgNoBackup, kMsgInstallFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PackageFile> control = ControlFiles(c.fileList, c.info);
        // ControlFiles would put RequiredSpace=0 first, so _Info.txt is rebuilt to hold only the
        // huge value.
        if (c.info.starts_with("RequiredSpace")) {
            control[0] = TextEntry("_Info.txt", "EngineKind=1\r\n" + c.info + "Date=5\r\n");
        }
        Publish(5, Data(), control);
        // Fresh settings for each case, so nothing written by an earlier case reaches the next
        // one.
        settings = Settings();
        JobRun run = RunJob(false, c.store);
        ExpectInOrder(run, c.expected);
        // In the first case two listed files are absent, yet the exact missing-file line appears
        // once; the other cases have none.
        EXPECT_EQ(Count(run, kMsgGameFileMissing), c.fileList.starts_with("data\\gone") ? 1u : 0u);
        EXPECT_EQ(run.log.back(), Message(kMsgInstallFailed));
        EXPECT_FALSE(run.succeeded);
        EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), kMovie);
    }
}

// A directory at the backup name makes the rename fail, and the log line joins the file-operation
// text, the code 183 and the already-exists text.
TEST_F(JobMessagesTest, ARenameWhoseTargetExistsIsReportedWithItsCode) {
    Publish(5, Data(), ControlFiles("data\\movie.usm\r\n"));
    fs::create_directories(GameFile("data/movie.usm" + Message(kMsgBackupSuffix)));
    JobRun run = RunJob(false);
    ExpectInOrder(run, {kMsgProcessingStarts, kMsgFinished, kMsgInstallFailed});
    const std::string expected =
        Message(kMsgFileOperationFailed) + "183" + Message(kMsgAlreadyExists);
    EXPECT_NE(std::find(run.log.begin(), run.log.end(), expected), run.log.end())
        << testing::PrintToString(run.log);
    EXPECT_EQ(ReadBytes(GameFile("data/movie.usm")), kMovie);
}

}  // namespace
}  // namespace glossarion::test
