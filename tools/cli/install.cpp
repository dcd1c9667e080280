// glossarion-cli install|remove: the install job with console sinks. The
// message-box lines are printed as they come, the bars as terminal progress.
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "commands.h"
#include "common/cp1251.h"
#include "common/message_table.h"
#include "common/text.h"
#include "install/KestrelThread.h"
#include "options.h"

namespace glossarion::cli {

namespace {

// Defaults for --user and --password when they are not given.
constexpr const char* kGuestUser = "Guest";
constexpr const char* kGuestPassword = "Kofe-bez-sahara-da";

// std::endl flushes, so each line shows before the job moves on.
class ConsoleLog final : public JobLog {
public:
    // A line first clears the bar drawn on the terminal.
    void Add(const std::u16string& line) override {
        // "\r\033[K" returns to the start of the line and erases it, removing the bar drawn there.
        if (isatty(2)) std::fputs("\r\033[K", stderr);
        std::cout << Utf16ToUtf8(line) << std::endl;
    }
};

// One bar drawn on standard error when it is a terminal.
class ConsoleBar final : public TKesTntProgressBar {
public:
    // Whether standard error is a terminal is checked once, when the bar is built.
    explicit ConsoleBar(const char* label) : label_(label), terminal_(isatty(2) != 0) {}
    void SetMax(int64_t max) override {
        TKesTntProgressBar::SetMax(max);
        Draw();
    }
    void SetPosition(int64_t position) override {
        TKesTntProgressBar::SetPosition(position);
        Draw();
    }
    void Advance(int64_t amount) override {
        TKesTntProgressBar::Advance(amount);
        Draw();
    }

private:
    void Draw() const {
        // Nothing is drawn until Max is positive, which also keeps the division from dividing by
        // zero.
        if (!terminal_ || Max() <= 0) return;
        // For example position 30 of max 120 gives 30 * 100 / 120 = 25, drawn as "files  25%".
        std::fprintf(stderr, "\r\033[K%s %3lld%%", label_,
                     static_cast<long long>(Position() * 100 / Max()));
    }
    const char* label_;
    bool terminal_;
};

int RunJob(const Arguments& args, bool removal) {
    // The second list holds flags that take no value.
    Options options(args, {"--game", "--folder", "--store", "--user", "--password", "--server",
                           "--data"},
                    {"--kansai"});
    const std::string appId = options.Required("--game");
    const std::string folder = options.Value("--folder");
    // Exit code 2 marks usage errors, as for a bad --store below.
    if (folder.empty()) {
        std::cerr << "glossarion-cli: give the game folder with --folder DIR\n";
        return 2;
    }
    const std::string store = options.Value("--store", "steam");
    if (store != "steam" && store != "gog") {
        std::cerr << "glossarion-cli: --store is steam or gog\n";
        return 2;
    }
    const std::filesystem::path data = options.Value("--data", ProgramFolder().string());

    auto messages = BuildMessageTable();
    ServerConnection server;
    if (options.Has("--server")) {
        server.baseUrl = options.Value("--server");
        // The message table is rebuilt with the server address only when --server is given.
        messages = WithServer(*messages, server.baseUrl);
    }
    const std::filesystem::path settingsPath =
        data / Cp1251ToUtf8(MessageBytes(*messages, kMsgSettingsFile));
    Settings settings = Settings::Load(settingsPath);

    ConsoleLog log;
    ConsoleBar archives("files"), current("archive"), nested("nested");
    TKesThread job;
    bool finished = false;
    job.Log = &log;
    job.ArchivesBar = &archives;
    job.CurrentBar = &current;
    job.NestedBar = &nested;
    job.AppId = appId;
    job.GameFolder = folder;
    // 1 for gog, 0 for steam.
    job.Store = store == "gog" ? 1 : 0;
    job.Kansai = options.Has("--kansai");
    // Trimmed of surrounding spaces, then converted to Windows-1251.
    job.UserName = Utf8ToCp1251(TrimSpaces(options.Value("--user", kGuestUser)));
    job.Password = Utf8ToCp1251(TrimSpaces(options.Value("--password", kGuestPassword)));
    // strtoul gives 0 for a missing or non-numeric date, which counts as no installed package.
    job.LocalDate = static_cast<uint32_t>(
        std::strtoul(settings.Value(MessageBytes(*messages, kMsgDatePrefix) + appId).c_str(),
                     nullptr, 10));
    job.Messages = messages;
    job.Quiet = !removal;
    job.Removal = removal;
    // The job changes settings through this pointer; they are saved after Join.
    job.SettingsRef = &settings;
    job.ProgramFolder = data;
    job.Server = server;
    // Capturing finished by reference is valid because Join waits for the job before finished is
    // read.
    job.OnFinished = [&] { finished = true; };
    job.Start();
    job.Join();
    // Erases the last bar drawn before the process exits.
    if (isatty(2)) std::fputs("\r\033[K", stderr);
    // Settings are saved even when the job failed.
    settings.Save(settingsPath);
    // 0 only when the finish callback ran and the job reports success.
    return finished && job.Succeeded ? 0 : 1;
}

}  // namespace

int RunInstall(const Arguments& args) { return RunJob(args, false); }
int RunRemove(const Arguments& args) { return RunJob(args, true); }

}  // namespace glossarion::cli
