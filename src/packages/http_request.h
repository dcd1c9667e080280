#pragma once
// One HTTP request to the translation server and its answer, through libcurl.
// Every request is its own object with its own connection: nothing (cookies,
// connections) survives from one request to the next. Plain HTTP only.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glossarion {

struct HttpTimeouts {
    // Longest wait for the connection to the server.
    std::chrono::milliseconds connect{15000};
    // Longest wait for the next byte of the answer, counted from the start of
    // the request: a server that stops sending ends the request instead of
    // holding it forever.
    std::chrono::milliseconds stall{30000};
};

// The value of the Range header for a byte range: "bytes=start-end" when end
// is not below start, "bytes=start-" (to the end of the resource) when it is;
// none when both are 0, which asks for the whole resource.
std::optional<std::string> RangeHeaderValue(int64_t start, int64_t end);

class HttpRequest {
public:
    // The most a body kept in memory (no receiver set) may hold.
    static constexpr size_t kMaxKeptBody = size_t{1} << 20;

    // Called with the number of bytes just read from the connection: the
    // status line, the header lines, the blank line after them and the body
    // all count, as they cross the wire.
    using ProgressHook = std::function<void(int64_t bytesRead)>;
    // Called with the answer's body as it arrives, together with the
    // answer's status code (known before the first body byte).
    using BodyReceiver = std::function<void(int status, std::string_view bytes)>;

    HttpRequest(std::string method, std::string address);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void SetBody(std::string body, std::string contentType);
    void SetRange(int64_t start, int64_t end);
    void SetTimeouts(const HttpTimeouts& timeouts) { timeouts_ = timeouts; }
    void SetProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }
    // Without a receiver the body is kept and read with Body().
    void SetBodyReceiver(BodyReceiver receiver) { bodyReceiver_ = std::move(receiver); }

    // Sends the request and reads the answer. True when a whole answer came;
    // false when there was none or it was cut short (no connection, a
    // time-out, a connection lost mid-answer), and then Status, HeaderLines
    // and Body hold what did arrive and Error says what happened. An
    // exception thrown by a hook or the receiver ends the transfer and
    // leaves Send.
    bool Send();

    // 0 until a status line has arrived.
    int Status() const { return status_; }
    bool StatusIsSuccess() const { return status_ >= 100 && status_ <= 299; }
    // The answer's status line and header lines in order, without line ends.
    const std::vector<std::string>& HeaderLines() const { return headerLines_; }
    // Bytes of the answer's header block as read: status line, header lines
    // and the blank line, each with its line end.
    int64_t HeaderBytes() const { return headerBytes_; }
    const std::string& Body() const { return body_; }
    const std::string& Error() const { return error_; }

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    void NoteBytes(size_t count);

    std::string method_;
    std::string address_;
    std::string requestBody_;
    std::string contentType_;
    std::optional<std::string> range_;
    HttpTimeouts timeouts_;
    ProgressHook progressHook_;
    BodyReceiver bodyReceiver_;

    int status_ = 0;
    std::vector<std::string> headerLines_;
    int64_t headerBytes_ = 0;
    std::string body_;
    bool bodyTooLong_ = false;
    std::string error_;
    std::chrono::steady_clock::time_point lastByte_;
    std::exception_ptr hookError_;
};

}  // namespace glossarion
