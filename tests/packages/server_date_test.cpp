/*
 * Checks GetServerDate against a scripted server. The answer body must be a decimal number that
 * fits in 32 bits, and leading spaces are allowed. Any other body returns 0 and logs exactly one
 * message, while a server that cannot be reached returns 0 and logs nothing. Each case also checks
 * the exact request line that was sent.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "packages/server_queries.h"
#include "support/scripted_server.h"

namespace glossarion {
namespace {

using namespace std::chrono_literals;

// Timeouts in milliseconds keep the failing cases short.
ServerConnection Connection(const std::string& url) {
    ServerConnection server;
    server.baseUrl = url;
    server.timeouts = {2000ms, 1500ms};
    return server;
}

TEST(ServerDateTest, ReadsTheBodyAsAPlainNumber) {
    // The expected log line is compared in Windows-1251, the encoding the function logs in.
    const std::string error = Utf8ToCp1251("Ошибка получения данных от сервера.");
    struct Case {
        std::string body;
        uint32_t date;
        bool logged;
    } cases[] = {
        {"20240115", 20240115, false},
        {"  42", 42, false},
        {"0", 0, false},
        {"4294967295", 4294967295u, false},
        {"4294967296", 0, true},
        {"42\r\n", 0, true},
        {"42 ", 0, true},
        {"date=42", 0, true},
        {"<b>42</b>", 0, true},
        {"-1", 0, true},
        {"", 0, true},
    };
    // A fresh server for each case, so Requests() holds only that case's single query.
    for (const Case& c : cases) {
        test::ScriptedServer server({{test::OkAnswer(c.body)}});
        std::vector<std::string> log;
        EXPECT_EQ(GetServerDate(Connection(server.Url()), "638970", log), c.date) << c.body;
        EXPECT_EQ(log, c.logged ? std::vector<std::string>{error} : std::vector<std::string>{})
            << c.body;
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_TRUE(server.Requests()[0].starts_with(
            "GET /glossarion/glo_getdate.php?game=638970 HTTP/1.1\r\n"));
    }
}

TEST(ServerDateTest, AServerOutOfReachGivesZeroSilently) {
    std::vector<std::string> log;
    EXPECT_EQ(GetServerDate(Connection(test::UnusedLoopbackUrl()), "0", log), 0u);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace glossarion
