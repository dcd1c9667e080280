// Reading a message file into memory. Nothing in the file is trusted: every
// table, text and block is checked to lie inside it before it is touched,
// and messages, texts, function tables and section blocks together may not
// claim more than a generous multiple of the file's size, so that records
// pointing many times at the same bytes cannot make the reader allocate
// without bound.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/endian.h"
#include "common/errors.h"
#include "formats/yakuza/message_file.h"

namespace glossarion {

namespace {

// Parses a message file of either layout into a MessageFile, copying every header, record, text,
// function list, block and label name out of the source bytes. ReadMessageFile builds a one-shot
// reader and calls ReadFirst or ReadSecond. Each of those reads the header, then calls
// ReadSections, which reads each section's message table through ReadMessages, and then reads the
// section blocks, the extra block and the labels. Every read goes through Range, which throws
// FormatError naming the part and its offset. Every allocation that shared offsets could multiply
// is charged through Claim to a budget of 64 times the file size.
constexpr size_t kFirstHeadSize = 24;
constexpr size_t kSectionRecordSize = 16;
constexpr size_t kMessageRecordSize = 12;
constexpr size_t kFunctionSize = 16;
constexpr size_t kSectionBlockEntrySize = 12;
constexpr size_t kExtraRecordSize = 16;
// Message tables, texts, function tables and blocks may be shared, but not
// this many times over.
constexpr uint64_t kSharingAllowance = 64;

// One reader serves one read: the budget is used up and firstTexts_ refilled as it goes. It keeps
// only a view of the bytes and a reference to context, so both must outlive it.
class MessageFileReader {
public:
    // The budget is 64 bytes per source byte, so a 1000-byte file may claim 64000 bytes of
    // messages, functions, blocks and labels in all.
    MessageFileReader(std::span<const uint8_t> bytes, const std::string& context)
        : bytes_(bytes), context_(context), budget_(kSharingAllowance * bytes.size()) {}

    // First layout: a 24-byte header whose byte 3 counts the sections, with the extra block offset
    // at 8, the label count at 14, the label table at 16 and the trailing block at 20, each offset
    // zero when absent. No block stores its size, so each ends where the next part begins.
    MessageFile ReadFirst() {
        MessageFile file;
        file.layout = MsgLayout::First;
        const std::span<const uint8_t> head = Range(0, kFirstHeadSize, "the header");
        file.head.assign(head.begin(), head.end());
        const uint32_t extra = LoadBE32(&head[8]);
        const uint16_t labelCount = LoadBE16(&head[14]);
        const uint32_t labels = LoadBE32(&head[16]);
        const uint32_t trailing = LoadBE32(&head[20]);
        // Sections are read before their blocks because FirstTextOffset needs the firstTexts_ that
        // ReadMessages fills.
        ReadSections(file, kFirstHeadSize, head[3]);

        for (size_t i = 0; i < file.sections.size(); ++i) {
            const uint32_t block = BlockOffset(file, i);
            if (block == 0) continue;
            // A block ends at the next section's block, or at the first message text when this is
            // the last section or the next has no block; blocks at 200 and 260 give section 0 a
            // 60-byte block.
            const uint32_t next = i + 1 < file.sections.size() ? BlockOffset(file, i + 1) : 0;
            const uint64_t end = next != 0 ? next : FirstTextOffset(i);
            if (end < block) {
                Fail("the block of section " + std::to_string(i) + " at offset " +
                     std::to_string(block) + " would end before it starts, at " +
                     std::to_string(end));
            }
            TakeBlock(file.sections[i], block, end - block, i);
        }
        if (extra != 0) {
            // The extra block ends at the label table, else at the trailing block, else at the end
            // of the file.
            const uint64_t end = labels != 0 ? labels : trailing != 0 ? trailing : bytes_.size();
            if (end < extra) {
                Fail("the extra block at offset " + std::to_string(extra) +
                     " would end before it starts, at " + std::to_string(end));
            }
            file.hasExtra = true;
            file.extra = Copy(extra, end - extra, "the extra block");
        }
        ReadLabels(file, labels, labelCount);
        if (trailing != 0) {
            file.hasTrailing = true;
            file.trailing =
                Copy(trailing, bytes_.size() - std::min<uint64_t>(trailing, bytes_.size()),
                     "the trailing block");
        }
        return file;
    }

    // Second layout: the header reaches up to the section table, whose offset is stored at byte 36
    // in generation 3 and at byte 28 in generation 4. Blocks and the extra block are sized by
    // stored entry counts rather than by their neighbours.
    MessageFile ReadSecond(int generation) {
        if (generation != 3 && generation != 4) {
            throw std::invalid_argument(
                "the second message-file layout serves generations 3 and 4");
        }
        MessageFile file;
        file.layout = MsgLayout::Second;
        const size_t word = generation == 3 ? 36 : 28;
        const uint32_t table = LoadBE32(Range(word, 4, "the section table offset").data());
        // The header must at least hold the offset word itself, so in generation 3 the section
        // table may start no earlier than 40.
        if (table < word + 4) {
            Fail("the section table offset " + std::to_string(table) +
                 " lies inside the header (it must be at least " + std::to_string(word + 4) + ")");
        }
        // The section count is not stored; it is the gap between the section table and the first
        // section's message table, read from bytes 4 to 8 of the first record. A table at 40 and a
        // first message table at 88 give 3 sections; the writer puts message tables directly after
        // the records, which keeps this gap exact.
        const uint32_t firstTable =
            LoadBE32(Range(uint64_t{table} + 4, 4, "the first section record").data());
        // Requiring firstTable above table rules out zero sections and keeps the subtraction below
        // from wrapping.
        if (firstTable <= table || (firstTable - table) % kSectionRecordSize != 0) {
            Fail("the first section's message table offset " + std::to_string(firstTable) +
                 " does not lie a whole number of 16-byte section records after the section "
                 "table at " +
                 std::to_string(table));
        }
        const std::span<const uint8_t> head = Range(0, table, "the header");
        file.head.assign(head.begin(), head.end());
        ReadSections(file, table, (firstTable - table) / kSectionRecordSize);

        for (size_t i = 0; i < file.sections.size(); ++i) {
            const uint32_t block = BlockOffset(file, i);
            if (block == 0) continue;
            // Byte 8 of the section record counts the block's 12-byte entries.
            TakeBlock(file.sections[i], block,
                      uint64_t{file.sections[i].record[8]} * kSectionBlockEntrySize, i);
        }
        const uint32_t extra = LoadBE32(&head[12]);
        if (extra != 0) {
            file.hasExtra = true;
            file.extra =
                Copy(extra, uint64_t{LoadBE16(&head[16])} * kExtraRecordSize, "the extra block");
        }
        ReadLabels(file, LoadBE32(&head[20]), LoadBE16(&head[18]));
        return file;
    }

private:
    // Reads count 16-byte records starting at at, keeping each raw record and reading its
    // messages. firstTexts_ is reset here, so it always matches the sections just read.
    void ReadSections(MessageFile& file, uint64_t at, uint64_t count) {
        const std::span<const uint8_t> records =
            Range(at, count * kSectionRecordSize, "the section records");
        file.sections.resize(static_cast<size_t>(count));
        firstTexts_.assign(static_cast<size_t>(count), std::nullopt);
        for (size_t i = 0; i < file.sections.size(); ++i) {
            MsgSection& section = file.sections[i];
            std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(i * kSectionRecordSize),
                        kSectionRecordSize, section.record.begin());
            ReadMessages(section, i);
        }
    }

    // The section record gives the message table offset at bytes 4 to 8 and a one-byte message
    // count at byte 9, so a section holds at most 255 messages. Each 12-byte message record holds
    // a 16-bit text length, a function count, one carried byte, the text offset and the function
    // table offset.
    void ReadMessages(MsgSection& section, size_t index) {
        const std::string where = "section " + std::to_string(index);
        const uint32_t table = LoadBE32(&section.record[4]);
        const uint8_t count = section.record[9];
        const std::span<const uint8_t> records =
            Range(table, count * kMessageRecordSize, "the message table of " + where);
        section.messages.resize(count);
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* record = &records[k * kMessageRecordSize];
            const std::string what = where + ", message " + std::to_string(k);
            MsgMessage& message = section.messages[k];
            const uint16_t length = LoadBE16(record);
            const uint8_t functions = record[2];
            message.carried = record[3];
            const uint32_t text = LoadBE32(record + 4);
            const uint32_t table = LoadBE32(record + 8);
            // Only the first message's text offset is kept, as a candidate start of the texts for
            // FirstTextOffset.
            if (k == 0) firstTexts_[index] = text;
            // A message costs its record in memory even when its text and
            // functions are empty, and many sections may share one table.
            Claim(sizeof(MsgMessage) + length + uint64_t{functions} * kFunctionSize, what);
            // The claim comes before the copies, so a file over budget fails before anything is
            // allocated for this message.
            const std::span<const uint8_t> bytes = Range(text, length, "the text of " + what);
            message.text.assign(bytes.begin(), bytes.end());
            const std::span<const uint8_t> list =
                Range(table, functions * kFunctionSize, "the function table of " + what);
            message.functions.resize(functions);
            for (size_t f = 0; f < functions; ++f) {
                const uint8_t* p = &list[f * kFunctionSize];
                // The eight big-endian 16-bit fields go into MsgFunction in file order.
                message.functions[f] = {LoadBE16(p),      LoadBE16(p + 2), LoadBE16(p + 4),
                                        LoadBE16(p + 6),  LoadBE16(p + 8), LoadBE16(p + 10),
                                        LoadBE16(p + 12), LoadBE16(p + 14)};
            }
        }
    }

    // Section blocks of the first layout end where the texts begin: at the
    // first text of the first section, or, when that section has no
    // messages, at the first text of the file.
    uint64_t FirstTextOffset(size_t section) const {
        // Sections are scanned in order and the first that recorded a text wins; sections without
        // messages hold nullopt and are skipped.
        for (const std::optional<uint32_t>& text : firstTexts_) {
            if (text) return *text;
        }
        // Fail never returns, so no value is needed after the loop.
        Fail("section " + std::to_string(section) +
             " has a block but the file has no text to tell where the block ends");
    }

    static uint32_t BlockOffset(const MessageFile& file, size_t section) {
        return LoadBE32(&file.sections[section].record[0]);
    }

    // The range is checked before the budget is charged, so a block past the end is reported as
    // such rather than as overspending.
    void TakeBlock(MsgSection& section, uint64_t offset, uint64_t size, size_t index) {
        const std::string what = "the block of section " + std::to_string(index);
        const std::span<const uint8_t> bytes = Range(offset, size, what);
        Claim(size, what);
        section.hasBlock = true;
        section.block.assign(bytes.begin(), bytes.end());
    }

    // A zero table offset means no labels. Each 4-byte entry points at a NUL-terminated name
    // anywhere in the file, and the name is copied without its NUL.
    void ReadLabels(MessageFile& file, uint32_t table, uint16_t count) {
        if (table == 0) return;
        file.hasLabels = true;
        const std::span<const uint8_t> offsets =
            Range(table, uint64_t{count} * 4, "the label table");
        file.labels.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t name = LoadBE32(&offsets[i * 4]);
            const std::string what = "label " + std::to_string(i);
            // Checked before begin is formed, so the iterator never goes past the end.
            if (name >= bytes_.size()) {
                Fail("the name of " + what + " at offset " + std::to_string(name) +
                     " lies past the end of the file (" + std::to_string(bytes_.size()) +
                     " bytes)");
            }
            const auto begin = bytes_.begin() + name;
            const auto end = std::find(begin, bytes_.end(), uint8_t{0});
            if (end == bytes_.end()) {
                Fail("the name of " + what + " at offset " + std::to_string(name) +
                     " has no NUL before the end of the file");
            }
            // Only the name's length is charged, since many entries may point at one name.
            Claim(static_cast<uint64_t>(end - begin), what);
            file.labels[i].assign(begin, end);
        }
    }

    std::span<const uint8_t> Range(uint64_t offset, uint64_t size, const std::string& what) const {
        // Comparing size with the room left after offset avoids the overflow that offset + size
        // could reach. In a 100-byte file, 20 bytes at 90 fail because only 10 remain, while 0
        // bytes at 100 pass.
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            Fail(what + " (" + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                 ") runs past the end of the file (" + std::to_string(bytes_.size()) + " bytes)");
        }
        // Both values are at most the file size here, so the casts to size_t lose nothing.
        return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
    }

    std::vector<uint8_t> Copy(uint64_t offset, uint64_t size, const std::string& what) const {
        const std::span<const uint8_t> range = Range(offset, size, what);
        return {range.begin(), range.end()};
    }

    void Claim(uint64_t size, const std::string& what) {
        // Checked before subtracting, so budget_ never wraps below zero; a claim equal to what
        // remains still passes.
        if (size > budget_) {
            Fail(what + ": the messages, texts, function tables and blocks of the file add up "
                        "to more than " +
                 std::to_string(kSharingAllowance) + " times its size");
        }
        budget_ -= size;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(context_ + ": " + what);
    }

    std::span<const uint8_t> bytes_;
    // A reference, so the caller's string must outlive the reader.
    const std::string& context_;
    uint64_t budget_;
    // Set by ReadMessages for sections with at least one message, and nullopt otherwise.
    std::vector<std::optional<uint32_t>> firstTexts_;  // per section
};

}  // namespace

// Generations 3 and 4 use the second layout; every other value, unknown ones included, uses the
// first.
MsgLayout MessageLayoutFor(int generation) {
    return generation == 3 || generation == 4 ? MsgLayout::Second : MsgLayout::First;
}

MessageFile ReadMessageFile(std::span<const uint8_t> bytes, MsgLayout layout, int generation,
                            const std::string& context) {
    MessageFileReader reader(bytes, context);
    // ReadSecond throws invalid_argument for any generation but 3 and 4, even when the Second
    // layout is asked for directly.
    return layout == MsgLayout::First ? reader.ReadFirst() : reader.ReadSecond(generation);
}

}  // namespace glossarion
