// glossarion-server, the reference translation server, seen from the client.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "packages/server_queries.h"
#include "support/server_process.h"

namespace glossarion {
namespace {

using namespace std::chrono_literals;

// Starts a real server process for each test. It has two accounts, two games, program build 32 and
// one 100-byte package file, and both the connection and the message table point at it.
class ServerProgramTest : public ::testing::Test {
protected:
    // messages_ can use process_ in the initializer list because process_ is declared before it
    // and is already constructed.
    ServerProgramTest() : messages_(WithServer(*BuildMessageTable(), process_.Url())) {
        server_.baseUrl = process_.Url();
        server_.timeouts = {2000ms, 1000ms};
        process_.AddAccount(test::kGuestUser, test::kGuestPassword, "631510");
        // The account with game "*" is granted every game the server lists, as the login cases
        // show.
        process_.AddAccount("Тестер", "p&ss+w%rd=1", "*");
        process_.AddGame("631510", 20240101, "a1", "b2");
        process_.AddGame("638970", 20231231, "c3", "d4");
        process_.SetBuild(32);
        // Byte i of the file is 'A' + i % 26, so the expected bytes of any range are easy to work
        // out; byte 26 is 'A' again.
        for (int i = 0; i < 100; ++i) file_ += static_cast<char>('A' + i % 26);
        process_.AddPackageFile("631510_a1.LRS", file_);
    }

    std::string PackageAddress(const std::string& name) const {
        // A download address is the table's prefix with the file name appended.
        return MessageBytes(*messages_, kMsgDownloadAddressPrefix) + name;
    }

    test::ServerProcess process_;
    std::shared_ptr<const TMessage> messages_;
    ServerConnection server_;
    std::string file_;
};

TEST_F(ServerProgramTest, DateQueryGivesPackageDatesAndTheProgramBuild) {
    std::vector<std::string> log;
    EXPECT_EQ(GetServerDate(server_, "631510", log), 20240101u);
    // Game "0" returns the program build instead of a package date. An unknown game gives 0, and
    // none of these calls logs anything.
    EXPECT_EQ(GetServerDate(server_, "0", log), 32u);
    EXPECT_EQ(GetServerDate(server_, "123", log), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(ServerProgramTest, LoginGrantsAnAccountOnlyItsGames) {
    // Only a matching user, password and granted game return the game's two parts joined by '='.
    // Every other combination returns "-1".
    struct Case {
        std::string user;
        std::string password;
        std::string game;
        std::string answer;
    } cases[] = {
        {test::kGuestUser, test::kGuestPassword, "631510", "a1=b2"},
        {test::kGuestUser, test::kGuestPassword, "638970", "-1"},
        {test::kGuestUser, "kofe-bez-sahara-da", "631510", "-1"},
        {"Nobody", test::kGuestPassword, "631510", "-1"},
        {"Тестер", "p&ss+w%rd=1", "638970", "c3=d4"},
        {"Тестер", "p&ss+w%rd=1", "631510", "a1=b2"},
        {"Тестер", "p&ss+w%rd=1", "111", "-1"},
        {"Тестер", "p&ss+w%rd=", "638970", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerLogin(server_, Utf8ToCp1251(c.user), c.password, c.game, *messages_),
                  c.answer)
            << c.user << " " << c.password << " " << c.game;
    }
}

TEST_F(ServerProgramTest, RangesPastTheEndAreCutAndThoseFromTheEndOnRefused) {
    struct Case {
        int64_t start;
        int64_t end;
        int status;
        std::string contentRange;
        size_t first;
        size_t count;
    } cases[] = {
        {0, 0, 200, "", 0, 100},
        {0, 1000000, 206, "Content-Range: bytes 0-99/100", 0, 100},
        {10, 19, 206, "Content-Range: bytes 10-19/100", 10, 10},
        {99, 99, 206, "Content-Range: bytes 99-99/100", 99, 1},
        {90, 0, 206, "Content-Range: bytes 90-99/100", 90, 10},
        {100, 1000100, 416, "Content-Range: bytes */100", 0, 0},
        {150, 0, 416, "Content-Range: bytes */100", 0, 0},
    };
    for (const Case& c : cases) {
        HttpRequest request("GET", PackageAddress("631510_a1.LRS"));
        request.SetTimeouts(server_.timeouts);
        request.SetRange(c.start, c.end);
        ASSERT_TRUE(request.Send()) << request.Error();
        EXPECT_EQ(request.Status(), c.status) << c.start << "-" << c.end;
        const auto& lines = request.HeaderLines();
        // Content-Range must appear as one exact header line. The first case expects none, so only
        // a non-empty expectation is checked.
        const bool hasRange = std::find(lines.begin(), lines.end(), c.contentRange) != lines.end();
        EXPECT_TRUE(c.contentRange.empty() || hasRange) << c.start << "-" << c.end;
        EXPECT_EQ(request.Body(), file_.substr(c.first, c.count)) << c.start << "-" << c.end;
    }
}

TEST_F(ServerProgramTest, ASizeQueryCoversExactlyTheBytesOfTheWholeDownload) {
    HttpRequest head("HEAD", PackageAddress("631510_a1.LRS"));
    HttpRequest get("GET", PackageAddress("631510_a1.LRS"));
    int64_t read = 0;
    get.SetProgressHook([&](int64_t bytes) { read += bytes; });
    ASSERT_TRUE(head.Send());
    ASSERT_TRUE(get.Send());
    // HEAD must return the same header block as GET, so that its size can stand in for the
    // download's size.
    EXPECT_EQ(head.HeaderLines(), get.HeaderLines());
    EXPECT_EQ(GetRemoteSize(server_, PackageAddress("631510_a1.LRS"), *messages_), read);
    // The progress hook counts header bytes too, so read is the header block plus the 100 body
    // bytes, and GetRemoteSize must equal it.
    EXPECT_EQ(read, get.HeaderBytes() + 100);
}

TEST_F(ServerProgramTest, ServesOnlyPlainNamesOfItsFolders) {
    // A dot file placed in the packages folder must not be served.
    test::WriteBytes(process_.Root() / "packages" / ".hidden", "secret");
    // An encoded slash, a hidden name and a package that does not exist each answer 404.
    for (const std::string name : {"..%2Faccounts.txt", ".hidden", "631510_zz.LRS"}) {
        HttpRequest request("GET", PackageAddress(name));
        ASSERT_TRUE(request.Send()) << name;
        EXPECT_EQ(request.Status(), 404) << name;
    }
}

TEST_F(ServerProgramTest, ServesTheProgramUpdateForEachPlatform) {
    test::WriteBytes(process_.Root() / "update" / "Glossarion.LRS", "new program");
    test::WriteBytes(process_.Root() / "update" / "Glossarion-linux-x86_64.LRS", "linux build");
    // With no query the default file is served; a platform query picks the file whose name ends in
    // that platform.
    const std::pair<std::string, std::string> cases[] = {
        {"", "new program"}, {"?platform=linux-x86_64", "linux build"}};
    for (const auto& [query, body] : cases) {
        HttpRequest request("GET", MessageBytes(*messages_, kMsgUpdateAddress) + query);
        ASSERT_TRUE(request.Send());
        EXPECT_EQ(request.Status(), 200) << query;
        EXPECT_EQ(request.Body(), body);
    }
    // A platform with no file, and a platform value holding a path, both answer 404.
    for (const char* query : {"?platform=linux-aarch64", "?platform=../../accounts"}) {
        HttpRequest request("GET", MessageBytes(*messages_, kMsgUpdateAddress) + query);
        ASSERT_TRUE(request.Send());
        EXPECT_EQ(request.Status(), 404) << query;
    }
}

TEST_F(ServerProgramTest, AMalformedRootFileAnswersServerError) {
    // A date field that is not a number makes the games file unreadable, so even a known game
    // answers 500.
    test::WriteBytes(process_.Root() / "games.txt", "631510 yesterday a1 b2\n");
    HttpRequest request("GET", process_.Url() + kDateQueryPath + "631510");
    ASSERT_TRUE(request.Send());
    EXPECT_EQ(request.Status(), 500);
}

}  // namespace
}  // namespace glossarion
