/*
 * Checks ServerLogin and SplitLoginAnswer against a scripted server. ServerLogin posts user,
 * password and game as a form with every reserved character percent-encoded. It returns only the
 * first line of a 200 answer's body. A non-200 status or a server that cannot be reached gives an
 * empty string. SplitLoginAnswer cuts at the first '=', and the cases pin what it does when there
 * is no '='.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "packages/server_queries.h"
#include "support/scripted_server.h"

namespace glossarion {
namespace {

using namespace std::chrono_literals;

// Keeps a connection and its message table together, because the table is built for the same
// address.
struct Target {
    ServerConnection server;
    std::shared_ptr<const TMessage> messages;
};

Target At(const std::string& url) {
    ServerConnection server;
    server.baseUrl = url;
    server.timeouts = {2000ms, 1500ms};
    return {server, WithServer(*BuildMessageTable(), url)};
}

TEST(ServerLoginTest, PostsTheFormWithEveryValueEncoded) {
    test::ScriptedServer server({{test::OkAnswer("a1=b2\r\nsecond line")}});
    Target target = At(server.Url());
    // The user name is passed in Windows-1251, so each letter encodes as one percent-escaped byte.
    // The '&', '+', '%' and '=' in the password must be escaped, or the form would split in the
    // wrong places.
    const std::string answer = ServerLogin(target.server, Utf8ToCp1251("Гость & co"),
                                           "p&ss+w%rd=1", "638970", *target.messages);
    // Only the first line of the body comes back.
    EXPECT_EQ(answer, "a1=b2");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    EXPECT_TRUE(sent.starts_with("POST /glossarion/glo_login.php HTTP/1.1\r\n")) << sent;
    // The form travels in the body, ordered user, password, game. Spaces are encoded as %20, not
    // '+'.
    EXPECT_NE(sent.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    // "Гость" in Windows-1251 is C3 EE F1 F2 FC.
    EXPECT_TRUE(sent.ends_with(
        "\r\n\r\nuser=%C3%EE%F1%F2%FC%20%26%20co&password=p%26ss%2Bw%25rd%3D1&game=638970"))
        << sent;
}

TEST(ServerLoginTest, ReturnsTheFirstLineOrNothing) {
    struct Case {
        const char* name;
        std::string raw;
        std::string answer;
    } cases[] = {
        {"refused", test::OkAnswer("-1"), "-1"},
        {"empty body", test::OkAnswer(""), ""},
        {"blank first line", test::OkAnswer("\r\na=b"), ""},
        {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 3\r\n\r\na=b", ""},
    };
    for (const Case& c : cases) {
        test::ScriptedServer server({{c.raw}});
        Target target = At(server.Url());
        EXPECT_EQ(ServerLogin(target.server, "u", "p", "1", *target.messages), c.answer) << c.name;
    }
    // A closed loopback port gives the same empty answer as a refusal.
    Target nowhere = At(test::UnusedLoopbackUrl());
    EXPECT_EQ(ServerLogin(nowhere.server, "u", "p", "1", *nowhere.messages), "");
}

TEST(ServerLoginTest, SplitsTheAnswerAtItsFirstEqualsSign) {
    struct Case {
        std::string answer;
        std::string part1;
        std::string part2;
    } cases[] = {
        {"a1=b2", "a1", "b2"},
        {"a=b=c", "a", "b=c"},
        {"=b", "", "b"},
        {"a=", "a", ""},
        // Without "=", the first character is lost from part 2.
        {"abc", "", "bc"},
        {"x", "", ""},
    };
    // For "a=b=c" only index 1 is a cut point, so the later '=' stays in part2.
    for (const Case& c : cases) {
        LoginParts parts = SplitLoginAnswer(c.answer);
        EXPECT_EQ(parts.part1, c.part1) << c.answer;
        EXPECT_EQ(parts.part2, c.part2) << c.answer;
    }
}

}  // namespace
}  // namespace glossarion
