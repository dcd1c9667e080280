#include "routes.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "common/cp1251.h"
#include "common/message_table.h"
#include "packages/server_numbers.h"
#include "packages/server_queries.h"
#include "root_config.h"

namespace glossarion::server {

namespace {

using httplib::Request;
using httplib::Response;

constexpr size_t kChunk = 64 * 1024;

// Bytes of the body that the content provider of the answer being written
// has sent. The library writes an answer, and then logs it, on the thread
// that ran its handler, so the count reaches the access log from here.
thread_local int64_t tBodyBytesSent = 0;
// The number of the request being answered, in the order requests arrived;
// answers are logged when written, which can be in another order.
thread_local int64_t tRequestNumber = 0;

// The path of a server address of the client's message table.
std::string PathOf(const TMessage& table, size_t entry) {
    return MessageBytes(table, entry).substr(std::string_view(kDefaultServerUrl).size());
}

// "user=" and "&password=" name the form fields user and password.
std::string FieldName(const TMessage& table, size_t entry) {
    std::string text = MessageBytes(table, entry);
    std::erase(text, '&');
    std::erase(text, '=');
    return text;
}

struct ByteRange {
    uint64_t first = 0;
    uint64_t last = UINT64_MAX;  // to the end of the file
};

// "bytes=FIRST-LAST" or "bytes=FIRST-"; anything else is refused.
std::optional<ByteRange> ParseRange(const std::string& value) {
    constexpr std::string_view kUnit = "bytes=";
    if (!value.starts_with(kUnit)) return std::nullopt;
    std::string_view bounds = std::string_view(value).substr(kUnit.size());
    const size_t dash = bounds.find('-');
    if (dash == 0 || dash == std::string_view::npos ||
        bounds.find_first_not_of("0123456789-") != std::string_view::npos) {
        return std::nullopt;
    }
    auto first = ParseServerNumber(bounds.substr(0, dash), UINT64_MAX);
    if (!first) return std::nullopt;
    ByteRange range{*first};
    if (dash + 1 < bounds.size()) {
        auto last = ParseServerNumber(bounds.substr(dash + 1), UINT64_MAX);
        if (!last || *last < *first) return std::nullopt;
        range.last = *last;
    }
    return range;
}

// Answers a GET or HEAD of a file with its length, honouring one byte
// range: a range ending past the file is cut at its end, and one starting
// at or after the end is refused with 416.
void ServeFile(const Request& request, Response& response, const std::filesystem::path& path,
               FaultPlan* faults) {
    // This version of the library applies a Range itself, without cutting or
    // refusing one past the end, and reads outside the content; the ranges
    // are answered here instead.
    const_cast<Request&>(request).ranges.clear();
    tBodyBytesSent = 0;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path)) {
        response.status = 404;
        return;
    }
    uint64_t first = 0;
    uint64_t length = size;
    response.status = 200;
    response.set_header("Accept-Ranges", "bytes");
    if (request.has_header("Range")) {
        std::optional<ByteRange> range = ParseRange(request.get_header_value("Range"));
        if (!range || range->first >= size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        const uint64_t last = std::min(range->last, size - 1);
        first = range->first;
        length = last - first + 1;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                 std::to_string(last) + "/" +
                                                 std::to_string(size));
    }
    const bool misbehave = faults != nullptr && request.method == "GET" && faults->Take();
    if (misbehave && faults->kind == FaultPlan::Kind::Error) {
        response.headers.clear();
        response.status = 500;
        response.set_content("Internal Server Error\n", "text/plain");
        return;
    }
    if (length == 0) {
        // A provider of no bytes would be sent without a length.
        response.set_content("", "application/octet-stream");
        return;
    }
    const uint64_t limit = misbehave ? std::min<uint64_t>(faults->afterBytes, length) : length;
    const bool stall = misbehave && faults->kind == FaultPlan::Kind::Stall;
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    response.set_content_provider(
        length, "application/octet-stream",
        [file, first, limit, stall](size_t offset, size_t wanted, httplib::DataSink& sink) {
            if (offset >= limit) {
                if (stall) std::this_thread::sleep_for(std::chrono::minutes(1));
                return false;
            }
            const size_t count = std::min<uint64_t>({wanted, limit - offset, kChunk});
            std::vector<char> buffer(count);
            file->seekg(static_cast<std::streamoff>(first + offset));
            if (!file->read(buffer.data(), static_cast<std::streamsize>(count))) return false;
            tBodyBytesSent += static_cast<int64_t>(count);
            return sink.write(buffer.data(), count);
        });
}

// The reason phrases the library writes after the statuses this server
// gives; the access log needs them to count the status line's bytes.
std::optional<std::string_view> ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        default: return std::nullopt;
    }
}

std::string BytesSent(const Request& request, const Response& response) {
    std::optional<std::string_view> reason = ReasonPhrase(response.status);
    if (!reason) return "-";
    int64_t bytes = static_cast<int64_t>(std::string_view("HTTP/1.1 200 \r\n\r\n").size() +
                                         reason->size());
    for (const auto& [name, value] : response.headers) {
        bytes += static_cast<int64_t>(name.size() + value.size() + 4);
    }
    if (request.method != "HEAD") {
        bytes += response.content_provider_ ? tBodyBytesSent
                                            : static_cast<int64_t>(response.body.size());
    }
    return std::to_string(bytes);
}

}  // namespace

void InstallRoutes(httplib::Server& http, const std::filesystem::path& root, FaultPlan& faults,
                   std::ostream& accessLog) {
    const std::shared_ptr<const TMessage> table = BuildMessageTable();

    const std::string datePath(std::string_view(kDateQueryPath).substr(
        0, std::string_view(kDateQueryPath).find('?')));
    http.Get(datePath, [root](const Request& request, Response& response) {
        const RootConfig config = LoadRootConfig(root);
        const std::string game = request.get_param_value("game");
        uint32_t date = 0;
        if (game == "0") {
            date = config.build;
        } else if (const Game* found = config.FindGame(game)) {
            date = found->date;
        }
        response.set_content(std::to_string(date), "text/plain");
    });

    const std::string userField = FieldName(*table, kMsgLoginBeforeUser);
    const std::string passwordField = FieldName(*table, kMsgLoginBeforePassword);
    const std::string gameField = FieldName(*table, kMsgLoginBeforeAppId);
    http.Post(PathOf(*table, kMsgLoginAddress), [=](const Request& request, Response& response) {
        const RootConfig config = LoadRootConfig(root);
        // The client sends its texts in Windows-1251; the accounts file is UTF-8.
        const Account* account =
            config.FindAccount(Cp1251ToUtf8(request.get_param_value(userField)));
        const std::string appId = request.get_param_value(gameField);
        const Game* game = config.FindGame(appId);
        const bool allowed = account != nullptr && game != nullptr &&
                             account->password ==
                                 Cp1251ToUtf8(request.get_param_value(passwordField)) &&
                             account->Allows(appId);
        response.set_content(allowed ? game->part1 + "=" + game->part2 : "-1", "text/plain");
    });

    const std::string packagesPath = PathOf(*table, kMsgDownloadAddressPrefix);
    http.Get(packagesPath + "([^/]+)",
             [root, &faults](const Request& request, Response& response) {
                 const std::string name = request.matches[1];
                 if (!IsServableName(name)) {
                     response.status = 404;
                     return;
                 }
                 ServeFile(request, response, root / "packages" / name, &faults);
             });

    const std::filesystem::path updatePath = PathOf(*table, kMsgUpdateAddress);
    // A build for another platform asks with "?platform=NAME" and gets
    // update/<stem>-NAME<extension> (Glossarion-linux-x86_64.LRS, say).
    http.Get(updatePath.string(), [root, updatePath](const Request& request, Response& response) {
        std::filesystem::path name = updatePath.filename();
        const std::string platform = request.get_param_value("platform");
        if (!platform.empty()) {
            name = updatePath.stem().string() + "-" + platform + updatePath.extension().string();
            if (!IsServableName(name.string())) {
                response.status = 404;
                return;
            }
        }
        ServeFile(request, response, root / "update" / name, nullptr);
    });

    http.set_exception_handler(
        [](const Request&, Response& response, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& exception) {
                std::cerr << "glossarion-server: " << exception.what() << std::endl;
            }
            response.status = 500;
            response.set_content("Internal Server Error\n", "text/plain");
        });

    auto requests = std::make_shared<std::atomic<int64_t>>(0);
    http.set_pre_routing_handler([requests](const Request&, Response&) {
        tRequestNumber = ++*requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto logMutex = std::make_shared<std::mutex>();
    http.set_logger([&accessLog, logMutex](const Request& request, const Response& response) {
        std::lock_guard lock(*logMutex);
        accessLog << tRequestNumber << ' ' << request.method << ' ' << request.target << ' '
                  << response.status << ' ' << BytesSent(request, response);
        tRequestNumber = 0;
        if (request.has_header("Range")) accessLog << " range=" << request.get_header_value("Range");
        accessLog << std::endl;
    });
}

}  // namespace glossarion::server
