// glossarion-cli check against glossarion-server.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/text.h"
#include "support/server_process.h"
#include "support/scripted_server.h"

namespace glossarion {
namespace {

// Runs the command and gives its standard output as lines.
std::vector<std::string> OutputOf(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error, and appends only the bytes
    // actually read.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    // pclose returns the command's wait status, so 0 means it ran and exited with code 0.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return SplitLines(output);
}

TEST(CheckCommandTest, ReportsTheTranslationAndTheProgramAsTheUpdateButtonDoes) {
    test::ServerProcess process;
    process.AddGame("631510", 200, "a1", "b2");
    test::TempFolder data;
    // Each case sets the server's program build and the installed-date line of the ini file, then
    // expects both report lines in this order.
    struct Case {
        const char* name;
        std::string server;
        uint32_t build;
        std::string installedLine;
        std::vector<std::string> lines;
    } cases[] = {
        {"both newer", process.Url(), 32, "PackageDate_631510=100",
         {"Доступна новая версия перевода.", "Доступна новая версия программы, сборка 32."}},
        {"both current", process.Url(), 31, "packagedate_631510=200",
         {"У вас установлена последняя версия перевода.", "У вас последняя версия программы."}},
        {"nothing installed", process.Url(), 31, "",
         {"Доступна новая версия перевода.", "У вас последняя версия программы."}},
        {"server out of reach", test::UnusedLoopbackUrl(), 32, "",
         {"У вас установлена последняя версия перевода.", "У вас последняя версия программы."}},
    };
    // The server has game 631510 at package date 200. An installed date of 100, or no line at all,
    // reports a newer translation. A build of 32 reports a newer program, and 31 reports the
    // current one. When the server cannot be reached, both lines say current.
    for (const Case& c : cases) {
        process.SetBuild(c.build);
        // The key is lower case in one case, so it must be matched without regard to letter case.
        // Lines end in CRLF.
        test::WriteBytes(data.Path() / "Glossarion.ini", "Kansai=1\r\n" + c.installedLine + "\r\n");
        EXPECT_EQ(OutputOf(std::string(GLOSSARION_CLI) + " check --game 631510 --server " +
                           c.server + " --data '" + data.Path().string() + "'"),
                  c.lines)
            << c.name;
    }
}

}  // namespace
}  // namespace glossarion
