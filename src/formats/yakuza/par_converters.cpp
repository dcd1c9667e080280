// The converters of PAR archive entries, by file kind. A kind joins the walk
// with one row here; kinds without a row are copied as stored.
#include "common/errors.h"
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "formats/yakuza/par_walk.h"
#include "formats/patch/patch_files.h"

namespace glossarion {

namespace {

// Real games nest archives two or three levels deep; a chain deeper than
// this is damaged data (or an archive built to contain itself).
constexpr int kMaxNesting = 16;

// How many nested walks are running on this thread.
thread_local int tNesting = 0;

struct NestingLevel {
    NestingLevel() { ++tNesting; }
    ~NestingLevel() { --tNesting; }
};

// A nested archive is rewritten in memory by the same walk: its entries move
// the nested bar, and entries nested deeper move this walk's private bar.
std::unique_ptr<Stream> ConvertNestedArchive(const ParEntryJob& job,
                                             std::unique_ptr<Stream> plain) {
    if (tNesting >= kMaxNesting) {
        throw FormatError("archive \"" + job.prefix + job.entryPath +
                          "\": archives nested more than " + std::to_string(kMaxNesting) +
                          " levels deep");
    }
    NestingLevel level;
    job.nestedBar.SetPosition(0);
    auto result = std::make_unique<MemoryStream>();
    WalkParArchive(job.walk, std::move(plain), *result, job.prefix + job.entryPath, job.nestedBar,
                   job.privateBar);
    return result;
}

std::unique_ptr<Stream> ConvertPatchedEntry(const ParEntryJob& job, std::unique_ptr<Stream> plain) {
    return ApplyPatchFile(job.walk.package, std::move(plain), job.packageName, job.walk.log,
                          job.walk.Store());
}

// Message files exist in generations 0, 1 and 5 (first layout) and 3 and 4
// (second); in any other the entry is left as it is.
bool HasMessageLayout(int textGeneration) {
    return textGeneration >= 0 && textGeneration <= 5 && textGeneration != 2;
}

std::unique_ptr<Stream> ConvertMessageFile(const ParEntryJob& job, std::unique_ptr<Stream> plain) {
    const int generation = job.walk.textGeneration;
    if (generation == 3 || generation == 4) {
        return ImportMessageFileByGeneration(job.walk.package, std::move(plain), job.packageName,
                                             generation, job.walk.gogVariant);
    }
    return ImportMessageFile(job.walk.package, std::move(plain), job.packageName, generation,
                             job.walk.gogVariant);
}

// The package keeps a "pac_" file's text files in a folder named after it,
// beside the entry's own folder.
std::string PacFolder(const ParEntryJob& job) {
    return job.packageName.substr(0, job.packageName.rfind('\\') + 1);
}

std::unique_ptr<Stream> ConvertPacFile(const ParEntryJob& job, std::unique_ptr<Stream> plain) {
    return ImportPacFile(job.walk.package, std::move(plain), PacFolder(job), job.fileName,
                         job.nestedBar, job.walk.textGeneration, job.walk.gogVariant);
}

std::unique_ptr<Stream> ConvertPacEncountFile(const ParEntryJob& job,
                                              std::unique_ptr<Stream> plain) {
    return ImportPacEncountFile(job.walk.package, std::move(plain), PacFolder(job), job.fileName,
                                job.nestedBar, job.walk.textGeneration, job.walk.gogVariant);
}

constexpr ParConverterRow kParConverters[] = {
    {kYakuzaParArchive, ParLookup::Folder, ConvertNestedArchive},
    {kYakuzaMessageFile, ParLookup::TextFile, ConvertMessageFile, HasMessageLayout},
    {kYakuzaPacFile, ParLookup::Folder, ConvertPacFile},
    {kYakuzaPatched, ParLookup::PatchFile, ConvertPatchedEntry},
    {kYakuzaPacEncount, ParLookup::Folder, ConvertPacEncountFile},
};

}  // namespace

const ParConverterRow* FindParConverter(int kind) {
    for (const ParConverterRow& row : kParConverters) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

}  // namespace glossarion
