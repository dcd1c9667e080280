// The update check and the self-update: its lines, the new build unpacked
// beside the program, the script that swaps it in.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <chrono>
#include <thread>

#include "app/server_fixture.h"
#include "app/shell/self_update.h"

// Declared for posix_spawnp, which passes the test's environment to the spawned process.
extern char** environ;

namespace glossarion::test {
namespace {

namespace fs = std::filesystem;

TEST(UpdateScriptTest, ScriptsAreWrittenByteForByte) {
    // The Windows script ends every line with CRLF and indents the commands after its label with a
    // tab; the Linux script uses LF only.
    EXPECT_EQ(WindowsUpdateScript(),
              ":loop1\r\n"
              "timeout /t 1 /nobreak >nul 2>&1\r\n"
              "tasklist | find /i \"Glossarion.exe\" >nul 2>&1\r\n"
              "if errorlevel 1 goto cont1\r\n"
              "goto loop1\r\n"
              ":cont1\r\n"
              "\tdel Glossarion.exe\r\n"
              "\trename Glossarion.exe.new Glossarion.exe\r\n"
              "\tGlossarion.exe\r\n"
              "\tdel update.cmd\r\n");
    // A quote inside the name is written as '\'' , which closes the quoted run, adds an escaped
    // quote and reopens the run: it's glossarion becomes 'it'\''s glossarion'. The script polls
    // pid 4321 with kill -0 once a second, moves the .new file over the program, starts it
    // detached through ./ and deletes itself.
    EXPECT_EQ(LinuxUpdateScript(4321, "it's glossarion"),
              "#!/bin/sh\n"
              "while kill -0 4321 2>/dev/null; do\n"
              "\tsleep 1\n"
              "done\n"
              "mv -f 'it'\\''s glossarion.new' 'it'\\''s glossarion'\n"
              "nohup './it'\\''s glossarion' >/dev/null 2>&1 &\n"
              "rm -f 'update.sh'\n");
}

TEST(UpdateScriptTest, LinuxScriptWaitsForTheProgramThenSwapsStartsAndGoes) {
    TempFolder folder;
    const fs::path program = folder.Path() / "glossarion";
    WriteBytes(program, "#!/bin/sh\necho old > started\n");
    WriteBytes(folder.Path() / "glossarion.new", "#!/bin/sh\necho new > started\n");
    // Only the .new file is made executable, because after the move it is the file the script
    // starts.
    fs::permissions(folder.Path() / "glossarion.new", fs::perms::owner_exec, fs::perm_options::add);

    // The running program: a process that lives until the test ends it.
    pid_t running = 0;
    // Writable arrays, since posix_spawnp takes an array of non-const char pointers.
    char command[] = "sleep", seconds[] = "600";
    char* arguments[] = {command, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&running, "sleep", nullptr, nullptr, arguments, environ), 0);
    WriteBytes(folder.Path() / "update.sh", LinuxUpdateScript(running, "glossarion"));
    const pid_t script = static_cast<pid_t>(StartUpdateScript(folder.Path(), "update.sh"));

    // A few rounds of its loop go by without a change while the program runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(ReadBytes(program), "#!/bin/sh\necho old > started\n");
    EXPECT_TRUE(fs::exists(folder.Path() / "update.sh"));

    kill(running, SIGKILL);
    // waitpid reaps the killed process. An unreaped zombie still answers kill -0, so without this
    // the script would keep waiting.
    waitpid(running, nullptr, 0);
    int status = 0;
    // waitpid must return the script's id, so the script has to be a child of this process, and it
    // must exit with status 0.
    ASSERT_EQ(waitpid(script, &status, 0), script);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The new program writes its line a moment after the file appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return fs::exists(folder.Path() / "started") &&
                   ReadBytes(folder.Path() / "started") == "new\n";
        },
        10000));
    EXPECT_EQ(ReadBytes(program), "#!/bin/sh\necho new > started\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "glossarion.new"));
    EXPECT_FALSE(fs::exists(folder.Path() / "update.sh"));
}

class UpdateCheckTest : public ServerWindowTest {
protected:
    // Writes the same bytes under each platform's file name, so whichever name the program
    // requests is served.
    void PublishUpdate(uint32_t build, const std::string& fileBytes) {
        server.SetBuild(build);
        // The server keeps one build per platform; this program asks for its own.
        for (const char* name : {"Glossarion.LRS", "Glossarion-linux-x86_64.LRS",
                                 "Glossarion-linux-aarch64.LRS"}) {
            WriteBytes(server.Root() / "update" / name, fileBytes);
        }
    }
    // Turns message entry indices into the lines the memo is expected to show.
    QStringList Lines(std::initializer_list<size_t> entries) const {
        QStringList lines;
        for (size_t entry : entries) lines << Entry(entry);
        return lines;
    }
    fs::path ProgramFile(const std::string& name) const { return program.Path() / name; }
};

TEST_F(UpdateCheckTest, LinesForCurrentAndNewerTranslationsAndPrograms) {
    struct Case {
        std::string installedDate;  // of the settings; empty: none
        uint32_t serverDate;
        QStringList lines;
    };
    // The server's build equals the program's own, so every case must report the program as
    // current.
    server.SetBuild(31);  // the same build is no update
    // A translation counts as newer when the installed date is missing or below the server's 5; an
    // equal date (5) or a later one (7) reads as current.
    const Case cases[] = {
        {"", 5, Lines({kMsgNewerTranslation, kMsgProgramCurrent})},
        {"4", 5, Lines({kMsgNewerTranslation, kMsgProgramCurrent})},
        {"5", 5, Lines({kMsgTranslationCurrent, kMsgProgramCurrent})},
        {"7", 5, Lines({kMsgTranslationCurrent, kMsgProgramCurrent})},
    };
    for (const Case& c : cases) {
        // Each round rewrites the server's game list with its date and writes its own settings,
        // and form.reset closes the window so the next Open starts afresh.
        WriteBytes(server.Root() / "games.txt", "631510 " + std::to_string(c.serverDate) + " a b\n");
        std::vector<std::string> settings;
        if (!c.installedDate.empty()) settings.push_back("PackageDate_631510=" + c.installedDate);
        WriteServerSettings(settings);
        Open();
        Control<QPushButton>("tntbt_update")->click();
        EXPECT_EQ(MemoLines(), c.lines) << c.installedDate;
        form.reset();
    }
}

// A server that cannot be reached yields the same two lines as an up-to-date one, and the program
// is not ended.
TEST_F(UpdateCheckTest, AServerOutOfReachReportsBothCurrent) {
    WriteSettings({"Server=http://127.0.0.1:9"});
    Open();
    Control<QPushButton>("tntbt_update")->click();
    EXPECT_EQ(MemoLines(), Lines({kMsgTranslationCurrent, kMsgProgramCurrent}));
    EXPECT_EQ(desktop.quits, 0);
}

// Build 32 is newer, so Update unpacks the download to glossarion.new with the owner's execute bit
// and removes Glossarion_update.LRS. It then writes update.sh for this process id and program
// name, starts that script and asks to quit once, with the settings file written.
TEST_F(UpdateCheckTest, ANewerBuildIsUnpackedBesideTheProgramAndTheScriptStarted) {
    const std::string newProgram = "\x7f" "ELF the next build";
    PublishUpdate(32, Packed(std::vector<uint8_t>(newProgram.begin(), newProgram.end())));
    WriteServerSettings();
    Open();
    Control<QPushButton>("tntbt_update")->click();

    EXPECT_EQ(MemoLines(), Lines({kMsgNewerTranslation, kMsgDownloadingProgram}));
    EXPECT_TRUE(desktop.errors.empty());
    EXPECT_EQ(ReadBytes(ProgramFile("glossarion.new")), newProgram);
    EXPECT_NE(fs::status(ProgramFile("glossarion.new")).permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_FALSE(fs::exists(ProgramFile("Glossarion_update.LRS")));
    EXPECT_EQ(ReadBytes(ProgramFile("update.sh")), LinuxUpdateScript(getpid(), kProgramName));
    EXPECT_EQ(desktop.scripts, std::vector<std::string>{ProgramFile("update.sh").string()});
    EXPECT_EQ(desktop.quits, 1);
    EXPECT_TRUE(fs::exists(SettingsFile()));
    bool fetched = false;
    // The download request must carry the platform in its query.
    for (const std::string& line : server.AccessLog(3)) {
        fetched |= line.starts_with(
            "GET /glossarion/update/Glossarion.LRS?platform=linux-x86_64 200");
    }
    EXPECT_TRUE(fetched);
}

// The limit of 1000 bytes is below the 4096 served, so the download must stop with FormatError and
// leave no more than 1000 bytes on disk.
TEST_F(UpdateCheckTest, ADownloadLargerThanAnyProgramIsCutOff) {
    PublishUpdate(32, std::string(4096, 'x'));
    ServerConnection connection;
    EXPECT_THROW(DownloadToFile(connection, server.Url() + "/glossarion/update/Glossarion.LRS",
                                ProgramFile("cut.LRS"), 1000),
                 FormatError);
    EXPECT_LE(fs::file_size(ProgramFile("cut.LRS")), 1000u);
}

TEST_F(UpdateCheckTest, AnUpdateThatWillNotUnpackIsShownAndChangesNothingElse) {
    const std::string header = std::string("\x5d\x00\x00\x01\x00", 5) + std::string("\x10\0\0\0\0\0\0\0", 8);
    // Each malformed download must produce the one error entry named beside it: too short, bad
    // properties or data error.
    const std::pair<std::string, size_t> cases[] = {
        {"", kMsgUpdateTooShort},
        {std::string("\x5d\x00\x00", 3), kMsgUpdateTooShort},
        {std::string("\xff\x00\x00\x01\x00", 5) + std::string(20, '\0'), kMsgUpdateBadProperties},
        {header + std::string(12, '\xff'), kMsgUpdateDataError},
    };
    for (const auto& [bytes, entry] : cases) {
        PublishUpdate(40, bytes);
        WriteServerSettings();
        Open();
        Control<QPushButton>("tntbt_update")->click();
        ASSERT_EQ(desktop.errors.size(), 1u) << entry;
        EXPECT_EQ(QString::fromStdU16String(desktop.errors[0]), Entry(entry));
        EXPECT_TRUE(desktop.scripts.empty());
        EXPECT_EQ(desktop.quits, 0);
        // A failed unpack leaves the downloaded file in place, writes no script and does not quit.
        EXPECT_TRUE(fs::exists(ProgramFile("Glossarion_update.LRS")));
        EXPECT_FALSE(fs::exists(ProgramFile("update.sh")));
        desktop.errors.clear();
        form.reset();
    }
}

// Install runs the update check first. A newer build ends the program before any job starts, so
// the game file keeps its original bytes and the server sees no POST.
TEST_F(UpdateCheckTest, InstallEndsTheProgramForANewerBuildBeforeAnyJob) {
    const std::string newProgram = "next build";
    PublishUpdate(32, Packed(std::vector<uint8_t>(newProgram.begin(), newProgram.end())));
    WriteServerSettings({"SteamDeck=1"});
    Open();
    Control<QPushButton>("tntbt_install")->click();
    EXPECT_EQ(desktop.quits, 1);
    EXPECT_FALSE(form->Presenter().JobRunning());
    EXPECT_EQ(GameFile(), kOriginal);
    for (const std::string& line : server.AccessLog(3)) {
        EXPECT_FALSE(line.starts_with("POST")) << line;
    }
}

}  // namespace
}  // namespace glossarion::test
