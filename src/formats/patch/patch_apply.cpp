#include "formats/patch/patch_files.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/byte_cursor.h"
#include "common/cp1251.h"
#include "common/memory_stream.h"

namespace glossarion {

namespace {

std::string Hex8(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08" PRIX64, value);
    return text;
}

// Runs the commands of a ".kes" body over output, which holds the
// untranslated file. A skip may carry the position past the end of the
// output; a copy after it fills the gap with zero bytes, so the result never
// depends on what memory held before. Because skips cost two bytes each and
// can each move 32767 bytes, a damaged patch could ask for gigabytes of zero
// fill: the output may grow past the untranslated size by at most the size
// of the patch itself, which is all that a patch without gaps can add.
void RunCommands(ByteCursor& body, std::vector<uint8_t>& output, uint64_t limit) {
    uint64_t position = 0;
    while (body.Remaining() > 0) {
        if (body.Remaining() == 1) {
            body.Fail("a lone byte at offset " + std::to_string(body.Position()) +
                      " where a command word should start");
        }
        size_t commandOffset = body.Position();
        uint16_t word = body.LE16();
        uint16_t count = word & kKesCountMask;
        if (word & kKesSkipBit) {
            position += count;
            continue;
        }
        if (count > body.Remaining()) {
            body.Fail("the copy of " + std::to_string(count) + " bytes at offset " +
                      std::to_string(commandOffset) + " runs past the end of the entry (" +
                      std::to_string(body.Remaining()) + " bytes remain)");
        }
        uint64_t end = position + count;
        if (end > limit) {
            body.Fail("the copy at offset " + std::to_string(commandOffset) +
                      " would make the file " + std::to_string(end) +
                      " bytes long, more than the untranslated size plus the patch's own size (" +
                      std::to_string(limit) + ")");
        }
        std::span<const uint8_t> bytes = body.Bytes(count);
        if (end > output.size()) output.resize(static_cast<size_t>(end));
        if (count > 0) std::memcpy(output.data() + position, bytes.data(), count);
        position = end;
    }
}

std::unique_ptr<MemoryStream> ReadWhole(std::unique_ptr<Stream> source) {
    source->Seek(0, SeekOrigin::Begin);
    return std::make_unique<MemoryStream>(source->ReadBytes(source->Size()));
}

std::string EntryContext(const TInstaller& package, int index) {
    return "patch entry \"" + Cp1251ToUtf8((*package.names)[static_cast<size_t>(index)]) + "\"";
}

}  // namespace

std::unique_ptr<Stream> ApplyPatchFile(const TInstaller& package, std::unique_ptr<Stream> source,
                                       std::string_view name, std::vector<std::string>& log,
                                       int store) {
    std::string fileName(name);
    int replacement = FindEntry(package, fileName + ".ker", store);
    if (replacement >= 0) {
        std::span<const uint8_t> bytes = EntryBytes(package, replacement);
        source.reset();
        return std::make_unique<MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    int patch = FindEntry(package, fileName + ".kes", store);
    if (patch < 0) {
        log.push_back(Utf8ToCp1251("В пакете перевода нет файла для ") + fileName +
                      Utf8ToCp1251(" (.ker или .kes); файл оставлен без изменений."));
        return ReadWhole(std::move(source));
    }

    std::span<const uint8_t> entry = EntryBytes(package, patch);
    ByteCursor body(entry, EntryContext(package, patch));
    if (entry.size() < 4) body.Fail("too short for its 4-byte header");
    uint32_t header = body.LE32();

    if (header > kKesLargestCheckedSize) {
        std::span<const uint8_t> content = body.Bytes(body.Remaining());
        source.reset();
        return std::make_unique<MemoryStream>(std::vector<uint8_t>(content.begin(), content.end()));
    }
    auto result = ReadWhole(std::move(source));
    if (result->Size() != header) {
        log.push_back(Hex8(header) + " <> " + Hex8(result->Size()));
        log.push_back(Utf8ToCp1251(
            "Исходный файл не является оригинальным. По завершению установки удалите перевод, "
            "проверьте целостной файлов игры в Steam и установите перевод заново."));
        return result;
    }
    RunCommands(body, result->Vector(), uint64_t{header} + entry.size());
    return result;
}

}  // namespace glossarion
