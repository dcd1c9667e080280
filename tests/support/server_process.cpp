/*
 * Starts glossarion-server as a child process with its standard output and error sent to files in
 * a fresh temporary folder, learns its address from the first output line, and fills its root
 * folder with the text and package files it serves. The constructor blocks until that line
 * appears, so Url is ready once construction returns. The destructor sends SIGTERM and waits for
 * the child. AccessLog rereads the same output file, skips the first line, and orders the rest by
 * their leading request number.
 */
#include "support/server_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include "common/text.h"

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace glossarion::test {

namespace {

constexpr const char* kListening = "Listening on ";

// Each call opens the file, appends and closes it again, so the line is on disk when the call
// returns.
void AppendLine(const std::filesystem::path& path, const std::string& line) {
    std::ofstream(path, std::ios::binary | std::ios::app) << line << "\n";
}

}  // namespace

// root_ is built from folder_, which works because folder_ is declared first and so constructed
// first.
ServerProcess::ServerProcess(const std::vector<std::string>& extraArguments)
    : root_(folder_.Path() / "root") {
    std::filesystem::create_directories(root_ / "packages");
    const std::string output = (folder_.Path() / "server.out").string();
    const std::string errors = (folder_.Path() / "server.err").string();

    // Port 0 lets the system choose a free port; the server prints the one it got.
    std::vector<std::string> words = {GLOSSARION_SERVER, "--root", root_.string(), "--host",
                                      "127.0.0.1", "--port", "0"};
    words.insert(words.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must stay unchanged until posix_spawn
    // has run.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child go to truncated files in the temporary folder, which this
    // loop and AccessLog read back.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);

    // The first line names the address once the server listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const std::string text = ReadBytes(output);
        // Waiting for the newline keeps a half-written first line from being taken as the address.
        if (text.starts_with(kListening) && text.find('\n') != std::string::npos) {
            url_ = SplitLines(text).front().substr(std::string_view(kListening).size());
            return;
        }
        int status = 0;
        // The child has exited early or 20 seconds have passed; it is killed and reaped either
        // way, and the error carries whatever it wrote to server.err.
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            throw std::runtime_error("glossarion-server did not start: " + ReadBytes(errors));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ServerProcess::~ServerProcess() {
    // Returns without signalling when no child process is recorded.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting here makes the child exit before folder_ is destroyed and its files are removed.
    waitpid(pid_, &status, 0);
}

void ServerProcess::AddAccount(const std::string& user, const std::string& password,
                               const std::string& games) {
    // One tab-separated line per account: user, password, games.
    AppendLine(root_ / "accounts.txt", user + "\t" + password + "\t" + games);
}

void ServerProcess::AddGame(const std::string& appId, uint32_t date, const std::string& part1,
                            const std::string& part2) {
    AppendLine(root_ / "games.txt",
               appId + " " + std::to_string(date) + " " + part1 + " " + part2);
}

void ServerProcess::SetBuild(uint32_t build) {
    // Overwrites rather than appends, so the file holds only the latest build number.
    WriteBytes(root_ / "build.txt", std::to_string(build) + "\n");
}

void ServerProcess::AddPackageFile(const std::string& name, const std::string& bytes) {
    WriteBytes(root_ / "packages" / name, bytes);
}

std::vector<std::string> ServerProcess::AccessLog(size_t atLeast) const {
    // The server logs an answer after sending it, so the client may have
    // read it before the line is written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<std::string> lines = SplitLines(ReadBytes(folder_.Path() / "server.out"));
        // Drops the "Listening on" line, which is not part of the access log.
        if (!lines.empty()) lines.erase(lines.begin());
        // At the deadline the lines found so far are returned, possibly fewer than atLeast.
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() > deadline) {
            // Each line starts with the request's number.
            std::multimap<int64_t, std::string> ordered;
            for (const std::string& line : lines) {
                const size_t space = line.find(' ');
                // std::stoll throws if a line does not start with a number.
                ordered.emplace(std::stoll(line.substr(0, space)), line.substr(space + 1));
            }
            lines.clear();
            for (auto& [number, line] : ordered) lines.push_back(std::move(line));
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace glossarion::test
