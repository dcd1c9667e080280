// The package download against glossarion-server on loopback, with short
// time-outs and pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "common/cp1251.h"
#include "packages/server_queries.h"
#include "support/scripted_server.h"
#include "support/server_process.h"

namespace glossarion {
namespace {

using namespace std::chrono_literals;

// Remembers, for each maximum the bar was given, the highest position it
// reached and the bytes it was moved by.
class RecordingBar : public TKesTntProgressBar {
public:
    // One stretch per SetMax call: max is the value given, advanced sums every Advance since then,
    // and peak is the highest Position() seen after any of those Advances.
    struct Stretch {
        int64_t max = 0;
        int64_t peak = 0;
        int64_t advanced = 0;
    };
    // The base class is called first so the bar's own state matches what is recorded. Each call
    // opens a new stretch, so a download that sets a fresh maximum for part 2 leaves two entries.
    void SetMax(int64_t max) override {
        TKesTntProgressBar::SetMax(max);
        stretches.push_back({max});
    }
    // ASSERT_FALSE returns from this void method when it fails, so back() is never reached on an
    // empty vector. Position() is read after the base Advance, so the peak includes this amount.
    void Advance(int64_t amount) override {
        TKesTntProgressBar::Advance(amount);
        ASSERT_FALSE(stretches.empty()) << "moved before a maximum was set";
        stretches.back().advanced += amount;
        stretches.back().peak = std::max(stretches.back().peak, Position());
    }
    std::vector<Stretch> stretches;
};

// The fields follow the word order of one server access-log line. A HEAD or POST line has no range
// word, so range stays empty, which is what the expected table compares against "".
struct AccessLine {
    std::string method, target, status;
    int64_t bytes = 0;
    std::string range;
};

// Fields are split at whitespace by operator>>, so a word containing a space would shift every
// later field. A missing number leaves bytes at 0.
AccessLine ParseAccessLine(const std::string& line) {
    std::istringstream words(line);
    AccessLine parsed;
    words >> parsed.method >> parsed.target >> parsed.status >> parsed.bytes >> parsed.range;
    return parsed;
}

// A linear congruential step from the seed gives repeatable bytes, keeping bits 16 to 23 of each
// new state. The two parts use different seeds and sizes (3000 and 2000), so a swapped or mixed-up
// file fails the comparison.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Log lines are held in CP1251, so UTF-8 literals are converted before they are compared with
// log_.
std::string Cp(const std::string& utf8) { return Utf8ToCp1251(utf8); }

class DownloadTest : public ::testing::Test {
protected:
    // The server is told that game 631510 consists of files named after "a1" and part2. The stored
    // files exist only as a1 and b2, so passing another part2, such as "zz", names a file the
    // server cannot supply.
    void Start(const std::vector<std::string>& faults = {}, const std::string& part2 = "b2") {
        process_ = std::make_unique<test::ServerProcess>(faults);
        process_->AddAccount(test::kGuestUser, test::kGuestPassword, "631510");
        process_->AddGame("631510", 20240101, "a1", part2);
        process_->AddPackageFile("631510_a1.LRS", part1_);
        process_->AddPackageFile("631510_b2.LRS", part2_);
        Target(process_->Url());
    }
    // A 1 ms first pause keeps the two retries from slowing the tests. The message table is
    // rebuilt from the URL, so Address() and the expected log lines follow the current server. A
    // test that switches servers calls this again.
    void Target(const std::string& url) {
        server_.baseUrl = url;
        server_.timeouts = {2000ms, 1500ms};
        server_.retries = 2;
        server_.firstPause = 1ms;
        messages_ = WithServer(*BuildMessageTable(), url);
    }
    bool Download(const std::string& password = test::kGuestPassword) {
        return DownloadPackage(server_, test::kGuestUser, password, "631510", *messages_, Packages(),
                               bar_, log_);
    }
    std::filesystem::path Packages() const { return folder_.Path() / "Installers"; }
    // The address as the error lines show it: the download-address prefix message followed by the
    // server-side file name, e.g. "631510_a1.LRS".
    std::string Address(const std::string& part) const {
        return MessageBytes(*messages_, kMsgDownloadAddressPrefix) + "631510_" + part + ".LRS";
    }
    // Sorted so the comparison does not depend on directory iteration order.
    std::vector<std::string> FilesInPackages() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Packages())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The local names are 631510_1.LRS and 631510_2.LRS, not the server's a1/b2 names. A failing
    // download must leave these two files and their contents untouched.
    void PutOldPackage() {
        test::WriteBytes(Packages() / "631510_1.LRS", "old part 1");
        test::WriteBytes(Packages() / "631510_2.LRS", "old part 2");
    }
    void ExpectOldPackage() const {
        EXPECT_EQ(test::ReadBytes(Packages() / "631510_1.LRS"), "old part 1");
        EXPECT_EQ(test::ReadBytes(Packages() / "631510_2.LRS"), "old part 2");
        EXPECT_EQ(FilesInPackages(), (std::vector<std::string>{"631510_1.LRS", "631510_2.LRS"}));
    }
    // Only GET lines are kept, in log order, so the HEAD size query does not appear among the
    // ranges.
    std::vector<std::string> RangesOf(const std::string& part) const {
        std::vector<std::string> ranges;
        for (const std::string& line : process_->AccessLog()) {
            AccessLine access = ParseAccessLine(line);
            if (access.method == "GET" && access.target.ends_with(part + ".LRS")) {
                ranges.push_back(access.range);
            }
        }
        return ranges;
    }

    test::TempFolder folder_;
    std::unique_ptr<test::ServerProcess> process_;
    ServerConnection server_;
    std::shared_ptr<const TMessage> messages_;
    RecordingBar bar_;
    std::vector<std::string> log_;
    // Tests 129 and 169 rely on these sizes: part 1's 3000 bytes decide where the second range
    // starts.
    const std::string part1_ = Pattern(3000, 1);
    const std::string part2_ = Pattern(2000, 7);
};

// Part 1 is fetched in ranges: 0-1000000 returns all 3000 bytes as 206, and the next range starts
// at 3000, past the end, so the server answers 416. Part 2 is fetched with one plain GET. On
// success nothing is logged.
TEST_F(DownloadTest, FetchesPartOneByRangesAndPartTwoWhole) {
    Start();
    ASSERT_TRUE(Download()) << (log_.empty() ? "" : Cp1251ToUtf8(log_.back()));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(test::ReadBytes(Packages() / "631510_1.LRS"), part1_);
    EXPECT_EQ(test::ReadBytes(Packages() / "631510_2.LRS"), part2_);
    EXPECT_EQ(FilesInPackages(), (std::vector<std::string>{"631510_1.LRS", "631510_2.LRS"}));

    std::vector<AccessLine> access;
    for (const std::string& line : process_->AccessLog(6)) access.push_back(ParseAccessLine(line));
    ASSERT_EQ(access.size(), 6u);
    const std::string a1 = "/glossarion/packages/631510_a1.LRS";
    const std::string b2 = "/glossarion/packages/631510_b2.LRS";
    const std::vector<std::vector<std::string>> expected = {
        {"POST", "/glossarion/glo_login.php", "200", ""},
        {"HEAD", a1, "200", ""},
        // The first range covers the whole file; the next starts at its end.
        {"GET", a1, "206", "range=bytes=0-1000000"},
        {"GET", a1, "416", "range=bytes=3000-1003000"},
        {"HEAD", b2, "200", ""},
        {"GET", b2, "200", ""},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{access[i].method, access[i].target, access[i].status,
                                            access[i].range}),
                  expected[i]);
    }

    // Each bar's maximum is the bytes of one whole answer as the server
    // counted them; part 2 arrives in one such answer and moves the bar by
    // exactly that much.
    ASSERT_EQ(bar_.stretches.size(), 2u);
    // The HEAD answer's logged bytes plus the 3000-byte body. For example, a logged HEAD of 150
    // bytes gives a maximum of 3150, and the bar reaches it exactly.
    EXPECT_EQ(bar_.stretches[0].max, access[1].bytes + 3000);
    EXPECT_EQ(bar_.stretches[0].peak, bar_.stretches[0].max);
    EXPECT_EQ(bar_.stretches[1].max, access[5].bytes);
    EXPECT_EQ(bar_.stretches[1].advanced, access[5].bytes);
    EXPECT_EQ(bar_.stretches[1].peak, bar_.stretches[1].max);
    // After a successful download the bar is left at position 0.
    EXPECT_EQ(bar_.Position(), 0);
}

TEST_F(DownloadTest, AnInterruptedPartOneResumesWhereItsFileEnds) {
    // The server drops the connection once, after 1000 bytes. The retry asks for bytes from 1000,
    // where the partial file ended, and each range end is its start plus 1000000.
    Start({"--fault", "drop", "--fault-after", "1000", "--fault-count", "1"});
    ASSERT_TRUE(Download()) << (log_.empty() ? "" : Cp1251ToUtf8(log_.back()));
    EXPECT_EQ(test::ReadBytes(Packages() / "631510_1.LRS"), part1_);
    EXPECT_EQ(test::ReadBytes(Packages() / "631510_2.LRS"), part2_);
    process_->AccessLog(7);
    EXPECT_EQ(RangesOf("a1"), (std::vector<std::string>{"range=bytes=0-1000000",
                                                        "range=bytes=1000-1001000",
                                                        "range=bytes=3000-1003000"}));
}

// name labels the test instance, faults go to Start, part names the file in the expected line, and
// reason is the UTF-8 text after the colon.
struct FailingServer {
    const char* name;
    std::vector<std::string> faults;
    const char* part;
    const char* reason;
};

// gtest prints a parameter with this function, so failure output names only the case.
void PrintTo(const FailingServer& server, std::ostream* out) { *out << server.name; }

class FailingServerTest : public DownloadTest, public ::testing::WithParamInterface<FailingServer> {};

// Whatever the fault, the download fails with exactly one line, the old pair keeps its bytes, and
// the bar ends at 0.
TEST_P(FailingServerTest, EndsWithALineAndLeavesThePackageAsItWas) {
    const FailingServer& c = GetParam();
    Start(c.faults);
    PutOldPackage();
    EXPECT_FALSE(Download());
    ExpectOldPackage();
    ASSERT_EQ(log_.size(), 1u);
    // log_ holds CP1251 bytes, so it is converted to UTF-8 before being compared with the literal.
    EXPECT_EQ(Cp1251ToUtf8(log_[0]), "Не удалось загрузить файл " + Address(c.part) + ": " +
                                         c.reason + ".");
    EXPECT_EQ(bar_.Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingServerTest,
    ::testing::Values(
        FailingServer{"DropBeforeTheBody", {"--fault", "drop"}, "a1", "передача прервалась"},
        FailingServer{"ServerError", {"--fault", "error"}, "a1", "сервер ответил кодом 500"},
        FailingServer{"Stall", {"--fault", "stall"}, "a1", "передача прервалась"},
        // Part 1 still arrives, range after range; part 2 never does.
        FailingServer{"ShorterThanAnnounced",
                      {"--fault", "drop", "--fault-after", "1500"},
                      "b2",
                      "передача прервалась"}),
    [](const ::testing::TestParamInfo<FailingServer>& info) { return info.param.name; });

TEST_F(DownloadTest, AMissingSizeEndsTheDownloadWithALine) {
    // The server names a part 2 file it does not have: part 1 arrives, but
    // the pair is never put in place.
    Start({}, "zz");
    // Part 1 downloads normally, but the failed size query for "zz" still leaves the old pair in
    // place, so the pair is replaced only as a whole.
    PutOldPackage();
    EXPECT_FALSE(Download());
    ExpectOldPackage();
    EXPECT_EQ(log_, (std::vector<std::string>{Cp("Сервер перевода не сообщил размер файла ") +
                                              Address("zz") + "."}));

    // An answer without a length: the bar is never given a maximum.
    test::ScriptedServer scripted(
        {{test::OkAnswer("a1=b2")}, {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"}});
    // Target rebuilds messages_ for the scripted URL. Clearing log_ and the stretches keeps only
    // this second attempt's results.
    Target(scripted.Url());
    log_.clear();
    bar_.stretches.clear();
    EXPECT_FALSE(Download());
    ExpectOldPackage();
    EXPECT_EQ(log_, (std::vector<std::string>{Cp("Сервер перевода не сообщил размер файла ") +
                                              Address("a1") + "."}));
    // With no Content-Length the size is unknown, so SetMax is never called and no stretch exists.
    EXPECT_TRUE(bar_.stretches.empty());
}

TEST_F(DownloadTest, ARefusedOrUnansweredLoginFetchesNothing) {
    Start();
    // A wrong password yields the single access-refused line. The packages folder is never
    // created.
    EXPECT_FALSE(Download("wrong"));
    EXPECT_EQ(log_, (std::vector<std::string>{MessageBytes(*messages_, kMsgAccessRefused)}));
    EXPECT_FALSE(std::filesystem::exists(Packages()));

    // No server listens there, so both no-answer lines are logged in order and again no folder
    // appears.
    Target(test::UnusedLoopbackUrl());
    log_.clear();
    EXPECT_FALSE(Download());
    EXPECT_EQ(log_, (std::vector<std::string>{MessageBytes(*messages_, kMsgNoAnswer1),
                                              MessageBytes(*messages_, kMsgNoAnswer2)}));
    EXPECT_FALSE(std::filesystem::exists(Packages()));
}

}  // namespace
}  // namespace glossarion

namespace glossarion {
namespace {

TEST_F(DownloadTest, AServerThatSendsMoreThanItAnnouncedIsCutOff) {
    // The size query announces 10 bytes; the download answer brings 4096.
    const std::string headOf10 = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n";
    const std::string longBody(4096, 'x');
    // Scripted answers in order: login with "a1=b2", the 10-byte size answer, then a 206 carrying
    // 4096 bytes. The download must stop on the surplus and leave the old pair untouched.
    test::ScriptedServer scripted({{test::OkAnswer("a1=b2")},
                                   {headOf10},
                                   {"HTTP/1.1 206 Partial Content\r\nContent-Length: 4096\r\n"
                                    "Connection: close\r\n\r\n" + longBody}});
    Target(scripted.Url());
    PutOldPackage();
    EXPECT_FALSE(Download());
    ExpectOldPackage();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(Cp("больше объявленных 10 байт")), std::string::npos)
        << Cp1251ToUtf8(log_[0]);
}

TEST_F(DownloadTest, AnAnswerKeptInMemoryIsCappedAndCountsAsNone) {
    // One byte over the in-memory limit.
    std::string endless(HttpRequest::kMaxKeptBody + 1, '7');
    test::ScriptedServer scripted({{test::OkAnswer(endless)}});
    Target(scripted.Url());
    std::vector<std::string> log;
    // The oversized answer counts as no answer, so the date is 0 and no line is logged.
    EXPECT_EQ(GetServerDate(server_, "631510", log), 0u);
    EXPECT_TRUE(log.empty());  // no answer, rather than an answer that is not a number
    // Login treats the same oversized answer as no answer and returns an empty string.
    EXPECT_EQ(ServerLogin(server_, "u", "p", "631510", *messages_), "");
}

}  // namespace
}  // namespace glossarion
