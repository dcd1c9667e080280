#pragma once
// The install worker: one installation or removal of one game's translation,
// run on its own thread. It reports only through small interfaces (log lines,
// three bars, the settings list, the completion call), so the same job runs
// behind the window, the command-line tool and the tests.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/message_table.h"
#include "common/progress.h"
#include "common/settings.h"
#include "packages/server_queries.h"

namespace glossarion {

// Receives the job's message-box lines, one message a line, in order.
class JobLog {
public:
    virtual ~JobLog() = default;
    virtual void Add(const std::u16string& line) = 0;
};

class TKesThread {
public:
    JobLog* Log = nullptr;
    int32_t EngineKind = 0;
    uint32_t LocalDate = 0;
    ProgressBar* ArchivesBar = nullptr;
    ProgressBar* CurrentBar = nullptr;
    ProgressBar* NestedBar = nullptr;
    std::string AppId;
    // Native path (UTF-8 on Linux).
    std::filesystem::path GameFolder;
    bool Kansai = false;
    bool ReportFound = false;
    bool Quiet = false;
    bool Removal = false;
    uint8_t TextGeneration = 0;
    uint8_t Store = 0;
    uint8_t TextOption = 0;
    Settings* SettingsRef = nullptr;
    std::string UserName;  // Windows-1251
    std::string Password;  // Windows-1251
    std::function<void()> OnFinished;
    std::shared_ptr<const TMessage> Messages;
    // The folder beside the program that holds the packages folder.
    std::filesystem::path ProgramFolder;
    ServerConnection Server;
    // Set by Execute: the installation ended with every file translated, or
    // the removal put every file back.
    bool Succeeded = false;

    TKesThread() = default;
    TKesThread(const TKesThread&) = delete;
    TKesThread& operator=(const TKesThread&) = delete;
    ~TKesThread();

    // Runs Execute on a new thread. The owner keeps the object until Join
    // has returned, so nothing the job uses is freed under it.
    void Start();
    void Join();
    // The whole job on the calling thread; ends with exactly one call of
    // OnFinished, whatever happens.
    void Execute();

private:
    std::thread thread_;
};

// The substitutions list turned into the dialect table: "{name}=value" for
// each line name=value, or "{name}=name" when the Kansai rendering is off.
std::vector<std::string> MakeDialectTable(const std::vector<std::string>& substitutions,
                                          bool kansai);

}  // namespace glossarion
