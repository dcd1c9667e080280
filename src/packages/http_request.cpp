/*
 * Sends one HTTP request through libcurl and keeps its answer in HttpRequest's members. Send
 * builds an easy handle inside a multi handle and drives it with curl_multi_perform and
 * curl_multi_poll under its own stall timer. The static OnHeader and OnBody callbacks get the
 * request as their user pointer. They record the status, header lines and body, and report bytes
 * through NoteBytes, which also restarts the stall timer. A callback exception is stored and the
 * callback returns 0, which makes libcurl abort. Send rethrows that exception once the loop ends.
 */
#include "packages/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace glossarion {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// curl_global_init must not run concurrently with other libcurl calls, so call_once runs it at
// most once, even when several threads send their first request together.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The handles of one transfer, released in the order libcurl requires.
struct Transfer {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    bool added = false;

    // Only a handle that was actually added is removed, and it is removed before either handle is
    // cleaned up.
    ~Transfer() {
        if (added) curl_multi_remove_handle(multi, easy);
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    // A failed append returns null and leaves the old list intact, so only that one header is
    // lost.
    void AddHeader(const std::string& header) {
        if (curl_slist* list = curl_slist_append(headers, header.c_str())) headers = list;
    }
};

// "HTTP/1.1 206 Partial Content" gives 206; any other line gives 0.
int ParseStatusLine(std::string_view line) {
    // The prefix check gives 0 for ordinary header lines. For "HTTP/1.1 206 Partial Content" the
    // first space is at 8, so the digits "206" build 2, 20, 206.
    if (!line.starts_with("HTTP/")) return 0;
    size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    int status = 0;
    for (char c : line.substr(space + 1, 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

}  // namespace

// For start 0, end 0 there is no header. Start 0, end 499 gives "bytes=0-499", and start 100, end
// 50 gives "bytes=100-".
std::optional<std::string> RangeHeaderValue(int64_t start, int64_t end) {
    if (start <= 0 && end <= 0) return std::nullopt;
    std::string value = "bytes=" + std::to_string(start) + "-";
    if (end >= start) value += std::to_string(end);
    return value;
}

HttpRequest::HttpRequest(std::string method, std::string address)
    : method_(std::move(method)), address_(std::move(address)) {}

void HttpRequest::SetBody(std::string body, std::string contentType) {
    requestBody_ = std::move(body);
    contentType_ = std::move(contentType);
}

void HttpRequest::SetRange(int64_t start, int64_t end) { range_ = RangeHeaderValue(start, end); }

// Header and body callbacks both call this, so header bytes keep the transfer alive as well.
void HttpRequest::NoteBytes(size_t count) {
    lastByte_ = Clock::now();
    if (progressHook_) progressHook_(static_cast<int64_t>(count));
}

// libcurl calls this once per header line, including interim answers such as "100 Continue" and
// the blank line after each block. Returning fewer bytes than were given aborts the transfer.
size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const size_t bytes = size * count;
    try {
        std::string_view line(data, bytes);
        // A new status line starts another answer (after an interim one).
        if (int status = ParseStatusLine(line); status != 0) {
            // Clearing here makes HeaderLines and HeaderBytes describe only the final answer.
            request->status_ = status;
            request->headerLines_.clear();
            request->headerBytes_ = 0;
        }
        request->headerBytes_ += static_cast<int64_t>(bytes);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        // The blank line is counted in headerBytes_ but not kept.
        if (!line.empty()) request->headerLines_.emplace_back(line);
        request->NoteBytes(bytes);
    } catch (...) {
        request->hookError_ = std::current_exception();
        return 0;
    }
    return bytes;
}

// Headers arrive before the body, so status_ is already final when the receiver sees it.
size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const size_t bytes = size * count;
    try {
        request->NoteBytes(bytes);
        if (request->bodyReceiver_) {
            request->bodyReceiver_(request->status_, std::string_view(data, bytes));
        } else if (request->body_.size() + bytes > kMaxKeptBody) {
            // The answers kept in memory (date, login) are a line; a server
            // that keeps sending is cut off instead of filling the memory.
            request->bodyTooLong_ = true;
            // With 1,048,000 bytes kept and 1,000 more arriving, the total passes 1,048,576 and
            // the transfer is aborted.
            return 0;
        } else {
            request->body_.append(data, bytes);
        }
    } catch (...) {
        request->hookError_ = std::current_exception();
        return 0;
    }
    return bytes;
}

bool HttpRequest::Send() {
    InitialiseCurl();
    // Every result is reset so that the answer reflects only this call.
    status_ = 0;
    headerLines_.clear();
    headerBytes_ = 0;
    body_.clear();
    error_.clear();
    hookError_ = nullptr;
    bodyTooLong_ = false;

    // The destructor releases the handles on every return, including the rethrow below.
    Transfer transfer;
    if (transfer.easy == nullptr || transfer.multi == nullptr) {
        error_ = "libcurl could not start a transfer";
        return false;
    }
    CURL* easy = transfer.easy;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, address_.c_str());
    // Any address whose scheme is not http fails.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // No signals are used, which libcurl needs when other threads are running.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (method_ == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method_ == "POST" || !requestBody_.empty()) {
        // libcurl does not copy POSTFIELDS, so requestBody_ must stay unchanged until Send
        // returns.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody_.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(requestBody_.size()));
    }
    if (method_ != "HEAD" && method_ != "GET" && method_ != "POST") {
        // For a method with a body, POSTFIELDS is already set, so the body is sent under this
        // method name.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (!contentType_.empty()) transfer.AddHeader("Content-Type: " + contentType_);
    // The bodies are small: no round trip waiting for "100 Continue".
    transfer.AddHeader("Expect:");
    if (range_) transfer.AddHeader("Range: " + *range_);
    // Transfer owns the list, which outlives the easy handle's use of it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    curl_multi_add_handle(transfer.multi, easy);
    transfer.added = true;
    lastByte_ = Clock::now();
    bool stalled = false;
    for (;;) {
        int running = 0;
        // A running count of 0 means the transfer ended, whether or not it succeeded. The outcome
        // is read afterwards from the message queue.
        CURLMcode code = curl_multi_perform(transfer.multi, &running);
        if (code != CURLM_OK) {
            error_ = curl_multi_strerror(code);
            return false;
        }
        if (running == 0) break;
        auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - lastByte_);
        if (waited >= timeouts_.stall) {
            stalled = true;
            break;
        }
        // The wait is the remaining stall time plus 1 ms, capped at 1000. With a 30000 ms stall
        // and 29500 ms waited it is 501 ms, so the next check is already past the limit. After 100
        // ms waited it is 1000 ms.
        auto wait = std::min<int64_t>((timeouts_.stall - waited).count() + 1, 1000);
        curl_multi_poll(transfer.multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    // A hook's exception takes precedence over any error text.
    if (hookError_) std::rethrow_exception(hookError_);
    if (stalled) {
        error_ = "no data from the server for " + std::to_string(timeouts_.stall.count()) + " ms";
        return false;
    }
    CURLcode result = CURLE_OK;
    int queued = 0;
    // The CURLMSG_DONE message carries the transfer's CURLcode.
    while (CURLMsg* message = curl_multi_info_read(transfer.multi, &queued)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    // This is checked before result because the cut-off also shows in result as a write error.
    if (bodyTooLong_) {
        error_ = "the answer is longer than " + std::to_string(kMaxKeptBody) + " bytes";
        return false;
    }
    if (result != CURLE_OK) {
        // The error buffer usually holds a more specific text than the generic code string.
        error_ = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        return false;
    }
    return true;
}

}  // namespace glossarion
