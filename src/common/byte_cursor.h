#pragma once
// A read cursor over bytes in memory that knows its end. Every read compares
// the wanted length with what remains (in 64 bits, so nothing wraps) and
// throws FormatError naming the context instead of reading past the end.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glossarion {

class ByteCursor {
public:
    ByteCursor(std::span<const uint8_t> bytes, std::string context)
        : bytes_(bytes), context_(std::move(context)) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    size_t Size() const { return bytes_.size(); }
    void Seek(uint64_t position);

    uint8_t U8();
    uint16_t LE16();
    uint32_t LE32();
    uint64_t LE64();
    uint16_t BE16();
    uint32_t BE32();
    std::span<const uint8_t> Bytes(uint64_t count);
    std::string_view Text(uint64_t count);

    // Throws FormatError "<context>: <what>".
    [[noreturn]] void Fail(const std::string& what) const;

private:
    const uint8_t* Take(uint64_t count);

    std::span<const uint8_t> bytes_;
    std::string context_;
    size_t position_ = 0;
};

}  // namespace glossarion
