#pragma once
// glossarion-server run for a test: started on a free loopback port with a
// fresh root folder, stopped (by its process id) and cleaned up at the end.
// The server reads its root at every request, so a test may fill the root
// before or after the start.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace glossarion::test {

// The built-in guest account of the window.
inline constexpr const char* kGuestUser = "Guest";
inline constexpr const char* kGuestPassword = "Kofe-bez-sahara-da";

class ServerProcess {
public:
    // extraArguments go after --root, --host and --port (the fault options).
    explicit ServerProcess(const std::vector<std::string>& extraArguments = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The printed base address, "http://127.0.0.1:PORT".
    const std::string& Url() const { return url_; }
    const std::filesystem::path& Root() const { return root_; }

    // games: "*" or app ids separated by commas.
    void AddAccount(const std::string& user, const std::string& password, const std::string& games);
    void AddGame(const std::string& appId, uint32_t date, const std::string& part1,
                 const std::string& part2);
    void SetBuild(uint32_t build);
    // A file of the packages folder, "<appId>_<part>.LRS".
    void AddPackageFile(const std::string& name, const std::string& bytes);

    // The access log, "METHOD TARGET STATUS BYTES [range=...]" a line in
    // the order the requests arrived, once it holds at least atLeast lines
    // (or after a few seconds).
    std::vector<std::string> AccessLog(size_t atLeast = 0) const;

private:
    TempFolder folder_;
    std::filesystem::path root_;
    pid_t pid_ = -1;
    std::string url_;
};

}  // namespace glossarion::test
