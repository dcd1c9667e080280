// The converters of PAR archive entries, by file kind. A kind joins the walk
// with one row here; kinds without a row are copied as stored.
#include "common/memory_stream.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/par_walk.h"
#include "install/patch_files.h"

namespace glossarion {

namespace {

// A nested archive is rewritten in memory by the same walk: its entries move
// the nested bar, and entries nested deeper move this walk's private bar.
std::unique_ptr<Stream> ConvertNestedArchive(const ParEntryJob& job,
                                             std::unique_ptr<Stream> plain) {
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

constexpr ParConverterRow kParConverters[] = {
    {kYakuzaParArchive, ParLookup::Folder, ConvertNestedArchive},
    {kYakuzaPatched, ParLookup::PatchFile, ConvertPatchedEntry},
};

}  // namespace

const ParConverterRow* FindParConverter(int kind) {
    for (const ParConverterRow& row : kParConverters) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

}  // namespace glossarion
