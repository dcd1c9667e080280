/*
 * Drives HttpRequest against a scripted loopback server that answers with given text and records
 * each request it receives. Successful exchanges check the status, the header lines, the body, the
 * outgoing request text and the bytes reported to the progress hook. Failing ones cover a body
 * shorter than announced, a server that goes quiet, nothing listening and an exception thrown by
 * the body receiver. Each request sets short timeouts so failures end quickly.
 */
#include "packages/http_request.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/scripted_server.h"

namespace glossarion {
namespace {

using test::OkAnswer;
using test::ScriptedAnswer;
using test::ScriptedServer;
using namespace std::chrono_literals;

// The second duration is the stall time: the stall test lowers it to 100 ms to fail fast.
constexpr HttpTimeouts kShort{2000ms, 1500ms};

// Start 0 with end 0 sends no Range header. An equal start and end asks for one byte. An end below
// the start gives an open range: 2500,1000 becomes "bytes=2500-".
TEST(RangeHeaderTest, FollowsTheRangeRule) {
    struct Case {
        int64_t start;
        int64_t end;
        std::optional<std::string> header;
    } cases[] = {
        {0, 0, std::nullopt},
        {0, 1000000, "bytes=0-1000000"},
        {7, 7, "bytes=7-7"},
        // An end below the start asks for everything from the start on.
        {2500, 1000, "bytes=2500-"},
        {5, 0, "bytes=5-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeHeaderValue(c.start, c.end), c.header) << c.start << "-" << c.end;
    }
}

// The hook counts header and body bytes alike: here head.size() plus the 5 body bytes.
// HeaderLines() drops the line endings and the blank line, while HeaderBytes() includes them.
TEST(HttpRequestTest, ReadsTheAnswerAndCountsEveryByteThatCrossedTheWire) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Note: a b\r\n\r\n";
    ScriptedServer server({{head + "hello"}});
    HttpRequest request("GET", server.Url() + "/file");
    request.SetTimeouts(kShort);
    int64_t counted = 0;
    request.SetProgressHook([&](int64_t bytes) { counted += bytes; });

    ASSERT_TRUE(request.Send()) << request.Error();
    EXPECT_EQ(request.Status(), 200);
    EXPECT_EQ(request.HeaderLines(),
              (std::vector<std::string>{"HTTP/1.1 200 OK", "Content-Length: 5", "X-Note: a b"}));
    EXPECT_EQ(request.HeaderBytes(), static_cast<int64_t>(head.size()));
    EXPECT_EQ(request.Body(), "hello");
    EXPECT_EQ(counted, static_cast<int64_t>(head.size() + 5));
}

TEST(HttpRequestTest, SendsMethodBodyContentTypeAndRange) {
    ScriptedServer server({{OkAnswer("")}});
    HttpRequest request("POST", server.Url() + "/glossarion/glo_login.php");
    request.SetTimeouts(kShort);
    request.SetBody("user=a&game=1", "application/x-www-form-urlencoded");
    // The same open-ended range as in the table above, now written as a header line.
    request.SetRange(2500, 1000);
    ASSERT_TRUE(request.Send()) << request.Error();

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    EXPECT_TRUE(sent.starts_with("POST /glossarion/glo_login.php HTTP/1.1\r\n")) << sent;
    EXPECT_NE(sent.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(sent.find("\r\nRange: bytes=2500-\r\n"), std::string::npos);
    // The body follows the blank line with nothing appended after it.
    EXPECT_TRUE(sent.ends_with("\r\n\r\nuser=a&game=1")) << sent;
}

// Only 3 of the announced 10 bytes arrive. Send() fails, yet the receiver has already been given
// those bytes together with the 206 status, and Status() keeps that status.
TEST(HttpRequestTest, AnAnswerCutShortFailsButKeepsWhatArrived) {
    ScriptedServer server({{"HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\n\r\nabc"}});
    HttpRequest request("GET", server.Url() + "/file");
    request.SetTimeouts(kShort);
    std::string received;
    int statusSeen = 0;
    request.SetBodyReceiver([&](int status, std::string_view bytes) {
        statusSeen = status;
        received += bytes;
    });

    EXPECT_FALSE(request.Send());
    EXPECT_EQ(request.Status(), 206);
    EXPECT_EQ(statusSeen, 206);
    EXPECT_EQ(received, "abc");
    EXPECT_FALSE(request.Error().empty());
}

// Silence before any status line leaves Status() at 0 and an empty body. Silence mid-body keeps
// the status and the bytes already read. In both cases the error text contains "no data".
TEST(HttpRequestTest, AServerThatStopsSendingEndsTheRequestAfterTheStallTime) {
    struct Case {
        const char* name;
        std::string sent;
        int status;
        std::string body;
    } cases[] = {
        {"silent from the start", "", 0, ""},
        {"silent mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 200, "abc"},
    };
    for (const Case& c : cases) {
        ScriptedServer server({ScriptedAnswer{c.sent, true}});
        HttpRequest request("GET", server.Url() + "/file");
        request.SetTimeouts({2000ms, 100ms});
        EXPECT_FALSE(request.Send()) << c.name;
        EXPECT_EQ(request.Status(), c.status) << c.name;
        EXPECT_EQ(request.Body(), c.body) << c.name;
        EXPECT_NE(request.Error().find("no data"), std::string::npos) << request.Error();
    }
}

// Status 0 means no status line was ever read.
TEST(HttpRequestTest, NothingListeningFailsWithoutAStatus) {
    HttpRequest request("GET", test::UnusedLoopbackUrl() + "/file");
    request.SetTimeouts(kShort);
    EXPECT_FALSE(request.Send());
    EXPECT_EQ(request.Status(), 0);
}

// An exception thrown by the receiver propagates out of Send() instead of becoming a false return.
TEST(HttpRequestTest, AnErrorInTheReceiverEndsTheTransferAndLeavesSend) {
    ScriptedServer server({{OkAnswer("body")}});
    HttpRequest request("GET", server.Url() + "/file");
    request.SetTimeouts(kShort);
    request.SetBodyReceiver([](int, std::string_view) { throw std::runtime_error("disk full"); });
    EXPECT_THROW(request.Send(), std::runtime_error);
}

}  // namespace
}  // namespace glossarion
