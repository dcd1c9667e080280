#pragma once
// A stand-in HTTP server on loopback that gives canned raw answers, for the
// answers the reference server never gives: bodies that are not numbers,
// answers without a length, answers cut short, silence. Connection i gets
// answer i (the last one again for any further connection); every request
// is recorded as it was read.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glossarion::test {

struct ScriptedAnswer {
    std::string bytes;
    // Keep the connection open without another byte once bytes are sent,
    // instead of closing it.
    bool holdOpen = false;
};

class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<ScriptedAnswer> answers);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string Url() const;
    // Each request's head and body as received.
    std::vector<std::string> Requests() const;

private:
    void Serve();
    std::string ReadRequest(int connection) const;

    std::vector<ScriptedAnswer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
    std::thread thread_;
};

// An address on which nothing listens.
std::string UnusedLoopbackUrl();

// "HTTP/1.1 200 OK" with a Content-Length and the body.
std::string OkAnswer(const std::string& body);

}  // namespace glossarion::test
