/*
 * Sets up a game folder, a data folder and a glossarion-server process on loopback with a guest
 * account, publishes packages to it and runs an install or removal job to the end. RunJob fills a
 * TKesThread as the window would and points its log and progress bars at local recorders. It joins
 * the thread before returning the log lines, whether the job succeeded and what its finish
 * callback saw. CliJobFixture drives the same folders and server through the command-line program
 * and keeps its combined output.
 */
#pragma once
// A game, its translation package on a glossarion-server on loopback, and a
// job run through the same code the window uses, with recording sinks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/message_table.h"
#include "common/settings.h"
#include "install/KestrelThread.h"
#include "packages/KestrelInstaller.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

namespace glossarion::test {

class RecordingLog final : public JobLog {
public:
    void Add(const std::u16string& line) override { lines.push_back(Utf16ToUtf8(line)); }
    std::vector<std::string> lines;
};

struct JobRun {
    std::vector<std::string> log;
    bool succeeded = false;
    int finishedCalls = 0;
    int64_t archivesBarMax = 0;
};

class JobFixture {
public:
    static constexpr const char* kAppId = "100";

    JobFixture() {
        server.AddAccount(kGuestUser, kGuestPassword, "*");
        // The message table is rebuilt around the test server's URL, and RunJob takes the date
        // setting's key from it.
        messages = WithServer(*BuildMessageTable(), server.Url());
    }

    std::filesystem::path GameFile(const std::string& relative) const {
        return game.Path() / relative;
    }
    void WriteGameFile(const std::string& relative, const std::string& bytes) const {
        WriteBytes(GameFile(relative), bytes);
    }

    // Serves the two package parts under the given date.
    void Publish(uint32_t date, const std::vector<PackageFile>& part1,
                 const std::vector<PackageFile>& part2 = {}) {
        // Each part becomes an LZMA-alone file named from the app id, the part letter and the
        // date, such as 100_a5.LRS for date 5. An empty part2 still publishes an empty package.
        server.AddGame(kAppId, date, "a" + std::to_string(date), "b" + std::to_string(date));
        auto encode = [](const std::vector<PackageFile>& files) {
            std::vector<uint8_t> bytes = EncodeLzmaAlone(BuildPackageBody(0, files));
            return std::string(bytes.begin(), bytes.end());
        };
        server.AddPackageFile(std::string(kAppId) + "_a" + std::to_string(date) + ".LRS",
                              encode(part1));
        server.AddPackageFile(std::string(kAppId) + "_b" + std::to_string(date) + ".LRS",
                              encode(part2));
    }

    JobRun RunJob(bool removal, uint8_t store = 0) {
        RecordingLog log;
        // The log and bars are locals that the job reaches through raw pointers, so Join must
        // finish before they go out of scope.
        TKesTntProgressBar archives, current, nested;
        JobRun run;
        TKesThread job;
        job.Log = &log;
        job.ArchivesBar = &archives;
        job.CurrentBar = &current;
        job.NestedBar = &nested;
        job.AppId = kAppId;
        job.GameFolder = game.Path();
        job.Store = store;
        job.UserName = kGuestUser;
        job.Password = kGuestPassword;
        // The local date is read from settings under the date prefix message plus the app id;
        // strtoul yields 0 when the value is absent or not a number.
        job.LocalDate = static_cast<uint32_t>(std::strtoul(
            settings.Value(MessageBytes(*messages, kMsgDatePrefix) + kAppId).c_str(), nullptr, 10));
        job.Messages = messages;
        // Quiet is set only for installs.
        job.Quiet = !removal;
        job.Removal = removal;
        job.SettingsRef = &settings;
        job.ProgramFolder = data.Path();
        job.Server.baseUrl = server.Url();
        // One retry after 10 ms keeps tests against a failing or unreachable server short.
        job.Server.retries = 1;
        job.Server.firstPause = std::chrono::milliseconds(10);
        // Counting calls lets a test check that the callback fires once, and the archives bar's
        // maximum is captured at that moment.
        job.OnFinished = [&] {
            ++run.finishedCalls;
            run.archivesBarMax = archives.Max();
        };
        job.Start();
        job.Join();
        run.log = log.lines;
        run.succeeded = job.Succeeded;
        return run;
    }

    std::string Message(size_t index) const { return Utf16ToUtf8((*messages)[index]); }

    ServerProcess server;
    TempFolder data;
    TempFolder game;
    Settings settings;
    std::shared_ptr<const TMessage> messages;
};

// The same game and server, driven through the glossarion-cli program.
class CliJobFixture : public JobFixture {
public:
    // Runs glossarion-cli with arguments; its output lands in output.
    int Cli(const std::string& arguments) {
        // Standard output and error both go to out.txt in the data folder. Arguments are pasted in
        // unquoted, so callers quote paths themselves, as Job and Extract do.
        const std::string line = std::string(GLOSSARION_CLI) + " " + arguments + " >'" +
                                 (data.Path() / "out.txt").string() + "' 2>&1";
        const int status = std::system(line.c_str());
        output = ReadBytes(data.Path() / "out.txt");
        // Returns the exit code, or -1 when the program did not exit normally, as when it is
        // killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // "install" or "remove" for the fixture's game, folder, server and data.
    int Job(const std::string& command, const std::string& extra = "") {
        return Cli(command + " --game " + kAppId + " --folder '" + game.Path().string() +
                   "' --server " + server.Url() + " --data '" + data.Path().string() + "' " +
                   extra);
    }
    // Extracts archive into folder with par extract.
    void Extract(const std::filesystem::path& archive, const std::filesystem::path& folder) {
        // ASSERT_EQ returns only from Extract, so after a failed extraction the calling test keeps
        // running unless it checks for fatal failures.
        ASSERT_EQ(Cli("par extract '" + archive.string() + "' '" + folder.string() + "'"), 0)
            << output;
    }
    std::string output;
};

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline PackageFile TextEntry(const std::string& name, const std::string& text) {
    return {name, std::vector<uint8_t>(text.begin(), text.end())};
}

}  // namespace glossarion::test
