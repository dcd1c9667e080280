/*
 * Checks ProcessParArchive, which copies a PAR archive from a source stream to a destination and
 * applies the patches of a package to the entries it covers. Walk feeds it an in-memory archive
 * and collects the output and log. Tables, Plain, FileAt and Data read the result back through
 * ReadParArchive and ReadParFile. The tests pin down several behaviours: the layout of rewritten
 * data in reverse table order at 2048-byte boundaries, flags and sizes of uncovered entries kept
 * as they were, covered entries stored unpacked, recursion into nested archives, the progress bar
 * calls, the 16-level and 4 GiB limits, and detection of armp tables by content.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/endian.h"
#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/par_builder.h"
#include "formats/yakuza/sllz_builder.h"
#include "formats/patch/patch_test_support.h"
#include "formats/patch/patch_writer.h"
#include "support/expect_error.h"

namespace glossarion {
namespace {

using test::ExpectError;

using par_test::Bytes;
using patch_test::MakePackage;

// Records every call made on it, for the tests of which bar moves.
class RecordingBar final : public TKesTntProgressBar {
public:
    // Each override records the call and then forwards it to the base, so the bar still keeps its
    // real state.
    void SetMax(int64_t max) override {
        Record("max " + std::to_string(max));
        TKesTntProgressBar::SetMax(max);
    }
    void SetPosition(int64_t position) override {
        Record("at " + std::to_string(position));
        TKesTntProgressBar::SetPosition(position);
    }
    // The base Advance moves the bar through SetPosition. inside_ suppresses that inner record, so
    // each step appears as a single "+n" entry.
    void Advance(int64_t amount) override {
        Record("+" + std::to_string(amount));
        inside_ = true;  // the base moves through SetPosition
        TKesTntProgressBar::Advance(amount);
        inside_ = false;
    }
    // The calls in order, as text such as "max 2", "at 0" or "+1".
    std::vector<std::string> calls;

private:
    void Record(std::string call) {
        if (!inside_) calls.push_back(std::move(call));
    }
    bool inside_ = false;
};

// A null bar makes Walk use a bar of its own that nobody inspects. gog selects the patches under
// "_gog\". reportFound makes the walk write a line to the log for each covered entry it finds.
struct WalkOptions {
    bool gog = false;
    bool reportFound = false;
    ProgressBar* current = nullptr;
    ProgressBar* nested = nullptr;
};

struct Walked {
    std::vector<uint8_t> bytes;
    std::vector<std::string> log;
};

// The archive is given as data\stage.par under the game folder /games/yakuza, so package paths for
// its entries begin with "data\stage\".
Walked Walk(const TInstaller& package, const std::vector<uint8_t>& archive,
            const WalkOptions& options = {}) {
    TKesTntProgressBar current;
    TKesTntProgressBar nested;
    MemoryStream destination;
    Walked walked;
    ProcessParArchive(package, std::make_unique<MemoryStream>(archive), destination,
                      "/games/yakuza", "data\\stage.par",
                      options.current ? *options.current : current,
                      options.nested ? *options.nested : nested, walked.log, 0, 0, options.gog,
                      options.reportFound);
    // Only the destination bytes and the log are returned. Source and bars go out of scope with
    // the call.
    walked.bytes = destination.TakeBytes();
    return walked;
}

// Parses the header and both tables of an archive held in memory. The label only appears in error
// messages.
ParArchive Tables(const std::vector<uint8_t>& archive) {
    MemoryStream stream(archive);
    return ReadParArchive(stream, "test archive");
}

// The stored bytes of file, taken straight from the archive without unpacking. file must come from
// the tables of this same archive.
std::vector<uint8_t> Data(const std::vector<uint8_t>& archive, const ParFile& file) {
    return {archive.begin() + file.dataOffset, archive.begin() + file.dataOffset + file.storedSize};
}

// The stored bytes of the file at path inside archive.
std::vector<uint8_t> Plain(const std::vector<uint8_t>& archive, std::string_view path) {
    MemoryStream stream(archive);
    ParArchive tables = ReadParArchive(stream, "test archive");
    for (const ParFile& file : tables.files) {
        if (file.fullPath == path) return ReadParFile(stream, file, "test");
    }
    ADD_FAILURE() << "no file " << path;
    return {};
}

// Throws rather than returning a dangling reference. Googletest reports the exception as a failure
// of the test.
const ParFile& FileAt(const ParArchive& tables, std::string_view path) {
    for (const ParFile& file : tables.files) {
        if (file.fullPath == path) return file;
    }
    throw std::runtime_error("no file " + std::string(path));
}

// Rounds up to the next multiple of 2048: 0 stays 0, 2048 stays 2048, and 2049 becomes 4096.
uint64_t Aligned(uint64_t position) { return (position + 2047) / 2048 * 2048; }

// Version 1 uses EncodeVersion1. Any other version uses EncodeVersion2 with the argument 64. The
// entry records the given flag and the plain size.
par_test::Entry Compressed(std::string path, const std::vector<uint8_t>& plain, int version = 1,
                           uint32_t flag = 1) {
    return {std::move(path),
            version == 1 ? sllz_test::EncodeVersion1(plain) : sllz_test::EncodeVersion2(plain, 64),
            flag, static_cast<uint32_t>(plain.size())};
}

// A pattern that varies within every 7 bytes and shifts every 100 bytes. For example, with seed
// 'a', byte 250 is 97 + 5 + 2 = 104.
std::vector<uint8_t> Text(size_t size, char seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i % 7 + i / 100);
    return bytes;
}

struct LayoutCase {
    const char* name;
    par_test::Layout layout;
};
// Lets googletest print a parameter by its name instead of dumping its raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class UncoveredArchiveTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UncoveredArchiveTest, EveryEntryKeepsItsBytesFlagAndSizesInReverseOrder) {
    // "armp", four zero bytes and " table" make 14 bytes. An explicit length is needed because the
    // string holds NUL characters.
    std::vector<uint8_t> armp = Bytes(std::string_view("armp\0\0\0\0 table", 14));
    // The entries cover plain, both SLLZ versions, an armp table, an empty file, a nested archive
    // and an entry of exactly 2048 bytes.
    const std::vector<par_test::Entry> entries = {
        {"readme.txt", Bytes("plain text")},
        Compressed("tex\\a.dds", Text(3000, 'a')),
        Compressed("db\\item.bin", Text(500, 'k'), 2, 0x80000000),  // any non-zero flag means SLLZ
        {"db\\talk.bin", armp},
        {"db\\empty.msg", {}},
        {"sub.par", par_test::BuildArchive({{"inner.txt", Bytes("inner")}})},
        {"tex\\b.dds", Text(2048, 'b')},
    };
    const std::vector<uint8_t> source = par_test::BuildArchive(entries, GetParam().layout);
    // The package covers a file of another archive only.
    const TInstaller package =
        MakePackage({{"data\\other\\tex\\a.dds.kes", {0xFF, 0xFF, 0xFF, 0xFF}},
                     {"data\\stage2\\sub\\x.txt", Bytes("x")}});
    RecordingBar current;
    const Walked walked = Walk(package, source, {.current = &current});
    const std::vector<uint8_t>& output = walked.bytes;

    // The output always ends on a 2048-byte boundary.
    EXPECT_EQ(output.size() % 2048, 0u);
    const ParArchive before = Tables(source);
    const ParArchive after = Tables(output);
    const size_t count = before.files.size();
    ASSERT_EQ(after.files.size(), count);
    EXPECT_EQ(after.head, before.head);
    EXPECT_EQ(after.folderTable, before.folderTable);

    // The layouts may put the file table before the folder table or leave a gap before the tables.
    // The data therefore starts at the first boundary after whichever table ends last.
    const uint64_t tablesEnd =
        std::max<uint64_t>(before.folderTableOffset + before.folderTable.size(),
                           before.fileTableOffset + before.fileTable.size());
    uint64_t expected = Aligned(tablesEnd);
    // Walks the entries from last to first, the order in which the rewrite lays out data. Each
    // entry starts at the boundary after the previous one: with packed tables ending at 416, the
    // last entry starts at 2048.
    for (size_t i = count; i-- > 0;) {
        const ParFile& was = before.files[i];
        const ParFile& now = after.files[i];
        SCOPED_TRACE(was.fullPath);
        EXPECT_EQ(now.storedFlag, was.storedFlag);
        EXPECT_EQ(now.plainSize, was.plainSize);
        EXPECT_EQ(now.storedSize, was.storedSize);
        EXPECT_EQ(now.dataOffset, expected);
        EXPECT_EQ(Data(output, now), Data(source, was));
        // Only the first 16 bytes of each 32-byte record change: SpelledOutRewrite shows flag,
        // plain size, stored size and offset there. The remaining 16 bytes must match the source.
        EXPECT_TRUE(std::equal(after.fileTable.begin() + 32 * i + 16,
                               after.fileTable.begin() + 32 * i + 32,
                               before.fileTable.begin() + 32 * i + 16));
        expected = Aligned(now.dataOffset + now.storedSize);
    }
    // Nothing follows the padding after the first entry, which ends up last in the output.
    EXPECT_EQ(output.size(), expected);
    // The bar's maximum is the number of entries. It ends at that count, whatever steps came
    // between.
    EXPECT_EQ(current.calls.front(), "max " + std::to_string(count));
    EXPECT_EQ(current.calls.back(), "at " + std::to_string(count));
    EXPECT_TRUE(walked.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, UncoveredArchiveTest,
    ::testing::Values(LayoutCase{"Aligned", {}}, LayoutCase{"Packed", {.aligned = false}},
                      LayoutCase{"GapBeforeTheTables", {.aligned = false, .tableGap = 100}},
                      LayoutCase{"FileTableFirst", {.fileTableFirst = true}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// 9 << 20 is 9 MiB. The second walk of the first output must produce the same bytes again, so the
// layout is a fixed point of the rewrite.
TEST(ParWalkTest, RewrittenArchiveRewritesToItself) {
    // Its data lies in reverse table order, so the walk reads it forwards;
    // one entry is larger than the walk's read window.
    std::vector<uint8_t> large(9 << 20);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 4099);
    const std::vector<uint8_t> source = par_test::BuildArchive({
        {"a.gmd", Text(5000, 'a')},
        {"large.dds", large},
        Compressed("db\\c.bin", Text(3000, 'c')),
        {"d.txt", Bytes("d")},
    });
    const std::vector<uint8_t> once = Walk(MakePackage({}), source).bytes;
    EXPECT_EQ(Plain(once, "large.dds"), large);
    EXPECT_EQ(Plain(once, "db\\c.bin"), Text(3000, 'c'));
    EXPECT_EQ(Walk(MakePackage({}), once).bytes, once);
}

TEST(ParWalkTest, ArchiveWithoutFilesKeepsItsTables) {
    const std::vector<uint8_t> source = par_test::BuildArchive({});
    ASSERT_EQ(source.size(), 2048u);
    // With no files the aligned archive is exactly its 2048-byte tables and comes back unchanged.
    EXPECT_EQ(Walk(MakePackage({}), source).bytes, source);

    const std::vector<uint8_t> packed = par_test::BuildArchive({}, {.aligned = false});
    std::vector<uint8_t> padded = packed;
    padded.resize(2048);
    // The packed archive is shorter than 2048 bytes. The rewrite pads it with zeros to the
    // boundary, which is what resize adds.
    EXPECT_EQ(Walk(MakePackage({}), packed).bytes, padded);
}

TEST(ParWalkTest, SpelledOutRewrite) {
    // x.txt and d\y.dds packed after the tables (see ParArchiveTest); the
    // rewrite puts y.dds, the last in the table, at 2048 and x.txt at 4096.
    const std::vector<uint8_t> source = par_test::BuildArchive(
        {{"x.txt", Bytes("hi")}, {"d\\y.dds", Bytes("ABCDE"), 1, 9}}, {.aligned = false});
    // Three blocks of 2048 bytes: the tables, then y.dds, then x.txt.
    std::vector<uint8_t> expected(6144);
    // The first 416 bytes of the source are the header and tables. Only the leading 16 bytes of
    // each file record are replaced below.
    std::copy(source.begin(), source.begin() + 416, expected.begin());
    const uint8_t records[] = {
        0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0x10, 0x00,  // x.txt at 4096
    };
    const uint8_t secondRecord[] = {
        0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0x08, 0x00,  // y.dds at 2048, flag and sizes kept
    };
    // The two file records start at 352 and 384, 32 bytes apart, in table order.
    std::copy(std::begin(records), std::end(records), expected.begin() + 352);
    std::copy(std::begin(secondRecord), std::end(secondRecord), expected.begin() + 384);
    std::copy_n("ABCDE", 5, expected.begin() + 2048);
    std::copy_n("hi", 2, expected.begin() + 4096);
    EXPECT_EQ(Walk(MakePackage({}), source).bytes, expected);
}

TEST(ParWalkTest, CoveredTextureIsPatchedAndStoredPlainly) {
    const std::vector<uint8_t> original = Text(5000, 'o');
    std::vector<uint8_t> translated = original;
    // The translation also grows by two bytes, so the rewritten entry must take the patch's size
    // rather than the original's.
    std::copy_n("RUSSIAN", 7, translated.begin() + 100);
    translated.insert(translated.end(), {'+', '+'});
    std::vector<uint8_t> gogTranslated = original;
    gogTranslated[0] = 'G';

    const std::vector<uint8_t> source = par_test::BuildArchive({
        Compressed("tex\\a.dds", original),
        {"tex\\b.dds", original},
        {"notes.txt", Bytes("notes")},
    });
    // The same entry has a plain patch and a "_gog\" patch. WalkOptions::gog decides which one
    // applies.
    const TInstaller package = MakePackage({
        {"data\\stage\\tex\\a.dds.kes", MakePatch(original, translated)},
        {"_gog\\data\\stage\\tex\\a.dds.kes", MakePatch(original, gogTranslated)},
    });

    for (bool gog : {false, true}) {
        SCOPED_TRACE(gog ? "GOG" : "Steam");
        const Walked walked = Walk(package, source, {.gog = gog, .reportFound = true});
        const ParArchive before = Tables(source);
        const ParArchive after = Tables(walked.bytes);
        const ParFile& patched = FileAt(after, "tex\\a.dds");
        const std::vector<uint8_t>& expected = gog ? gogTranslated : translated;
        // A patched entry is stored unpacked: flag 0, with both sizes equal to the patched length.
        EXPECT_EQ(patched.storedFlag, 0u);
        EXPECT_EQ(patched.plainSize, expected.size());
        EXPECT_EQ(patched.storedSize, expected.size());
        EXPECT_EQ(Data(walked.bytes, patched), expected);
        for (const char* path : {"tex\\b.dds", "notes.txt"}) {
            const ParFile& now = FileAt(after, path);
            EXPECT_EQ(now.storedFlag, FileAt(before, path).storedFlag);
            EXPECT_EQ(Data(walked.bytes, now), Data(source, FileAt(before, path))) << path;
        }
        // reportFound logs one line per covered entry, in CP1251. Here there is exactly one line,
        // naming the entry's package path without ".kes".
        EXPECT_EQ(walked.log,
                  std::vector<std::string>{Utf8ToCp1251("Найден data\\stage\\tex\\a.dds")});
    }
}

TEST(ParWalkTest, NestedArchivesArePatchedTwoLevelsDownAndMoveTheTopTwoBars) {
    const std::vector<uint8_t> original = Text(3000, 'n');
    std::vector<uint8_t> translated = original;
    std::copy_n("PEREVOD", 7, translated.begin() + 10);

    const std::vector<uint8_t> mid = par_test::BuildArchive({
        {"deep\\b.dds", original},
        {"deep\\c.dds", original},
        {"x.txt", Bytes("x")},
    });
    const std::vector<uint8_t> inner = par_test::BuildArchive({
        {"mid.par", mid},
        {"y.txt", Bytes("y")},
    });
    const std::vector<uint8_t> outer = par_test::BuildArchive({
        Compressed("inner.par", inner, 2),
        {"z.txt", Bytes("z")},
    });
    // Each nested archive adds its name without ".par" as a folder: inner.par becomes inner and
    // mid.par becomes mid.
    const TInstaller package = MakePackage(
        {{"data\\stage\\inner\\mid\\deep\\b.dds.kes", MakePatch(original, translated)}});

    RecordingBar current;
    RecordingBar nested;
    const Walked walked = Walk(package, outer, {.current = &current, .nested = &nested});

    const ParArchive outerTables = Tables(walked.bytes);
    // Once rewritten, the nested archive is stored unpacked even though it was compressed in the
    // source.
    EXPECT_EQ(FileAt(outerTables, "inner.par").storedFlag, 0u);
    const std::vector<uint8_t> newInner = Plain(walked.bytes, "inner.par");
    const std::vector<uint8_t> newMid = Plain(newInner, "mid.par");
    EXPECT_EQ(Plain(newMid, "deep\\b.dds"), translated);
    EXPECT_EQ(Plain(newMid, "deep\\c.dds"), original);
    EXPECT_EQ(Plain(newMid, "x.txt"), Bytes("x"));
    EXPECT_EQ(Plain(newInner, "y.txt"), Bytes("y"));
    EXPECT_EQ(Plain(walked.bytes, "z.txt"), Bytes("z"));

    // The outer archive moves the current bar, the inner one the nested bar;
    // the three entries of mid.par move a bar nobody sees.
    EXPECT_EQ(current.calls, (std::vector<std::string>{"max 2", "at 0", "+1", "+1", "at 2"}));
    EXPECT_EQ(nested.calls,
              (std::vector<std::string>{"at 0", "max 2", "at 0", "+1", "+1", "at 2"}));
}

TEST(ParWalkTest, ArchivesNestedTooDeeplyAreRefused) {
    // Seventeen levels of "n.par" inside "n.par", the package covering the
    // innermost folder.
    std::vector<uint8_t> archive = par_test::BuildArchive({{"leaf.txt", Bytes("leaf")}});
    std::string folder = "data\\stage\\";
    // Each pass wraps the previous archive as the single entry n.par and adds one "n\" to the
    // covered folder. That makes 17 levels above leaf.txt.
    for (int level = 0; level < 17; ++level) {
        archive = par_test::BuildArchive({{"n.par", archive}});
        folder += "n\\";
    }
    const TInstaller package = MakePackage({{folder + "leaf.txt.kes", Bytes("patch")}});
    ExpectError([&] { Walk(package, archive); }, "more than 16 levels");
}

TEST(ParWalkTest, BinEntriesStartingWithAnArmpHeaderAreTablesWhateverTheirName) {
    // "skin.dds.bin" is a patched texture by name; the content decides first.
    const std::vector<uint8_t> armp =
        Bytes(std::string_view("armp\0\0\0\0 rest of the table...", 30));
    std::vector<uint8_t> notArmp = armp;
    // A non-zero byte in the word after "armp" is enough to make the content no longer count as a
    // table.
    notArmp[7] = 1;
    // The encoded entry is corrupted at the byte the comment below names. The tail cases then show
    // how an entry whose start cannot be unpacked is handled.
    std::vector<uint8_t> damagedStart = sllz_test::EncodeVersion2(notArmp, 64);
    damagedStart[16 + 5] = 0;  // the zlib header of the first chunk

    struct Case {
        const char* name;
        par_test::Entry entry;
        bool patched;
    };
    const Case cases[] = {
        {"a stored table", {"db\\skin.dds.bin", armp}, false},
        {"a table in SLLZ version 1", Compressed("db\\skin.dds.bin", armp, 1), false},
        {"a table in SLLZ version 2", Compressed("db\\skin.dds.bin", armp, 2), false},
        {"\"armp\" and a non-zero word", {"db\\skin.dds.bin", notArmp}, true},
        {"no \".bin\" in the path", {"db\\skin.dds", armp}, true},
    };
    for (const Case& test : cases) {
        // Every compressed case encodes armp, so that is the plain content the patch is built
        // from. Stored cases use their bytes as they are.
        const std::vector<uint8_t> plain = test.entry.storedFlag ? armp : test.entry.stored;
        std::vector<uint8_t> translated = plain;
        // The translation differs only in its last byte.
        translated.back() = '!';
        const TInstaller package = MakePackage(
            {{"data\\stage\\" + test.entry.path + ".kes", MakePatch(plain, translated)}});
        const Walked walked = Walk(package, par_test::BuildArchive({test.entry}));
        const ParFile file = Tables(walked.bytes).files[0];
        // An entry counts as patched only if it ended up stored with flag 0 and holds the
        // translation. Tables keep their original form even though a patch covers them.
        EXPECT_EQ(file.storedFlag == 0 && Data(walked.bytes, file) == translated, test.patched)
            << test.name;
    }

    // A compressed entry whose start cannot be unpacked is no table: copied
    // as stored when nothing covers it, an error naming it when something does.
    const std::vector<uint8_t> damaged = par_test::BuildArchive(
        {{"db\\skin.dds.bin", damagedStart, 1, static_cast<uint32_t>(notArmp.size())}});
    // With nothing covering it, the damaged entry is copied as stored and the content check never
    // fails the walk.
    const Walked copied = Walk(MakePackage({}), damaged);
    EXPECT_EQ(Data(copied.bytes, Tables(copied.bytes).files[0]), damagedStart);
    const TInstaller covering =
        MakePackage({{"data\\stage\\db\\skin.dds.bin.kes", MakePatch(notArmp, armp)}});
    // When the entry is covered, the failed content check becomes a FormatError naming the
    // archive, file index and path.
    try {
        Walk(covering, damaged);
        ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("data\\stage.par, file 0 \"db\\skin.dds.bin\": the SLLZ chunk"),
                  std::string::npos)
            << error.what();
    }
}

// The source of the 4 GiB tests: the tables of an archive, then data up to a
// size no test could hold in memory. Past the tables it hands out whatever
// the buffer held: the data is only counted on its way through.
class SparseSource final : public Stream {
public:
    SparseSource(std::vector<uint8_t> head, uint64_t size) : head_(std::move(head)), size_(size) {}
    // Returns up to count bytes, limited by what remains before size_. It returns 0 once the
    // position is at or past the end. Only bytes inside head_ are written. The rest of the buffer
    // keeps whatever it held, which is enough because the walk only copies that data.
    size_t Read(void* buffer, size_t count) override {
        const size_t n =
            static_cast<size_t>(std::min<uint64_t>(count, size_ - std::min(position_, size_)));
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < n && position_ + i < head_.size(); ++i)
            out[i] = head_[position_ + i];
        position_ += n;
        return n;
    }
    void Write(const void*, size_t) override { throw StreamWriteError("read only"); }
    // No clamping: the new position is the origin plus offset, and Read handles a position past
    // the end.
    uint64_t Seek(int64_t offset, SeekOrigin origin) override {
        position_ = static_cast<uint64_t>((origin == SeekOrigin::Begin     ? 0
                                           : origin == SeekOrigin::Current ? position_
                                                                           : size_) +
                                          offset);
        return position_;
    }
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override { return size_; }
    void SetSize(uint64_t) override { throw StreamWriteError("read only"); }

private:
    std::vector<uint8_t> head_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// A destination that keeps its first bytes (the tables) and only counts the
// rest.
class CountingDestination final : public Stream {
public:
    // 4096 bytes is enough for the 2048-byte tables these tests build.
    static constexpr size_t kKept = 4096;
    size_t Read(void*, size_t) override { return 0; }
    // Bytes past kKept are only counted. Size is the furthest position written, so seeking back to
    // rewrite the tables leaves it unchanged.
    void Write(const void* buffer, size_t count) override {
        const auto* in = static_cast<const uint8_t*>(buffer);
        for (size_t i = 0; i < count && position_ + i < kKept; ++i) head[position_ + i] = in[i];
        position_ += count;
        size_ = std::max(size_, position_);
    }
    uint64_t Seek(int64_t offset, SeekOrigin origin) override {
        position_ = static_cast<uint64_t>((origin == SeekOrigin::Begin     ? 0
                                           : origin == SeekOrigin::Current ? position_
                                                                           : size_) +
                                          offset);
        return position_;
    }
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override { return size_; }
    // Setting a size does not touch head, which stays 4096 bytes long.
    void SetSize(uint64_t size) override { size_ = size; }

    std::vector<uint8_t> head = std::vector<uint8_t>(kKept);

private:
    uint64_t position_ = 0;
    uint64_t size_ = 0;
};

TEST(ParWalkTest, ArchivesPastFourGibibytesAreRefused) {
    // Two entries share one stretch of data: one at 2048 with 2 GiB, one
    // after it; the rewrite places the second first, then the first after it.
    auto archive = [](uint32_t firstSize, uint32_t secondSize) {
        // The builder's two empty entries give valid tables. Their records are then overwritten so
        // that both claim data starting at 2048.
        std::vector<uint8_t> head = par_test::BuildArchive({{"a.bin", {}}, {"b.bin", {}}});
        head.resize(2048);
        // Bytes 28 to 31 of the header hold the file table's offset. In each 32-byte record, bytes
        // 8 to 11 hold the stored size and bytes 12 to 15 the data offset, all big-endian.
        const uint32_t fileTable = LoadBE32(&head[28]);
        StoreBE32(&head[fileTable + 8], firstSize);
        StoreBE32(&head[fileTable + 12], 2048);
        StoreBE32(&head[fileTable + 32 + 8], secondSize);
        StoreBE32(&head[fileTable + 32 + 12], 2048);
        return head;
    };
    const TInstaller package = MakePackage({});
    TKesTntProgressBar bar;
    std::vector<std::string> log;
    // The source is 2048 bytes of tables plus 2 GiB of data, which holds both overlapping entries.
    // The same bar serves as both the current and the nested bar.
    auto rewrite = [&](const std::vector<uint8_t>& head, CountingDestination& destination) {
        ProcessParArchive(
            package, std::make_unique<SparseSource>(head, 2048 + uint64_t{0x80000000}), destination,
            "/games", "data\\big.par", bar, bar, log, 0, 0, false, false);
    };

    // Exactly 4 GiB: the last entry ends at the limit.
    const std::vector<uint8_t> fits = archive(0x80000000 - 2048, 0x80000000);
    CountingDestination full;
    rewrite(fits, full);
    EXPECT_EQ(full.Size(), uint64_t{1} << 32);
    const uint32_t fileTable = LoadBE32(&fits[28]);
    // The file table at the start of the output now shows a.bin moved to 0x80000800 and b.bin at
    // 2048.
    EXPECT_EQ(LoadBE32(&full.head[fileTable + 12]), 0x80000000u + 2048);
    EXPECT_EQ(LoadBE32(&full.head[fileTable + 32 + 12]), 2048u);

    // One byte more: refused before the file table is written again.
    const std::vector<uint8_t> tooLarge = archive(0x80000000 - 2047, 0x80000000);
    CountingDestination refused;
    try {
        rewrite(tooLarge, refused);
        ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("data\\big.par, file 0 \"a.bin\": placed at offset 2147485696"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("past 4 GiB"), std::string::npos);
    }
    // The record still holds the source's offset, so the file table was not written again. The
    // data written never passes 4 GiB.
    EXPECT_EQ(LoadBE32(&refused.head[fileTable + 12]), 2048u);
    EXPECT_LE(refused.Size(), uint64_t{1} << 32);
}

}  // namespace
}  // namespace glossarion
