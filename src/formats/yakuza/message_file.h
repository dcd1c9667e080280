#pragma once
// Message files of the Yakuza-engine games: sections of messages, each
// message a text and its function records, plus named labels. All numbers
// are unsigned big-endian.
//
// First layout (generations 0, 1 and 5):
//   0    3     header bytes
//   3    1     section count S
//   4    4     header bytes
//   8    4     extra block offset X (0 = none)
//   12   2     header word
//   14   2     label count L
//   16   4     label offset table T (0 = none)
//   20   4     trailing block offset Z (0 = none)
//   24   16 S  section records
// The extra block runs from X to T, else to Z, else to the end; the
// trailing block from Z to the end.
//
// Second layout (generations 3 and 4): the head up to the section table is
// carried whole; the section table offset is the word at 36 (generation 3)
// or 28 (generation 4), and S is (the first section's message table offset
// - that offset) / 16. At 12 the extra block offset X, at 16 a u16 count of
// its 16-byte records, at 18 the label count L, at 20 the label table T.
// There is no trailing block.
//
// Both layouts:
//   section record, 16 bytes: section block offset B (0 = none), message
//     table offset M, one byte (second layout: the count of 12-byte
//     entries in the section block), message count N, six more bytes
//   message record, 12 bytes: u16 text length (without the NUL), u8
//     function count, one byte, text offset, function table offset
//   function table: 16-byte records (MsgFunction)
//   text: the bytes, then a NUL
//   label table: L offsets, each of a NUL-terminated name
//
// A rebuilt file is laid out as: head, section records, message tables,
// function tables, section blocks, texts, zero padding to 4, extra block,
// zero padding to 4, label table, label names, trailing block.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/yakuza/Text_Yakuza.h"

namespace glossarion {

enum class MsgLayout { First, Second };

// The layout of a generation's message files: the second for 3 and 4, the
// first for every other.
MsgLayout MessageLayoutFor(int generation);

struct MsgMessage {
    std::string text;  // game bytes, without the NUL
    std::vector<MsgFunction> functions;
    uint8_t carried = 0;  // byte 3 of the record
};

struct MsgSection {
    std::array<uint8_t, 16> record{};  // as read; offsets are rewritten
    std::vector<MsgMessage> messages;
    bool hasBlock = false;
    std::vector<uint8_t> block;
};

struct MessageFile {
    MsgLayout layout = MsgLayout::First;
    // First layout: the 24 header bytes. Second: everything before the
    // section table. The offsets in it are rewritten.
    std::vector<uint8_t> head;
    std::vector<MsgSection> sections;
    bool hasExtra = false;
    std::vector<uint8_t> extra;
    bool hasLabels = false;
    std::vector<std::string> labels;  // without their NUL
    bool hasTrailing = false;
    std::vector<uint8_t> trailing;
};

// Reads a whole message file. generation matters to the second layout
// only, and must then be 3 or 4 (else std::invalid_argument). Every count
// and offset is checked against the data: damage throws FormatError
// "<context>: ..." saying what lies where.
MessageFile ReadMessageFile(std::span<const uint8_t> bytes, MsgLayout layout, int generation,
                            const std::string& context);
// Lays a message file out again with fresh offsets. A text longer than
// 65535 bytes, more than 255 functions in a message, or a file past 4 GiB
// throw FormatError "<context>: ...".
std::vector<uint8_t> WriteMessageFile(const MessageFile& file, const std::string& context);

}  // namespace glossarion
