/*
 * A Stream that owns its bytes in a vector: reads, writes and seeks move one position over it, and
 * writing past the end grows it. The contents can be viewed, edited in place through the vector,
 * or moved out.
 */
#pragma once
// A stream over a growable byte vector that it owns.
#include <span>
#include <vector>

#include "common/stream.h"

namespace glossarion {

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override { return bytes_.size(); }
    void SetSize(uint64_t size) override;

    // The span points into the vector, so a write or SetSize that reallocates it makes an earlier
    // span dangle.
    std::span<const uint8_t> Bytes() const { return bytes_; }
    // Edits here change Size directly but leave the position alone; if the vector shrinks below
    // the position, Read returns 0 until a seek.
    std::vector<uint8_t>& Vector() { return bytes_; }
    std::vector<uint8_t> TakeBytes();

private:
    std::vector<uint8_t> bytes_;
    // May lie past the end of bytes_ after a Seek.
    uint64_t position_ = 0;
};

}  // namespace glossarion
