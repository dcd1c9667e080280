/*
 * Builds a ".kes" patch by comparing the translated bytes with the original. Changes finds the
 * runs that differ, and MakePatch decides which neighbouring runs to merge by comparing their byte
 * costs. PatchBuilder then writes the skips and copies as little-endian command words after a
 * 4-byte header. Runs longer than 32767 bytes are split over several words. A translation shorter
 * than the original, or an original too large for the header, is carried whole instead.
 */
#include "formats/patch/patch_writer.h"

#include <algorithm>

#include "common/endian.h"
#include "formats/patch/patch_files.h"

namespace glossarion {

namespace {

constexpr uint32_t kWholeContent = 0xFFFFFFFF;
constexpr size_t kLongestRun = kKesCountMask;
constexpr size_t kWordSize = 2;

// Command words a run needs, at up to 32767 bytes per word, rounded up: 40000 bytes need 2 words
// and 0 bytes need none.
size_t Words(size_t length) { return (length + kLongestRun - 1) / kLongestRun; }
// A copy costs its bytes plus its words, while a skip costs only its words: CopyCost(5) = 7 and
// SkipCost(5) = 2.
size_t CopyCost(size_t length) { return length + kWordSize * Words(length); }
size_t SkipCost(size_t length) { return kWordSize * Words(length); }

class PatchBuilder {
public:
    // The header fills the 4 bytes reserved up front, and each command word is appended after it.
    explicit PatchBuilder(uint32_t header) : bytes_(4) { StoreLE32(bytes_.data(), header); }

    void Skip(size_t length) {
        // A length of 0 writes nothing. A skip of 70000 bytes becomes three words of 32767, 32767
        // and 4466.
        while (length > 0) {
            size_t n = std::min(length, kLongestRun);
            Word(kKesSkipBit | static_cast<uint16_t>(n));
            length -= n;
        }
    }

    void Copy(std::span<const uint8_t> run) {
        // Each word is followed directly by the n bytes it copies, which is how RunCommands reads
        // them back.
        while (!run.empty()) {
            size_t n = std::min(run.size(), kLongestRun);
            Word(static_cast<uint16_t>(n));
            bytes_.insert(bytes_.end(), run.begin(), run.begin() + static_cast<ptrdiff_t>(n));
            run = run.subspan(n);
        }
    }

    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    void Word(uint16_t word) {
        bytes_.resize(bytes_.size() + kWordSize);
        StoreLE16(bytes_.data() + bytes_.size() - kWordSize, word);
    }

    std::vector<uint8_t> bytes_;
};

// Finds runs of bytes that differ; every byte past the original's end
// differs, since it has to be copied.
class Changes {
public:
    Changes(std::span<const uint8_t> original, std::span<const uint8_t> translated)
        : original_(original), translated_(translated) {}

    // Positions past the original's end always count as changed, so the growth of a longer
    // translation is copied. Callers keep at below the translated size.
    bool Differs(size_t at) const {
        return at >= original_.size() || original_[at] != translated_[at];
    }

    // First changed byte at or after from, or the translated size.
    size_t NextChange(size_t from) const {
        while (from < translated_.size() && !Differs(from)) ++from;
        return from;
    }
    // First unchanged byte at or after from, or the translated size.
    size_t ChangeEnd(size_t from) const {
        while (from < translated_.size() && Differs(from)) ++from;
        return from;
    }

private:
    std::span<const uint8_t> original_;
    std::span<const uint8_t> translated_;
};

std::vector<uint8_t> WholeContent(std::span<const uint8_t> translated) {
    std::vector<uint8_t> bytes(4 + translated.size());
    StoreLE32(bytes.data(), kWholeContent);
    std::copy(translated.begin(), translated.end(), bytes.begin() + 4);
    return bytes;
}

}  // namespace

std::vector<uint8_t> MakePatch(std::span<const uint8_t> original,
                               std::span<const uint8_t> translated) {
    // Both cases go out whole under header 0xFFFFFFFF, which ApplyPatchFile applies without a size
    // check.
    if (translated.size() < original.size() || original.size() > kKesLargestCheckedSize) {
        return WholeContent(translated);
    }
    // The check above bounds the original's size, so the cast to u32 keeps its value.
    PatchBuilder patch(static_cast<uint32_t>(original.size()));
    Changes changes(original, translated);
    size_t position = 0;
    size_t start = changes.NextChange(0);
    while (start < translated.size()) {
        size_t end = changes.ChangeEnd(start);
        // A short unchanged run between two changes is cheaper copied along
        // than skipped, since the skip also splits the copy in two.
        for (;;) {
            size_t next = changes.NextChange(end);
            if (next == translated.size()) break;
            size_t nextEnd = changes.ChangeEnd(next);
            // With 3 changed bytes, a 1-byte gap and 3 more changed bytes, apart = 5 + 2 + 5 = 12
            // and the merged copy costs CopyCost(7) = 9, so the runs merge. With a 10-byte gap the
            // merged copy costs CopyCost(16) = 18, more than 12, so they stay apart.
            size_t apart = CopyCost(end - start) + SkipCost(next - end) + CopyCost(nextEnd - next);
            if (CopyCost(nextEnd - start) > apart) break;
            end = nextEnd;
        }
        // This skips from the end of the last copy, or from 0 the first time. When a change starts
        // at 0, the skip is empty and writes nothing.
        patch.Skip(start - position);
        patch.Copy(translated.subspan(start, end - start));
        position = end;
        start = changes.NextChange(end);
    }
    // A translation identical to its original yields the 4-byte header alone.
    return patch.Take();
}

}  // namespace glossarion
