#pragma once
// The byte stream every format reads and writes. Reads may be partial;
// ReadBuffer is exact and throws on short data. Writing past the end grows
// the stream; seeking past the end and writing leaves zero bytes between.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glossarion {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all count bytes or throws StreamWriteError.
    virtual void Write(const void* buffer, size_t count) = 0;
    // Returns the new position; a position before 0 throws StreamWriteError.
    virtual uint64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
    // Truncates or extends (with zero bytes); the position is kept unless it
    // would lie past the new end, in which case it moves to the end.
    virtual void SetSize(uint64_t size) = 0;

    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count) { Write(buffer, count); }
    uint64_t Remaining() const;
    // Exactly count bytes from the current position; count is checked
    // against what remains before anything is allocated.
    std::vector<uint8_t> ReadBytes(uint64_t count);
    // Copies exactly count bytes from source's position into this stream.
    void CopyFrom(Stream& source, uint64_t count);
    // Copies everything from source's position to its end.
    uint64_t CopyRestFrom(Stream& source);
};

}  // namespace glossarion
