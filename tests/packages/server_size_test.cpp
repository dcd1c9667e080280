/*
 * Checks GetRemoteSize against a scripted server. It sends HEAD for the file and returns
 * Content-Length plus the byte length of the whole header block, counting the status line and the
 * blank line that ends it. A missing, non-numeric or negative length, a 404 answer, or a server
 * that cannot be reached each give -1.
 */
#include <gtest/gtest.h>

#include "packages/server_queries.h"
#include "support/scripted_server.h"

namespace glossarion {
namespace {

using namespace std::chrono_literals;

int64_t SizeFrom(const std::string& url) {
    ServerConnection server;
    server.timeouts = {2000ms, 1500ms};
    // The connection's base URL is left unset; the full file URL is passed, and the message table
    // is built for the same address.
    auto messages = WithServer(*BuildMessageTable(), url);
    return GetRemoteSize(server, url + "/glossarion/packages/1_a.LRS", *messages);
}

TEST(RemoteSizeTest, IsTheLengthPlusTheHeaderBlockOfAHeadAnswer) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Length: 1234\r\nConnection: close\r\n\r\n";
    test::ScriptedServer server({{head}});
    // The header block here is 82 bytes, so 1234 + 82 = 1316.
    EXPECT_EQ(SizeFrom(server.Url()), 1234 + static_cast<int64_t>(head.size()));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].starts_with("HEAD /glossarion/packages/1_a.LRS HTTP/1.1\r\n"));
}

TEST(RemoteSizeTest, HeaderNamesMatchWithoutRegardToLetterCase) {
    const std::string head = "HTTP/1.1 200 OK\r\ncontent-length: 7\r\n\r\n";
    test::ScriptedServer server({{head}});
    // A lower-case field name still counts: 7 plus a 38-byte header block gives 45.
    EXPECT_EQ(SizeFrom(server.Url()), 7 + static_cast<int64_t>(head.size()));
}

TEST(RemoteSizeTest, IsMinusOneWithoutAUsableLength) {
    struct Case {
        const char* name;
        std::string head;
    } cases[] = {
        {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
        {"not a number", "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n"},
        {"negative", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n"},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        test::ScriptedServer server({{c.head}});
        EXPECT_EQ(SizeFrom(server.Url()), -1) << c.name;
    }
    // A closed loopback port also gives -1.
    EXPECT_EQ(SizeFrom(test::UnusedLoopbackUrl()), -1);
}

}  // namespace
}  // namespace glossarion
