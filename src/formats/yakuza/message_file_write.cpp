// Laying a message file out again. Every offset is fresh, the message
// tables included: they follow the section records directly whatever the
// source said, so no table can land on top of another part.
#include "common/endian.h"
#include "common/errors.h"
#include "formats/yakuza/message_file.h"

namespace glossarion {

namespace {

// Serialises a MessageFile back to bytes. The header and raw section records are copied first,
// then zero-filled space is reserved for every message table. Function tables, section blocks and
// NUL-terminated texts follow, and each message record is filled in as its text is placed. Zero
// padding to 4 bytes comes before the extra block and the label table, and labels and the trailing
// block end the file. Only then are the section records' block and table offsets and the header's
// offsets written, at positions that depend on the layout.
constexpr size_t kSectionRecordSize = 16;
constexpr size_t kMessageRecordSize = 12;
constexpr size_t kFunctionSize = 16;
// A message record counts its functions in one byte.
constexpr uint8_t kMaxFunctions = 255;

// Holds references to the file and the context, which must outlive it.
class MessageFileWriter {
public:
    MessageFileWriter(const MessageFile& file, const std::string& context)
        : file_(file), context_(context) {}

    std::vector<uint8_t> Write() {
        Append(file_.head);
        // Remembered so the records can be patched once every offset is known.
        const size_t recordsAt = out_.size();
        for (const MsgSection& section : file_.sections) Append(section.record);

        std::vector<uint32_t> tables;
        for (const MsgSection& section : file_.sections) {
            // Each section's table starts right after the previous one, the first right after the
            // section records, even for sections with no messages.
            tables.push_back(Here());
            out_.resize(out_.size() + section.messages.size() * kMessageRecordSize);
        }

        std::vector<std::vector<uint32_t>> functionTables(file_.sections.size());
        for (size_t i = 0; i < file_.sections.size(); ++i) {
            for (size_t k = 0; k < file_.sections[i].messages.size(); ++k) {
                const MsgMessage& message = file_.sections[i].messages[k];
                if (message.functions.size() > kMaxFunctions) {
                    Fail(Where(i, k) + " would have " + std::to_string(message.functions.size()) +
                         " function records, more than the 255 its record can count");
                }
                // Recorded even for a message with no functions, which then points at wherever the
                // next table or block begins.
                functionTables[i].push_back(Here());
                for (const MsgFunction& f : message.functions) {
                    for (uint16_t field : {f.type, f.value, f.field2, f.position, f.signValue,
                                           f.tagLength, f.field6, f.field7}) {
                        AppendBE16(field);
                    }
                }
            }
        }

        // Zero marks a section without a block, which the reader also takes to mean no block.
        std::vector<uint32_t> blocks(file_.sections.size(), 0);
        for (size_t i = 0; i < file_.sections.size(); ++i) {
            if (!file_.sections[i].hasBlock) continue;
            blocks[i] = Here();
            Append(file_.sections[i].block);
        }

        for (size_t i = 0; i < file_.sections.size(); ++i) {
            for (size_t k = 0; k < file_.sections[i].messages.size(); ++k) {
                const MsgMessage& message = file_.sections[i].messages[k];
                // The stored length excludes the NUL appended below, so 65535 bytes of text still
                // fit.
                if (message.text.size() > UINT16_MAX) {
                    Fail(Where(i, k) + " would have a text of " +
                         std::to_string(message.text.size()) +
                         " bytes, more than the 65535 its record can give");
                }
                const uint32_t text = Here();
                Append(message.text);
                out_.push_back(0);
                // The pointer is taken only after this message's text is appended, because
                // appending can reallocate out_ and leave an earlier pointer dangling.
                uint8_t* record = &out_[tables[i] + k * kMessageRecordSize];
                StoreBE16(record, static_cast<uint16_t>(message.text.size()));
                record[2] = static_cast<uint8_t>(message.functions.size());
                record[3] = message.carried;
                StoreBE32(record + 4, text);
                StoreBE32(record + 8, functionTables[i][k]);
            }
        }
        Pad();

        // When hasExtra is false the header gets 0 here.
        const uint32_t extra = file_.hasExtra ? Here() : 0;
        Append(file_.extra);

        uint32_t labels = 0;
        if (file_.hasLabels) {
            Pad();
            labels = Here();
            out_.resize(out_.size() + file_.labels.size() * 4);
            for (size_t i = 0; i < file_.labels.size(); ++i) {
                // Each table entry gets the offset its name is about to start at, and the name is
                // then written with a NUL.
                StoreBE32(&out_[labels + i * 4], Here());
                Append(file_.labels[i]);
                out_.push_back(0);
            }
        }

        const uint32_t trailing = file_.hasTrailing ? Here() : 0;
        Append(file_.trailing);
        Here();  // the file's end must be addressable too

        // Only bytes 0 to 8 of each record are rewritten; the rest, counts included, stay as
        // copied from the source record.
        for (size_t i = 0; i < file_.sections.size(); ++i) {
            uint8_t* record = &out_[recordsAt + i * kSectionRecordSize];
            StoreBE32(record, blocks[i]);
            StoreBE32(record + 4, tables[i]);
        }
        // The first layout keeps extra, labels and trailing at header bytes 8, 16 and 20. The
        // second has extra at 12 and labels at 20 and stores no trailing offset.
        if (file_.layout == MsgLayout::First) {
            StoreBE32(&out_[8], extra);
            StoreBE32(&out_[16], labels);
            StoreBE32(&out_[20], trailing);
        } else {
            StoreBE32(&out_[12], extra);
            StoreBE32(&out_[20], labels);
        }
        return std::move(out_);
    }

private:
    template <typename Bytes>
    void Append(const Bytes& bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

    void AppendBE16(uint16_t value) {
        out_.push_back(static_cast<uint8_t>(value >> 8));
        out_.push_back(static_cast<uint8_t>(value));
    }

    // Aligns the next part to 4 bytes with zeros.
    void Pad() {
        while (out_.size() % 4 != 0) out_.push_back(0);
    }

    // The current output position as a 32-bit offset.
    uint32_t Here() const {
        // Checked on every offset taken, so no stored 32-bit offset is truncated.
        if (out_.size() > UINT32_MAX) Fail("the rebuilt file would pass 4 GiB");
        return static_cast<uint32_t>(out_.size());
    }

    static std::string Where(size_t section, size_t message) {
        return "section " + std::to_string(section) + ", message " + std::to_string(message);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw FormatError(context_ + ": " + what);
    }

    const MessageFile& file_;
    const std::string& context_;
    std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> WriteMessageFile(const MessageFile& file, const std::string& context) {
    return MessageFileWriter(file, context).Write();
}

}  // namespace glossarion
