// "pac_encount" data files: groups of message blocks behind two levels of
// offset tables. Big-endian:
//   0    2     group count G
//   12   8 G   groups: 4 bytes, offset of the group's slot table
//   slot table: 8 slots of 12 bytes: message count n, offset of the slot's
//     block list (0 = empty slot), 4 bytes
//   block list: n offsets, each of one message block (0 = none)
// The blocks, group by group, slot by slot and list entry by list entry,
// are numbered from 0; each runs to the next block that is present, the
// last to the end of the file. A rebuild carries everything before the
// first block and writes the blocks' new offsets into the lists.
//
// Only the lists are rewritten, so every table must lie before the first
// block, lists must not share bytes, and blocks must come in the order of
// their numbers: anything else is refused rather than rebuilt wrongly.
#include <algorithm>

#include "common/cp1251.h"
#include "common/endian.h"
#include "common/memory_stream.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/pac_file.h"

namespace glossarion {

namespace {

constexpr uint64_t kGroupTable = 12;
constexpr size_t kGroupSize = 8;
constexpr size_t kSlots = 8;
constexpr size_t kSlotSize = 12;

struct BlockList {
    uint32_t at;
    uint32_t count;
    std::string what;
};

struct Layout {
    std::vector<BlockList> lists;
    std::vector<uint32_t> offsets;     // of every block in number order, 0 for none
    uint64_t tablesEnd = kGroupTable;  // where the last table ends
};

Layout ReadLayout(const PacSource& in) {
    Layout layout;
    const uint16_t groupCount = LoadBE16(in.Range(0, 2, "the group count").data());
    const std::span<const uint8_t> groups =
        in.Range(kGroupTable, uint64_t{groupCount} * kGroupSize, "the group table");
    layout.tablesEnd = kGroupTable + groups.size();
    for (size_t g = 0; g < groupCount; ++g) {
        const uint32_t slotTable = LoadBE32(&groups[g * kGroupSize + 4]);
        const std::string group = "group " + std::to_string(g);
        const std::span<const uint8_t> slots =
            in.Range(slotTable, kSlots * kSlotSize, "the slot table of " + group);
        layout.tablesEnd = std::max<uint64_t>(layout.tablesEnd, slotTable + slots.size());
        for (size_t s = 0; s < kSlots; ++s) {
            const uint32_t count = LoadBE32(&slots[s * kSlotSize]);
            const uint32_t at = LoadBE32(&slots[s * kSlotSize + 4]);
            if (at == 0) continue;
            std::string what = "the block list of " + group + ", slot " + std::to_string(s);
            const uint64_t size = uint64_t{count} * 4;
            in.Range(at, size, what);
            layout.tablesEnd = std::max<uint64_t>(layout.tablesEnd, at + size);
            layout.lists.push_back({at, count, std::move(what)});
        }
    }

    // Lists that share bytes would be overwritten by each other; apart,
    // they cannot hold more offsets than the file has words.
    std::vector<const BlockList*> byOffset;
    for (const BlockList& list : layout.lists) byOffset.push_back(&list);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const BlockList* a, const BlockList* b) { return a->at < b->at; });
    for (size_t i = 1; i < byOffset.size(); ++i) {
        const BlockList& before = *byOffset[i - 1];
        if (uint64_t{before.at} + uint64_t{before.count} * 4 > byOffset[i]->at) {
            in.Fail(before.what + " and " + byOffset[i]->what + " share bytes at offset " +
                    std::to_string(byOffset[i]->at));
        }
    }
    for (const BlockList& list : layout.lists) {
        const std::span<const uint8_t> entries =
            in.Range(list.at, uint64_t{list.count} * 4, list.what);
        for (size_t k = 0; k < list.count; ++k) layout.offsets.push_back(LoadBE32(&entries[k * 4]));
    }
    return layout;
}

}  // namespace

std::unique_ptr<Stream> ImportPacEncountFile(const TInstaller& package,
                                             std::unique_ptr<Stream> source,
                                             std::string_view folder, std::string_view fileName,
                                             ProgressBar& nestedBar, int textGeneration,
                                             bool gogVariant) {
    const std::string context = Cp1251ToUtf8(std::string(folder) + std::string(fileName));
    source->Seek(0, SeekOrigin::Begin);
    const std::vector<uint8_t> bytes = source->ReadBytes(source->Size());
    source.reset();
    const PacSource in(bytes, context);
    const Layout layout = ReadLayout(in);
    const std::vector<uint32_t>& offsets = layout.offsets;

    // Blocks that are absent (offset 0) take no part in the sizes.
    std::vector<uint64_t> ends(offsets.size(), in.Size());
    std::optional<size_t> first;
    std::optional<size_t> previous;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0) continue;
        if (previous) {
            if (offsets[i] < offsets[*previous]) {
                in.Fail("block " + std::to_string(i) + " at offset " + std::to_string(offsets[i]) +
                        " lies before block " + std::to_string(*previous) + " at offset " +
                        std::to_string(offsets[*previous]) +
                        ": the blocks must come in the order of their numbers");
            }
            ends[*previous] = offsets[i];
        } else {
            first = i;
        }
        previous = i;
    }
    const uint64_t headEnd = first ? offsets[*first] : in.Size();
    if (layout.tablesEnd > headEnd) {
        in.Fail("the offset tables run to offset " + std::to_string(layout.tablesEnd) +
                ", past the first message block at " + std::to_string(headEnd));
    }

    const std::span<const uint8_t> head = in.Range(0, headEnd, "the head");
    std::vector<uint8_t> out(head.begin(), head.end());
    std::vector<uint32_t> newOffsets(offsets.size(), 0);
    nestedBar.SetMax(static_cast<int64_t>(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
        nestedBar.SetPosition(static_cast<int64_t>(i));
        if (offsets[i] == 0) continue;
        const std::span<const uint8_t> block =
            in.Range(offsets[i], ends[i] - offsets[i], "block " + std::to_string(i));
        newOffsets[i] = PadPacOutput(out, context);
        std::optional<std::vector<uint8_t>> imported =
            ImportPacBlock(package, block, PacBlockTextName(folder, fileName, i, ".txt"),
                           textGeneration, gogVariant);
        if (imported) {
            out.insert(out.end(), imported->begin(), imported->end());
        } else {
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    PacOffset(out, context);

    size_t number = 0;
    for (const BlockList& list : layout.lists) {
        for (size_t k = 0; k < list.count; ++k)
            StoreBE32(&out[list.at + k * 4], newOffsets[number++]);
    }
    nestedBar.SetPosition(static_cast<int64_t>(offsets.size()));
    return std::make_unique<MemoryStream>(std::move(out));
}

}  // namespace glossarion
