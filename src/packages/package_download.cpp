// The package download: part 1 range by range, part 2 in one answer, both
// under temporary names until the pair is complete.
#include <algorithm>
#include <thread>

#include "common/cp1251.h"
#include "common/errors.h"
#include "packages/server_queries.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/system_error.h"

namespace glossarion {

namespace {

// The range rule asks for at least this many bytes at a time.
constexpr int64_t kRangeStep = 1000000;

std::string Russian(std::string_view utf8) { return Utf8ToCp1251(utf8); }

struct Part {
    std::string address;
    std::filesystem::path target;
    std::filesystem::path temporary;
};

struct Download {
    const ServerConnection& server;
    const TMessage& messages;
    ProgressBar& bar;
    std::vector<std::string>& log;

    void GiveUp(const Part& part, const std::string& reason) const {
        log.push_back(Russian("Не удалось загрузить файл ") + part.address + ": " + reason + ".");
    }

    // Counts an attempt that brought no new bytes. False, after the line
    // that ends the download, once the repeats are used up; otherwise waits
    // a pause that doubles with every failure in a row.
    bool MayRepeat(const Part& part, int& failures, const std::string& reason) const {
        if (++failures > server.retries) {
            GiveUp(part, reason);
            return false;
        }
        std::this_thread::sleep_for(server.firstPause * (int64_t{1} << std::min(failures - 1, 16)));
        return true;
    }

    // Sends the GET; the answer's body goes to file when its status is a
    // success, and the bar's download hook (SynaProgress) moves it by every
    // byte read, headers included.
    // A server that sends more than the file's announced length is cut off
    // instead of filling the disk.
    bool Get(HttpRequest& request, FileStream& file, int64_t& written, int64_t length) const {
        request.SetTimeouts(server.timeouts);
        request.SetProgressHook([this](int64_t bytes) { bar.Advance(bytes); });
        request.SetBodyReceiver([&](int status, std::string_view bytes) {
            if (status < 100 || status > 299) return;
            if (written + static_cast<int64_t>(bytes.size()) > length) {
                throw FormatError("сервер передал больше объявленных " + std::to_string(length) +
                                  " байт");
            }
            file.Write(bytes.data(), bytes.size());
            written += static_cast<int64_t>(bytes.size());
        });
        return request.Send();
    }

    HttpRequest NewRequest(const Part& part) const {
        return HttpRequest(MessageBytes(messages, kMsgDownloadMethod), part.address);
    }

    // The part's size, with the bar set to it; nothing, after a line, when
    // the server does not say.
    std::optional<RemoteSize> Start(const Part& part) const {
        std::optional<RemoteSize> size = QueryRemoteSize(server, part.address, messages);
        if (!size) {
            log.push_back(Russian("Сервер перевода не сообщил размер файла ") + part.address + ".");
            return std::nullopt;
        }
        bar.SetMax(size->length + size->headerBytes);
        bar.SetPosition(0);
        return size;
    }

    bool FetchInRanges(const Part& part) const {
        std::optional<RemoteSize> size = Start(part);
        if (!size) return false;
        const int64_t total = size->length + size->headerBytes;
        auto file = FileStream::Create(part.temporary);
        int64_t written = 0;
        int failures = 0;
        while (written < total) {
            const int64_t before = written;
            HttpRequest request = NewRequest(part);
            request.SetRange(written, total - written >= kRangeStep ? total - written
                                                                    : written + kRangeStep);
            const bool complete = Get(request, *file, written, size->length);
            if (request.Status() == 416) break;
            // An interrupted answer still moved the file on: the next range
            // starts where it ends.
            if (written > before) {
                failures = 0;
                continue;
            }
            // Everything announced has arrived; only the closing 416 is missing.
            if (written == size->length) break;
            if (!MayRepeat(part, failures, Reason(complete, request))) return false;
        }
        file->Close();
        return CheckLength(part, written, size->length);
    }

    bool FetchWhole(const Part& part) const {
        std::optional<RemoteSize> size = Start(part);
        if (!size) return false;
        for (int failures = 0;;) {
            auto file = FileStream::Create(part.temporary);
            int64_t written = 0;
            HttpRequest request = NewRequest(part);
            const bool complete = Get(request, *file, written, size->length);
            file->Close();
            if (complete && request.StatusIsSuccess()) return CheckLength(part, written, size->length);
            if (!MayRepeat(part, failures, Reason(complete, request))) return false;
            // Each attempt starts the file, and the bar, over.
            bar.SetPosition(0);
        }
    }

    bool CheckLength(const Part& part, int64_t written, int64_t length) const {
        if (written == length) return true;
        GiveUp(part, Russian("получено ") + std::to_string(written) + Russian(" байт из ") +
                         std::to_string(length));
        return false;
    }

    static std::string Reason(bool complete, const HttpRequest& request) {
        if (request.Status() == 0) return Russian("сервер не ответил");
        if (!request.StatusIsSuccess()) {
            return Russian("сервер ответил кодом ") + std::to_string(request.Status());
        }
        if (!complete) return Russian("передача прервалась");
        return Russian("сервер не передал данных");
    }

    bool PutInPlace(const Part& part) const {
        std::error_code error;
        std::filesystem::rename(part.temporary, part.target, error);
        if (!error) return true;
        log.push_back(MessageBytes(messages, kMsgFileOperationFailed) +
                      std::to_string(SystemCodeOf(error)));
        return false;
    }

    static unsigned SystemCodeOf(const std::error_code& error) {
#ifdef _WIN32
        return static_cast<unsigned>(error.value());
#else
        return WindowsErrorCode(error.value());
#endif
    }
};

}  // namespace

bool DownloadPackage(const ServerConnection& server, const std::string& user,
                     const std::string& password, const std::string& appId,
                     const TMessage& messages, const std::filesystem::path& packagesFolder,
                     ProgressBar& bar, std::vector<std::string>& log) {
    const std::string answer = ServerLogin(server, user, password, appId, messages);
    if (answer.empty()) {
        log.push_back(MessageBytes(messages, kMsgNoAnswer1));
        log.push_back(MessageBytes(messages, kMsgNoAnswer2));
        return false;
    }
    if (answer == "-1") {
        log.push_back(MessageBytes(messages, kMsgAccessRefused));
        return false;
    }
    const LoginParts names = SplitLoginAnswer(answer);
    if (!DirectoryExists(packagesFolder) && CreateDirectories(packagesFolder) != 0) {
        log.push_back(MessageBytes(messages, kMsgPackagesFolderFailed));
    }

    const std::string prefix = MessageBytes(messages, kMsgDownloadAddressPrefix) + appId + "_";
    const std::string suffix = MessageBytes(messages, kMsgDownloadAddressSuffix);
    const std::string temporary = Cp1251ToUtf8(MessageBytes(messages, kMsgTemporarySuffix));
    auto part = [&](const std::string& name, size_t localSuffix) {
        std::filesystem::path target =
            packagesFolder / Cp1251ToUtf8(appId + MessageBytes(messages, localSuffix));
        std::filesystem::path staged = target;
        staged += temporary;
        return Part{prefix + name + suffix, target, staged};
    };
    const Part part1 = part(names.part1, kMsgPart1Suffix);
    const Part part2 = part(names.part2, kMsgPart2Suffix);

    const Download download{server, messages, bar, log};
    bool done = false;
    try {
        done = download.FetchInRanges(part1) && download.FetchWhole(part2) &&
               download.PutInPlace(part1) && download.PutInPlace(part2);
    } catch (const FileError& error) {
        log.push_back(MessageBytes(messages, kMsgFileOperationFailed) + std::to_string(error.Code()));
    } catch (const FormatError& error) {
        log.push_back(Russian("Не удалось загрузить пакет перевода: ") +
                      Utf8ToCp1251(error.what()) + ".");
    } catch (const Error& error) {
        log.push_back(Russian("Не удалось записать файл перевода: ") + Utf8ToCp1251(error.what()));
    }
    DeleteFileAt(part1.temporary);
    DeleteFileAt(part2.temporary);
    bar.SetPosition(0);
    return done;
}

}  // namespace glossarion
