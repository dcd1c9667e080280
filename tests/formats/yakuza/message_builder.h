/*
 * Writes a message file from a Recipe in the order a rebuild writes it: header, 16-byte section
 * records, 12-byte message records, 16-byte function records, section blocks, NUL-ended texts,
 * padding to four bytes, the extra block, the label table with its names and, in the first layout
 * only, a trailing block. Each offset is stored after the data it points to has been placed, so a
 * test can compare the built bytes whole with a rebuild. Read and End are shorthands for reading a
 * file back and for an end record.
 */
#pragma once
// Message files made in code for tests and benchmarks (the layouts are in
// formats/yakuza/message_file.h), laid out as a rebuild lays them out, so
// that a rebuild without translation gives the same bytes back.
#include <string>
#include <vector>

#include "common/endian.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/message_file.h"

namespace glossarion::msg_test {

struct Message {
    std::string text;
    std::vector<MsgFunction> functions;
};

struct Section {
    std::vector<Message> messages;
    // First layout: any bytes; second layout: a multiple of 12 bytes.
    std::vector<uint8_t> block;
};

struct Recipe {
    MsgLayout layout = MsgLayout::First;
    int generation = 1;  // 3 or 4 for the second layout
    std::vector<Section> sections;
    // First layout: any bytes; second layout: a multiple of 16 bytes.
    std::vector<uint8_t> extra;
    bool labelTable = true;
    std::vector<std::string> labels;
    std::vector<uint8_t> trailing;  // first layout only
};

inline std::vector<uint8_t> Build(const Recipe& recipe) {
    const bool first = recipe.layout == MsgLayout::First;
    // The header is 24 bytes in the first layout, 40 for generation 3 and 32 otherwise; header
    // bytes never written below stay 0xEE.
    const size_t table = first ? 24 : (recipe.generation == 3 ? 40 : 32);
    std::vector<uint8_t> out(table, 0xEE);
    auto put32 = [&](size_t at, size_t value) {
        StoreBE32(&out[at], static_cast<uint32_t>(value));
    };
    auto put16 = [&](size_t at, size_t value) {
        StoreBE16(&out[at], static_cast<uint16_t>(value));
    };
    auto append = [&](const auto& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    auto pad = [&] {
        while (out.size() % 4 != 0) out.push_back(0);
    };

    // The first layout keeps the section count in byte 3; the second keeps none, only the section
    // table offset (word 36 for generation 3, 28 otherwise), which equals the header size because
    // the records follow it at once.
    if (first)
        out[3] = static_cast<uint8_t>(recipe.sections.size());
    else
        put32(recipe.generation == 3 ? 36 : 28, table);
    for (size_t i = 0; i < recipe.sections.size(); ++i) {
        // Bytes 0-3 (block offset) and 4-7 (message table offset) are filled in later; byte 8 is
        // 0x5C in the first layout and the count of 12-byte block entries in the second, byte 9 is
        // the message count and byte 15 the section index.
        std::vector<uint8_t> record = {0, 0, 0,    0,    0,    0,    0,    0,
                                       0, 0, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, static_cast<uint8_t>(i)};
        record[8] = first ? 0x5C : static_cast<uint8_t>(recipe.sections[i].block.size() / 12);
        record[9] = static_cast<uint8_t>(recipe.sections[i].messages.size());
        append(record);
    }
    std::vector<size_t> tables;
    for (const Section& section : recipe.sections) {
        tables.push_back(out.size());
        // Reserves 12 bytes per message; the records need text offsets, which are known only once
        // the function tables and blocks are placed.
        out.resize(out.size() + 12 * section.messages.size());
    }
    std::vector<std::vector<size_t>> functions(recipe.sections.size());
    for (size_t i = 0; i < recipe.sections.size(); ++i) {
        for (const Message& message : recipe.sections[i].messages) {
            functions[i].push_back(out.size());
            for (const MsgFunction& f : message.functions) {
                // Each function becomes eight big-endian 16-bit words, 16 bytes, in this field
                // order.
                for (uint16_t v : {f.type, f.value, f.field2, f.position, f.signValue, f.tagLength,
                                   f.field6, f.field7}) {
                    out.push_back(static_cast<uint8_t>(v >> 8));
                    out.push_back(static_cast<uint8_t>(v));
                }
            }
        }
    }
    for (size_t i = 0; i < recipe.sections.size(); ++i) {
        // A section without a block keeps 0 as its block offset.
        if (recipe.sections[i].block.empty()) continue;
        put32(table + 16 * i, out.size());
        append(recipe.sections[i].block);
    }
    for (size_t i = 0; i < recipe.sections.size(); ++i) {
        put32(table + 16 * i + 4, tables[i]);
        for (size_t k = 0; k < recipe.sections[i].messages.size(); ++k) {
            const Message& message = recipe.sections[i].messages[k];
            const size_t record = tables[i] + 12 * k;
            // Record: 16-bit text length without the NUL, one-byte function count, 0x30 + k, then
            // the text and function-table offsets; the casts cut off lengths above 65535 and
            // counts above 255.
            put16(record, message.text.size());
            out[record + 2] = static_cast<uint8_t>(message.functions.size());
            out[record + 3] = static_cast<uint8_t>(0x30 + k);
            put32(record + 4, out.size());
            put32(record + 8, functions[i][k]);
            append(message.text);
            out.push_back(0);
        }
    }
    pad();
    size_t extra = 0;
    if (!recipe.extra.empty()) {
        extra = out.size();
        append(recipe.extra);
    }
    size_t labels = 0;
    if (recipe.labelTable) {
        // Padded again because a first-layout extra block may have any length; an absent extra
        // block or label table leaves its offset 0.
        pad();
        labels = out.size();
        out.resize(out.size() + 4 * recipe.labels.size());
        for (size_t i = 0; i < recipe.labels.size(); ++i) {
            put32(labels + 4 * i, out.size());
            append(recipe.labels[i]);
            out.push_back(0);
        }
    }
    if (first) {
        // First-layout header words: extra offset, 0x1234, label count, label table offset and
        // trailing offset, 0 when there is none.
        put32(8, extra);
        put16(12, 0x1234);
        put16(14, recipe.labels.size());
        put32(16, labels);
        put32(20, recipe.trailing.empty() ? 0 : out.size());
        append(recipe.trailing);
    } else {
        // Second layout: extra offset, the extra block's length in 16-byte records, label count
        // and label table offset.
        put32(12, extra);
        put16(16, recipe.extra.size() / 16);
        put16(18, recipe.labels.size());
        put32(20, labels);
    }
    return out;
}

inline MessageFile Read(const std::vector<uint8_t>& bytes, MsgLayout layout, int generation) {
    return ReadMessageFile(bytes, layout, generation, "test file");
}

// The generation's end type with value 1, field2 0 and the given position; the remaining fields
// are zero.
inline MsgFunction End(int generation, uint16_t position) {
    return {MsgFunctionTypesFor(generation).end, 1, 0, position};
}

}  // namespace glossarion::msg_test
