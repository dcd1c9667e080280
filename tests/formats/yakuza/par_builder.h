#pragma once
// PAR archives made in code for tests and benchmarks (the layout is in
// formats/yakuza/par_archive.h). Files are given by their path inside the
// archive; the builder makes a root folder "." and the folders below it,
// numbered breadth first so that children and files of each folder are
// consecutive.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/memory_stream.h"
#include "common/stream.h"

namespace glossarion::par_test {

struct Entry {
    std::string path;             // backslashes, below the root
    std::vector<uint8_t> stored;  // the bytes in the data area
    uint32_t storedFlag = 0;
    // The plain size in the record; for a plain entry its stored size.
    uint32_t plainSize = 0;
};

struct Layout {
    // Each entry at a multiple of 2048 (as the games ship them), or packed
    // one after another straight after the tables.
    bool aligned = true;
    // Bytes left between the name fields and the folder table.
    uint32_t tableGap = 0;
    // The file table before the folder table.
    bool fileTableFirst = false;
};

// The further 16 bytes of folder and file records, distinct per record so
// that a test sees any that moved or changed.
inline std::array<uint8_t, 16> FolderExtra(size_t index) {
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0xF0 ^ (index * 16 + i));
    return bytes;
}
inline std::array<uint8_t, 16> FileExtra(size_t index) {
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x5A ^ (index * 16 + i));
    return bytes;
}

struct Built {
    std::vector<std::string> paths;  // file paths in table order
    std::vector<uint32_t> offsets;   // data offsets in table order
};

// Writes the archive into out (empty, at 0).
inline Built WriteArchive(Stream& out, const std::vector<Entry>& entries,
                          const Layout& layout = {}) {
    struct Folder {
        std::string name;
        std::vector<std::string> children;  // full folder paths
        std::vector<size_t> files;          // entry indices
    };
    std::map<std::string, Folder> folders;  // by full path; "" is the root
    folders[""].name = ".";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i].path;
        std::string parent;
        size_t start = 0;
        for (size_t slash = path.find('\\'); slash != std::string::npos;
             slash = path.find('\\', start)) {
            std::string folder = path.substr(0, slash);
            if (!folders.contains(folder)) {
                folders[folder].name = path.substr(start, slash - start);
                folders[parent].children.push_back(folder);
            }
            parent = folder;
            start = slash + 1;
        }
        folders[parent].files.push_back(i);
    }

    // Breadth first: every folder's children get consecutive indices.
    std::vector<std::string> order = {""};
    for (size_t i = 0; i < order.size(); ++i) {
        for (const std::string& child : folders[order[i]].children) order.push_back(child);
    }
    std::map<std::string, uint32_t> folderIndex;
    for (size_t i = 0; i < order.size(); ++i) folderIndex[order[i]] = static_cast<uint32_t>(i);
    std::vector<size_t> fileOrder;
    std::vector<uint32_t> firstFile;
    for (const std::string& folder : order) {
        firstFile.push_back(static_cast<uint32_t>(fileOrder.size()));
        for (size_t entry : folders[folder].files) fileOrder.push_back(entry);
    }

    const auto folderCount = static_cast<uint32_t>(order.size());
    const auto fileCount = static_cast<uint32_t>(fileOrder.size());
    const uint32_t namesEnd = 32 + 64 * (folderCount + fileCount) + layout.tableGap;
    const uint32_t folderTable = layout.fileTableFirst ? namesEnd + 32 * fileCount : namesEnd;
    const uint32_t fileTable = layout.fileTableFirst ? namesEnd : namesEnd + 32 * folderCount;
    const uint32_t tablesEnd = namesEnd + 32 * (folderCount + fileCount);

    std::vector<uint8_t> head(tablesEnd);
    std::copy_n("PARC\x02\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00", 16, head.begin());
    StoreBE32(&head[16], folderCount);
    StoreBE32(&head[20], folderTable);
    StoreBE32(&head[24], fileCount);
    StoreBE32(&head[28], fileTable);
    auto putName = [&](size_t field, const std::string& name) {
        std::copy(name.begin(), name.end(), head.begin() + 32 + 64 * static_cast<long>(field));
    };
    for (uint32_t i = 0; i < folderCount; ++i) {
        const Folder& folder = folders[order[i]];
        putName(i, folder.name);
        uint8_t* record = &head[folderTable + 32 * i];
        const uint32_t firstChild = folder.children.empty() ? 0 : folderIndex[folder.children[0]];
        StoreBE32(record, static_cast<uint32_t>(folder.children.size()));
        StoreBE32(record + 4, firstChild);
        StoreBE32(record + 8, static_cast<uint32_t>(folder.files.size()));
        StoreBE32(record + 12, firstFile[i]);
        const auto extra = FolderExtra(i);
        std::copy(extra.begin(), extra.end(), record + 16);
    }

    Built built;
    uint64_t position = tablesEnd;
    for (uint32_t i = 0; i < fileCount; ++i) {
        const Entry& entry = entries[fileOrder[i]];
        const std::string& path = entry.path;
        putName(folderCount + i, path.substr(path.rfind('\\') + 1));
        if (layout.aligned) position = (position + 2047) / 2048 * 2048;
        uint8_t* record = &head[fileTable + 32 * i];
        StoreBE32(record, entry.storedFlag);
        StoreBE32(record + 4, entry.storedFlag == 0 ? static_cast<uint32_t>(entry.stored.size())
                                                    : entry.plainSize);
        StoreBE32(record + 8, static_cast<uint32_t>(entry.stored.size()));
        StoreBE32(record + 12, static_cast<uint32_t>(position));
        const auto extra = FileExtra(i);
        std::copy(extra.begin(), extra.end(), record + 16);
        built.paths.push_back(path);
        built.offsets.push_back(static_cast<uint32_t>(position));
        position += entry.stored.size();
    }

    out.Write(head.data(), head.size());
    for (uint32_t i = 0; i < fileCount; ++i) {
        const std::vector<uint8_t>& stored = entries[fileOrder[i]].stored;
        out.Seek(built.offsets[i], SeekOrigin::Begin);
        out.Write(stored.data(), stored.size());
    }
    if (layout.aligned && out.Size() % 2048 != 0) out.SetSize((out.Size() + 2047) / 2048 * 2048);
    return built;
}

inline std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries,
                                         const Layout& layout = {}) {
    MemoryStream out;
    WriteArchive(out, entries, layout);
    return out.TakeBytes();
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace glossarion::par_test
