// glossarion-cli check: what the update button reports for a game, from the
// date query and the program build query. The program is not replaced from
// here; a newer build is only named.
#include <iostream>
#include <limits>

#include "commands.h"
#include "common/cp1251.h"
#include "common/message_table.h"
#include "common/settings.h"
#include "options.h"
#include "packages/server_numbers.h"
#include "packages/server_queries.h"

namespace glossarion::cli {

int RunCheck(const Arguments& args) {
    Options options(args, {"--game", "--server", "--data"});
    const std::string appId = options.Required("--game");
    ServerConnection server;
    server.baseUrl = options.Value("--server", kDefaultServerUrl);
    const std::filesystem::path data = options.Value("--data", ProgramFolder().string());
    const auto messages = BuildMessageTable();

    // The installed package's date as the install job recorded it; a value
    // that is not a number counts as none.
    const Settings settings =
        Settings::Load(data / Cp1251ToUtf8(MessageBytes(*messages, kMsgSettingsFile)));
    const uint32_t installed = static_cast<uint32_t>(
        ParseServerNumber(settings.Value(MessageBytes(*messages, kMsgDatePrefix) + appId),
                          std::numeric_limits<uint32_t>::max())
            .value_or(0));

    std::vector<std::string> lines;
    const uint32_t packageDate = GetServerDate(server, appId, lines);
    lines.push_back(MessageBytes(*messages, packageDate > installed ? kMsgNewerTranslation
                                                                    : kMsgTranslationCurrent));
    const uint32_t build = GetServerDate(server, "0", lines);
    if (build > GLOSSARION_PROGRAM_BUILD) {
        lines.push_back(Utf8ToCp1251("Доступна новая версия программы, сборка ") +
                        std::to_string(build) + ".");
    } else {
        lines.push_back(MessageBytes(*messages, kMsgProgramCurrent));
    }
    for (const std::string& line : lines) std::cout << Cp1251ToUtf8(line) << "\n";
    return 0;
}

}  // namespace glossarion::cli
