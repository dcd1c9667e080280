#pragma once
// A buffered stream over a file on disk. Paths are native (UTF-8 on Linux).
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/stream.h"

namespace glossarion {

class FileStream final : public Stream {
public:
    // Opens an existing file for reading; sharing is not restricted.
    static std::unique_ptr<FileStream> OpenRead(const std::filesystem::path& path);
    // Creates the file, or empties an existing one, for reading and writing.
    static std::unique_ptr<FileStream> Create(const std::filesystem::path& path);
    // Opens an existing file for reading and writing without emptying it.
    static std::unique_ptr<FileStream> OpenReadWrite(const std::filesystem::path& path);

    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override { return size_; }
    void SetSize(uint64_t size) override;
    // Writes buffered data to the file; errors surface here, not silently in
    // the destructor.
    void Flush();
    void Close();

private:
    enum class LastOp { None, Read, Write };
    FileStream(std::FILE* file, std::filesystem::path path, uint64_t size);
    void PrepareFor(LastOp op);

    std::FILE* file_;
    std::filesystem::path path_;
    uint64_t position_ = 0;
    uint64_t size_;
    LastOp lastOp_ = LastOp::None;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace glossarion
