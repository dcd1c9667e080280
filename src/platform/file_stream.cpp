/*
 * Wraps a C stream with its own 1 MiB buffer and keeps the position and size itself. Read stops at
 * the recorded size, and Write grows that size. The three openers differ in fopen mode: read only,
 * create and truncate, or read and write an existing file. Open, seek, read, flush and close
 * failures go through ThrowFileError with errno, while write failures throw StreamWriteError with
 * a Windows error code. PrepareFor seeks to the kept position whenever the stream switches between
 * reading and writing, and Seek clears the last operation. Close leaves file_ null, so later calls
 * throw or return and the destructor does nothing.
 */
#include "platform/file_stream.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "platform/system_error.h"

namespace glossarion {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}  // namespace

FileStream::FileStream(std::FILE* file, std::filesystem::path path, uint64_t size)
    : file_(file), path_(std::move(path)), size_(size), buffer_(new char[kBufferSize]) {
    // setvbuf must come before any other operation on the stream, so it is called here, straight
    // after fopen.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

FileStream::~FileStream() {
    if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) ThrowFileError("cannot open", path.string(), errno);
    struct stat info {};
    // fopen can succeed on a directory, so fstat is used to reject one, reporting EISDIR.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        // The error is taken before fclose, which may change errno.
        int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        std::fclose(file);
        ThrowFileError("cannot open", path.string(), error);
    }
    return std::unique_ptr<FileStream>(
        new FileStream(file, path, static_cast<uint64_t>(info.st_size)));
}

std::unique_ptr<FileStream> FileStream::Create(const std::filesystem::path& path) {
    // "w+b" creates or truncates the file and also allows reading, so the starting size is 0.
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) ThrowFileError("cannot create", path.string(), errno);
    return std::unique_ptr<FileStream>(new FileStream(file, path, 0));
}

std::unique_ptr<FileStream> FileStream::OpenReadWrite(const std::filesystem::path& path) {
    // "r+b" fails on a missing file and keeps the existing contents, whose size comes from fstat.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) ThrowFileError("cannot open", path.string(), errno);
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        int error = errno;
        std::fclose(file);
        ThrowFileError("cannot open", path.string(), error);
    }
    return std::unique_ptr<FileStream>(
        new FileStream(file, path, static_cast<uint64_t>(info.st_size)));
}

// C streams need a seek between a read and a following write (and back).
void FileStream::PrepareFor(LastOp op) {
    if (file_ == nullptr) throw StreamWriteError("file \"" + path_.string() + "\" is closed");
    // After opening or an explicit Seek, no previous operation is recorded, so no seek is needed.
    if (lastOp_ != LastOp::None && lastOp_ != op) {
        if (fseeko(file_, static_cast<off_t>(position_), SEEK_SET) != 0) {
            ThrowFileError("cannot seek in", path_.string(), errno);
        }
    }
    lastOp_ = op;
}

size_t FileStream::Read(void* buffer, size_t count) {
    // Reading stops at the recorded size, not at the stream's end of file.
    if (count == 0 || position_ >= size_) return 0;
    PrepareFor(LastOp::Read);
    size_t got = std::fread(buffer, 1, count, file_);
    // A short read without a stream error is the end of file; the position advances by what was
    // read.
    if (got < count && std::ferror(file_)) ThrowFileError("cannot read", path_.string(), errno);
    position_ += got;
    return got;
}

void FileStream::Write(const void* buffer, size_t count) {
    if (count == 0) return;
    PrepareFor(LastOp::Write);
    if (std::fwrite(buffer, 1, count, file_) != count) {
        // errno is captured before building the message, which could change it.
        int error = errno;
        throw StreamWriteError("cannot write \"" + path_.string() + "\": " +
                               std::to_string(WindowsErrorCode(error)));
    }
    position_ += count;
    // Overwriting inside the file keeps the size; only writing past the end grows it.
    if (position_ > size_) size_ = position_;
}

uint64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    // For example, Current at 100 with an offset of -30 gives 70, while an offset of -150 throws.
    int64_t base = origin == SeekOrigin::Begin     ? 0
                   : origin == SeekOrigin::Current ? static_cast<int64_t>(position_)
                                                   : static_cast<int64_t>(size_);
    if (offset < 0 && base < -offset) {
        throw StreamWriteError("seek before the start of \"" + path_.string() + "\"");
    }
    uint64_t target = static_cast<uint64_t>(base + offset);
    if (file_ == nullptr) throw StreamWriteError("file \"" + path_.string() + "\" is closed");
    if (fseeko(file_, static_cast<off_t>(target), SEEK_SET) != 0) {
        ThrowFileError("cannot seek in", path_.string(), errno);
    }
    // After an explicit seek, either a read or a write may come next without another seek.
    lastOp_ = LastOp::None;
    position_ = target;
    return position_;
}

void FileStream::SetSize(uint64_t size) {
    // Buffered bytes are written before truncating; otherwise a later flush could write them past
    // the new end and grow the file again.
    Flush();
    if (ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) {
        ThrowFileError("cannot resize", path_.string(), errno);
    }
    size_ = size;
    if (position_ > size_) position_ = size_;
    // The position is clamped to the new size, and this seek brings the C stream back to that
    // position.
    Seek(static_cast<int64_t>(position_), SeekOrigin::Begin);
}

void FileStream::Flush() {
    if (file_ == nullptr) return;
    if (std::fflush(file_) != 0) ThrowFileError("cannot write", path_.string(), errno);
}

void FileStream::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    // file_ is cleared before fclose, so a failing close leaves no handle for the destructor to
    // close again.
    file_ = nullptr;
    if (std::fclose(file) != 0) ThrowFileError("cannot write", path_.string(), errno);
}

}  // namespace glossarion
