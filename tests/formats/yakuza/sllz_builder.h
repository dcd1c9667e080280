/*
 * Builds SLLZ containers for tests. Stored wraps any payload in the 16-byte header, and
 * TokenWriter lays out version 1 literal and back-reference tokens with their flag bytes.
 * EncodeVersion1 drives a TokenWriter from a greedy hash-chain match search, and EncodeVersion2
 * cuts the input into zlib chunks. Both encoders end in Stored, so each result carries the magic,
 * a version word, the plain size and a stored size equal to its whole byte count. TokenWriter
 * checks only the ranges a token can hold, not whether a reference reaches into bytes already
 * written, so tests can also build data a reader must refuse.
 */
#pragma once
// SLLZ data made in code for tests and benchmarks (the format is described in
// formats/yakuza/sllz.h). The program itself only unpacks SLLZ; these
// writers exist so that fixtures hold real compressed data.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/endian.h"

namespace glossarion::sllz_test {

inline constexpr uint32_t kVersion1Word = 0x00100100;
inline constexpr uint32_t kVersion2Word = 0x00100200;

// Header and payload; the stored size counts both.
inline std::vector<uint8_t> Stored(uint32_t versionWord, uint32_t plainSize,
                                   std::span<const uint8_t> payload) {
    // The header is four 32-bit fields: the magic at offset 0, then the little-endian version
    // word, plain size and stored size at 4, 8 and 12. copy_n takes four characters, so the
    // literal's terminator is not written.
    std::vector<uint8_t> bytes(16);
    std::copy_n("SLLZ", 4, bytes.begin());
    StoreLE32(&bytes[4], versionWord);
    StoreLE32(&bytes[8], plainSize);
    // For a 4-byte payload the stored size is 20.
    StoreLE32(&bytes[12], static_cast<uint32_t>(16 + payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Version 1 tokens written one by one, for hand-made cases: it keeps the flag
// bytes, including the rule that the next group's flag byte stands before
// the eighth token's bytes.
class TokenWriter {
public:
    // Token runs before the byte is pushed, so when this literal is a group's eighth token, the
    // next group's flag byte lands ahead of it.
    TokenWriter& Literal(uint8_t byte) {
        Token(false);
        payload_.push_back(byte);
        ++plainSize_;
        return *this;
    }
    TokenWriter& Literals(std::string_view text) {
        for (char c : text) Literal(static_cast<uint8_t>(c));
        return *this;
    }
    // Throws std::invalid_argument for a distance outside 1 to 4096 or a length outside 3 to 18,
    // the values that the 12 and 4 bits of a token can hold.
    TokenWriter& Reference(unsigned distance, unsigned length) {
        if (distance < 1 || distance > 4096 || length < 3 || length > 18) {
            throw std::invalid_argument("SLLZ back-reference out of range");
        }
        Token(true);
        // Distance - 1 goes in the high 12 bits and length - 3 in the low 4, low byte first.
        // Distance 7 and length 3 give 6 << 4 = 0x0060, written 0x60 0x00; distance 4096 and
        // length 18 give 0xFFFF.
        const unsigned value = (distance - 1) << 4 | (length - 3);
        payload_.push_back(static_cast<uint8_t>(value));
        payload_.push_back(static_cast<uint8_t>(value >> 8));
        // The plain size grows by the copy length, so it matches what a reader produces only when
        // the reference points inside earlier output.
        plainSize_ += length;
        return *this;
    }

    const std::vector<uint8_t>& Payload() const { return payload_; }
    uint32_t PlainSize() const { return plainSize_; }
    std::vector<uint8_t> Stored() const {
        return sllz_test::Stored(kVersion1Word, plainSize_, payload_);
    }

private:
    // Flag bits go most significant first, so the eighth token of a group uses 0x80 >> 7 = 0x01.
    // After the eighth token a fresh zero flag byte is appended before the caller pushes that
    // token's bytes. A payload whose token count is a multiple of eight therefore ends with an
    // empty flag byte.
    void Token(bool reference) {
        if (reference) payload_[flagAt_] |= static_cast<uint8_t>(0x80 >> inGroup_);
        if (++inGroup_ == 8) {
            flagAt_ = payload_.size();
            payload_.push_back(0);
            inGroup_ = 0;
        }
    }

    // The payload starts with the first group's flag byte. flagAt_ indexes the byte that takes the
    // current group's bits, and inGroup_ counts the tokens already in that group, from 0 to 7.
    std::vector<uint8_t> payload_ = {0};
    size_t flagAt_ = 0;
    unsigned inGroup_ = 0;
    uint32_t plainSize_ = 0;
};

// Greedy LZ77 over a 4096-byte window with hash chains: at each position the
// longest match of 3 to 18 bytes, else a literal.
inline std::vector<uint8_t> EncodeVersion1(std::span<const uint8_t> plain) {
    // head maps each hash of three bytes to the newest position inserted with it. previous,
    // indexed by position modulo the window, links each position to the one before it on the same
    // chain. Slots of previous are reused every 4096 positions, which the chain walk below
    // detects.
    constexpr size_t kWindow = 4096;
    constexpr size_t kMaxLength = 18;
    constexpr size_t kMinLength = 3;
    constexpr int kChainDepth = 32;
    constexpr size_t kHashSize = 1 << 14;
    constexpr int64_t kNone = -1;
    std::vector<int64_t> head(kHashSize, kNone);
    std::vector<int64_t> previous(kWindow, kNone);
    // Reads plain[at] through plain[at + 2], so callers ensure that three bytes remain; the
    // products wrap as unsigned 32-bit values before the modulo.
    auto hash = [&](size_t at) {
        return (plain[at] * 2654435761u ^ plain[at + 1] * 40503u ^ plain[at + 2]) % kHashSize;
    };
    auto insert = [&](size_t at) {
        // Positions with fewer than three bytes left have no hash and are never put on a chain.
        if (at + kMinLength > plain.size()) return;
        const size_t h = hash(at);
        previous[at % kWindow] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    TokenWriter tokens;
    size_t at = 0;
    while (at < plain.size()) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (at + kMinLength <= plain.size()) {
            // limit keeps the comparison inside the input. A match may overlap the position being
            // encoded, because all of its source bytes are already in plain.
            const size_t limit = std::min(kMaxLength, plain.size() - at);
            int64_t candidate = head[hash(at)];
            for (int depth = 0; candidate != kNone && depth < kChainDepth; ++depth) {
                const size_t from = static_cast<size_t>(candidate);
                // A candidate exactly 4096 bytes back is still allowed, since that is the largest
                // distance a token holds.
                if (at - from > kWindow) break;
                size_t length = 0;
                while (length < limit && plain[from + length] == plain[at + length]) ++length;
                // Only a strictly longer match replaces the best one, so on a tie the newest
                // candidate, with the shortest distance, wins. Reaching limit ends the search.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - from;
                    if (length == limit) break;
                }
                const int64_t next = previous[from % kWindow];
                if (next >= candidate) break;  // the slot was reused by a newer position
                candidate = next;
            }
        }
        if (bestLength >= kMinLength) {
            tokens.Reference(static_cast<unsigned>(bestDistance),
                             static_cast<unsigned>(bestLength));
            // Every covered position goes on its chain, so a later match can start inside this
            // one.
            for (size_t i = 0; i < bestLength; ++i) insert(at + i);
            at += bestLength;
        } else {
            tokens.Literal(plain[at]);
            insert(at);
            ++at;
        }
    }
    // Empty input yields only the first flag byte: a 17-byte result with plain size 0.
    return tokens.Stored();
}

// Version 2: zlib chunks of at most chunkSize plain bytes each.
inline std::vector<uint8_t> EncodeVersion2(std::span<const uint8_t> plain,
                                           size_t chunkSize = 1 << 16) {
    // Each chunk is a 5-byte header followed by the output of zlib compress. The header is a
    // 24-bit big-endian length that counts the header and the zlib stream, then two zero bytes.
    // chunkSize must be above zero, as the loop advances by it. Empty input gives no chunks and a
    // 16-byte result.
    std::vector<uint8_t> payload;
    for (size_t at = 0; at < plain.size(); at += chunkSize) {
        const size_t length = std::min(chunkSize, plain.size() - at);
        // compress needs an output buffer of compressBound bytes and replaces packedSize with the
        // count it used. Any result other than Z_OK throws std::runtime_error.
        uLongf packedSize = compressBound(static_cast<uLong>(length));
        std::vector<uint8_t> packed(packedSize);
        if (compress(packed.data(), &packedSize, plain.data() + at, static_cast<uLong>(length)) !=
            Z_OK) {
            throw std::runtime_error("zlib compress failed");
        }
        // A 300-byte zlib stream gives a length of 305, written 0x00 0x01 0x31.
        const uint32_t chunk = static_cast<uint32_t>(packedSize + 5);
        payload.push_back(static_cast<uint8_t>(chunk >> 16));
        payload.push_back(static_cast<uint8_t>(chunk >> 8));
        payload.push_back(static_cast<uint8_t>(chunk));
        payload.push_back(0);
        payload.push_back(0);
        payload.insert(payload.end(), packed.begin(),
                       packed.begin() + static_cast<long>(packedSize));
    }
    return Stored(kVersion2Word, static_cast<uint32_t>(plain.size()), payload);
}

}  // namespace glossarion::sllz_test
