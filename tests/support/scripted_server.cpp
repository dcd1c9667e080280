/*
 * Runs a small HTTP server on a loopback port in a background thread. It takes one connection at a
 * time and sends the canned answers in order, repeating the last one once the list runs out. Each
 * request is read whole, headers plus any Content-Length body, and recorded under a mutex so the
 * test thread can call Requests(). The destructor sets stop_ and joins; Serve polls the listener
 * every 20 ms, so it sees stop_ soon after. Connections marked holdOpen stay open until
 * destruction.
 */
#include "support/scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace glossarion::test {

namespace {

// A loopback socket listening on a port of the system's choosing.
int ListenOnLoopback(int& port) {
    int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port makes bind pick a free port; getsockname then reads which port was chosen.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socketFd < 0 || bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socketFd, 16) != 0 ||
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return socketFd;
}

// Waits up to timeoutMs for fd to be readable.
bool Readable(int fd, int timeoutMs) {
    pollfd wanted{fd, POLLIN, 0};
    // Both an error and a timeout count as not readable.
    return poll(&wanted, 1, timeoutMs) > 0;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<ScriptedAnswer> answers) : answers_(std::move(answers)) {
    listener_ = ListenOnLoopback(port_);
    // The thread starts only after listener_ and port_ are set, because Serve uses them.
    thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    thread_.join();
    // The listener is closed only after the join, so Serve never polls a closed descriptor.
    close(listener_);
    for (int connection : held_) close(connection);
}

std::string ScriptedServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string ScriptedServer::ReadRequest(int connection) const {
    std::string request;
    size_t expected = std::string::npos;
    char buffer[4096];
    // expected stays npos until the header end arrives, then becomes the full request length. For
    // example, a header end at index 100 with Content-Length: 20 gives 124. Five quiet seconds or
    // a closed peer also end the read.
    while (request.size() < expected && Readable(connection, 5000)) {
        ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
        const size_t headEnd = request.find("\r\n\r\n");
        if (expected == std::string::npos && headEnd != std::string::npos) {
            size_t length = 0;
            // Only this exact capitalisation is matched, and only when it lies inside the header
            // block.
            const size_t field = request.find("Content-Length: ");
            if (field != std::string::npos && field < headEnd) {
                length = std::strtoul(request.c_str() + field + 16, nullptr, 10);
            }
            expected = headEnd + 4 + length;
        }
    }
    return request;
}

void ScriptedServer::Serve() {
    size_t served = 0;
    while (!stop_) {
        if (!Readable(listener_, 20)) continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        std::string request = ReadRequest(connection);
        // The n-th connection gets answer n; after the last answer, that one is repeated.
        const ScriptedAnswer& answer = answers_[std::min(served++, answers_.size() - 1)];
        {
            // The request is recorded before the reply is sent, so a client that has its reply
            // finds its request in Requests().
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        // send may write only part of the data, so it loops until everything is sent or the peer
        // fails. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
        for (size_t sent = 0; sent < answer.bytes.size();) {
            ssize_t wrote = send(connection, answer.bytes.data() + sent, answer.bytes.size() - sent,
                                 MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<size_t>(wrote);
        }
        if (answer.holdOpen) {
            // Held connections are closed by the destructor.
            held_.push_back(connection);
        } else {
            close(connection);
        }
    }
}

std::string UnusedLoopbackUrl() {
    int port = 0;
    // The port was free a moment ago and is now closed, so a connection to it is expected to be
    // refused.
    const int socketFd = ListenOnLoopback(port);
    close(socketFd);
    return "http://127.0.0.1:" + std::to_string(port);
}

std::string OkAnswer(const std::string& body) {
    // The length is taken from the body size, so the client knows where the body ends.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace glossarion::test
