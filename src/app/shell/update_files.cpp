/*
 * Fetches a program update to disk under a size limit and unpacks its LZMA stand-alone stream into
 * the new program file. DownloadToFile streams the HTTP body to the file; UnpackProgramUpdate
 * reads it back whole, decodes it in memory and writes the result, both under kMaxProgramSize.
 */
#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/shell/self_update.h"
#include "packages/KestrelInstaller.h"
#include "packages/http_request.h"
#include "platform/system_error.h"

namespace glossarion {

namespace {

// Binary and truncating, so an earlier file of the same name is overwritten; errno gives the
// reason when it cannot be created.
std::ofstream CreateFile(const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) ThrowFileError("cannot create", path.string(), errno);
    return file;
}

}  // namespace

UpdateError::UpdateError(std::u16string text)
    : Error("the program update cannot be unpacked"), text_(std::move(text)) {}

void DownloadToFile(const ServerConnection& server, const std::string& address,
                    const std::filesystem::path& file, uint64_t maxBytes) {
    std::ofstream out = CreateFile(file);
    HttpRequest request("GET", address);
    request.SetTimeouts(server.timeouts);
    // A server that keeps sending is cut off instead of filling the disk.
    uint64_t received = 0;
    // The count runs over every chunk: with the 1 GiB limit, the chunk that takes the total past
    // it throws before being written.
    request.SetBodyReceiver([&out, &received, maxBytes](int, std::string_view bytes) {
        received += bytes.size();
        if (received > maxBytes) {
            throw FormatError("the program update is larger than any program can be");
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    request.Send();
    out.flush();
    if (!out) throw FileError("cannot write \"" + file.string() + "\"", 29);
}

void UnpackProgramUpdate(const std::filesystem::path& download,
                         const std::filesystem::path& newProgram, const TMessage& messages) {
    std::ifstream in(download, std::ios::binary);
    if (!in) throw FileError("cannot open \"" + download.string() + "\"", 2);
    std::ofstream out = CreateFile(newProgram);
    std::error_code sizeError;
    // An LZMA stream never holds less than a bit per 16384 bytes out, so a
    // file this large cannot be a program of the allowed size.
    if (std::filesystem::file_size(download, sizeError) > kMaxProgramSize) {
        // file_size gives its all-ones error value when the size cannot be read, so an unreadable
        // size ends here too.
        throw UpdateError(messages[kMsgUpdateDataError]);
    }
    const std::vector<uint8_t> packed((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    std::vector<uint8_t> program;
    try {
        // Decoding is capped at the same limit, so an oversized result fails as a format error.
        program = DecodeLzmaAlone(packed, kMaxProgramSize);
    } catch (const FormatError& error) {
        // The decoder's exact message texts pick the table entry; any other format error counts as
        // bad data.
        const std::string_view why = error.what();
        if (why == "input .lzma file is too short") throw UpdateError(messages[kMsgUpdateTooShort]);
        if (why == "Incorrect stream properties") {
            throw UpdateError(messages[kMsgUpdateBadProperties]);
        }
        throw UpdateError(messages[kMsgUpdateDataError]);
    }
    out.write(reinterpret_cast<const char*>(program.data()),
              static_cast<std::streamsize>(program.size()));
    out.close();
    if (!out) throw FileError("cannot write \"" + newProgram.string() + "\"", 29);
#ifndef _WIN32
    // Execute bits are added to the file's existing permissions, not set in their place.
    std::filesystem::permissions(newProgram,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
#endif
}

}  // namespace glossarion
