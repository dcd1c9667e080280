// Reading and writing the decoded package body (layout in KestrelInstaller.h).
#include "packages/package_body.h"

#include <limits>

#include "common/byte_cursor.h"
#include "common/cp1251.h"
#include "common/endian.h"
#include "common/errors.h"
#include "packages/package_index.h"

namespace glossarion {

namespace {

// Each entry needs at least its name length and its offset.
constexpr uint64_t kMinEntryBytes = 2 + 4;

// The name is converted to UTF-8 so that messages show it readably.
std::string EntryLabel(size_t index, const std::string& name) {
    return "entry " + std::to_string(index) + " (\"" + Cp1251ToUtf8(name) + "\")";
}

}  // namespace

// The checks run in order: size, count, names, offsets. Each failure throws FormatError prefixed
// with context.
PackageTable ParsePackageTable(std::span<const uint8_t> body, const std::string& context) {
    auto fail = [&context](const std::string& what) { throw FormatError(context + ": " + what); };
    if (body.size() > kMaxPackageBody) fail("the package body is larger than 4 GiB");
    if (body.size() < 8) {
        fail("the package body is " + std::to_string(body.size()) +
             " bytes, too short for its header and entry count");
    }
    ByteCursor cursor(body, context);
    PackageTable table;
    table.header = cursor.LE32();
    const uint32_t count = cursor.LE32();
    // count is widened to 64 bits, so this cannot overflow. A count of 1,000,000 needs at least
    // 6,000,000 bytes and is rejected here, before reserve allocates.
    if (count * kMinEntryBytes > cursor.Remaining()) {
        fail("the package claims " + std::to_string(count) + " entries, more than its " +
             std::to_string(cursor.Remaining()) + " remaining bytes can hold");
    }
    table.names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (cursor.Remaining() < 2) {
            fail("entry " + std::to_string(i) + ": the name length runs past the end");
        }
        const uint16_t length = cursor.LE16();
        // The length is checked before the name is read.
        if (length > cursor.Remaining()) {
            fail("entry " + std::to_string(i) + ": the name of " + std::to_string(length) +
                 " bytes runs past the end");
        }
        table.names.emplace_back(cursor.Text(length));
    }
    if (uint64_t{count} * 4 > cursor.Remaining()) {
        fail("the offsets of the " + std::to_string(count) + " entries run past the end");
    }
    // dataStart is the first byte after the offset table. For two names of 5 and 3 bytes it is 8 +
    // 7 + 5 + 8 = 28.
    table.dataStart = cursor.Position() + size_t{count} * 4;
    table.entries.resize(count);
    // Offsets must not decrease. Equal offsets are allowed and give empty entries.
    uint64_t previous = table.dataStart;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = cursor.LE32();
        std::string where = EntryLabel(i, table.names[i]) + ": offset " + std::to_string(offset);
        if (offset < table.dataStart) {
            fail(where + " lies inside the entry table (the data starts at " +
                 std::to_string(table.dataStart) + ")");
        }
        if (offset > body.size()) {
            fail(where + " lies past the end of the body (" + std::to_string(body.size()) +
                 " bytes)");
        }
        if (offset < previous) {
            fail(where + " comes before the previous entry's offset " + std::to_string(previous));
        }
        table.entries[i].offset = offset;
        previous = offset;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t end = i + 1 < count ? table.entries[i + 1].offset : body.size();
        // Each offset lies between dataStart (at least 8) and body.size() (at most 2^32), so each
        // size fits 32 bits.
        table.entries[i].size = static_cast<uint32_t>(end - table.entries[i].offset);
    }
    return table;
}

TInstaller ParsePackageBody(std::vector<uint8_t> body, const std::string& context) {
    // The table is parsed from body before body is moved into the MemoryStream, while the span
    // still points at valid bytes.
    PackageTable table = ParsePackageTable(body, context);
    TInstaller package;
    package.header = table.header;
    package.data = std::make_shared<MemoryStream>(std::move(body));
    package.names = std::make_shared<std::vector<std::string>>(std::move(table.names));
    package.substitutions = std::make_shared<std::vector<std::string>>();
    package.entries = std::make_shared<std::vector<PackageEntry>>(std::move(table.entries));
    // The index is built only after names is in place.
    IndexPackage(package);
    return package;
}

// The first pass sizes the table and the data, and the second writes them. For "a" with 3 bytes
// and "bc" with 0 bytes, the table is 8 + 7 + 8 = 23. The offsets are 23 and 26, and the body is
// 26 bytes.
std::vector<uint8_t> BuildPackageBody(uint32_t header, const std::vector<PackageFile>& files) {
    uint64_t tableSize = 8;
    uint64_t dataSize = 0;
    for (const PackageFile& file : files) {
        if (file.name.size() > std::numeric_limits<uint16_t>::max()) {
            throw FormatError("the entry name \"" + Cp1251ToUtf8(file.name) +
                              "\" is longer than 65535 bytes");
        }
        tableSize += 2 + file.name.size() + 4;
        dataSize += file.bytes.size();
    }
    // The last entry's offset must fit 32 bits even when it is empty.
    if (files.size() > std::numeric_limits<uint32_t>::max() ||
        tableSize + dataSize > std::numeric_limits<uint32_t>::max()) {
        throw FormatError("the package would be larger than its 32-bit offsets can address");
    }
    std::vector<uint8_t> body(static_cast<size_t>(tableSize + dataSize));
    uint8_t* table = body.data();
    StoreLE32(table, header);
    StoreLE32(table + 4, static_cast<uint32_t>(files.size()));
    table += 8;
    // This loop leaves table pointing at the offset table, which the next loop fills while it
    // copies each file's data at its offset.
    for (const PackageFile& file : files) {
        StoreLE16(table, static_cast<uint16_t>(file.name.size()));
        std::copy(file.name.begin(), file.name.end(), table + 2);
        table += 2 + file.name.size();
    }
    uint64_t offset = tableSize;
    for (const PackageFile& file : files) {
        StoreLE32(table, static_cast<uint32_t>(offset));
        table += 4;
        std::copy(file.bytes.begin(), file.bytes.end(),
                  body.begin() + static_cast<ptrdiff_t>(offset));
        offset += file.bytes.size();
    }
    return body;
}

}  // namespace glossarion
