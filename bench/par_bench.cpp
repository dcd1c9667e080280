// PAR archive rewriting and SLLZ decoding speed. A sample archive of about
// GLOSSARION_BENCH_PAR_MB MiB (default 1024) with a few thousand entries,
// some SLLZ-compressed, is written once into GLOSSARION_BENCH_DIR (default:
// the system's temporary folder); then, on that disk and in one run, the
// rewrite of the whole archive when the package covers nothing and when it
// covers 1% of the entries, beside `cp --reflink=never` of the same file.
// The covered rewrite also reports its peak memory. scripts/bench-par builds
// and runs this in release.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/formats/yakuza/par_builder.h"
#include "../tests/formats/yakuza/sllz_builder.h"
#include "common/endian.h"
#include "common/memory_stream.h"
#include "common/progress.h"
#include "formats/yakuza/CompressionYakuza.h"
#include "formats/yakuza/sllz.h"
#include "formats/patch/patch_writer.h"
#include "packages/KestrelInstaller.h"
#include "platform/file_stream.h"

namespace glossarion {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kAverageEntry = 320 * 1024;
constexpr int kCoveredEvery = 100;  // 1% of the entries
constexpr size_t kCoveredSize = 6 * kMiB;

// Fast pseudo-random bytes: textures and models, which compress badly.
std::vector<uint8_t> Noise(size_t size, uint64_t seed) {
    std::vector<uint8_t> bytes(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

// Table-like data, which SLLZ packs to about a third.
std::vector<uint8_t> Tableish(size_t size, uint64_t seed) {
    const std::string words[] = {"Kiryu ", "Majima ", "street ",  "0x00000000",       "item_",
                                 "money ", "fight ",  "karaoke ", "\x01\x02\x03\x04", "Kamurocho "};
    std::vector<uint8_t> noise = Noise(size, seed);
    std::vector<uint8_t> bytes;
    bytes.reserve(size + 16);
    for (size_t i = 0; bytes.size() < size; ++i) {
        if (noise[i] < 64) {
            bytes.push_back(noise[(i * 7) % size]);
        } else {
            const std::string& word = words[noise[i] % std::size(words)];
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
    }
    bytes.resize(size);
    return bytes;
}

struct Sample {
    fs::path folder;
    fs::path archive;
    size_t entries = 0;
    uint64_t coveredBytes = 0;  // stored bytes of the covered entries
    TInstaller uncovered;
    TInstaller covered;
};

// Writes the sample archive, and a package that covers 1% of its entries.
void WriteSample(Sample& sample, uint64_t target) {
    // A few stored forms are shared by many entries: only the layout and
    // the amount of data matter to a rewrite.
    std::vector<std::vector<uint8_t>> plainBlobs, version1Blobs, version2Blobs;
    for (uint64_t i = 0; i < 6; ++i) {
        const size_t size = static_cast<size_t>(kAverageEntry / 2 + i * kAverageEntry / 5);
        plainBlobs.push_back(Noise(size, i));
        const std::vector<uint8_t> table = Tableish(size * 2, i);
        version1Blobs.push_back(sllz_test::EncodeVersion1(table));
        version2Blobs.push_back(sllz_test::EncodeVersion2(table));
    }
    const std::vector<uint8_t> texture = Tableish(kCoveredSize, 99);
    const std::vector<uint8_t> packedTexture = sllz_test::EncodeVersion1(texture);
    std::vector<uint8_t> translated = texture;
    for (size_t i = 0; i < translated.size(); i += 4096) translated[i] ^= 0x55;

    std::vector<par_test::Entry> entries;
    std::vector<PackageFile> patches;
    uint64_t total = 0;
    for (size_t i = 0; total < target; ++i) {
        const std::string folderName = "stage" + std::to_string(i % 40) + "\\";
        par_test::Entry entry;
        if (i % kCoveredEvery == kCoveredEvery / 2) {
            entry.path = folderName + "tex_" + std::to_string(i) + ".dds";
            if (i % (2 * kCoveredEvery) == kCoveredEvery / 2) {
                entry.stored = packedTexture;
                entry.storedFlag = 1;
                entry.plainSize = static_cast<uint32_t>(texture.size());
            } else {
                entry.stored = texture;
            }
            patches.push_back(
                {"data\\bench\\" + entry.path + ".kes", MakePatch(texture, translated)});
            sample.coveredBytes += entry.stored.size();
        } else if (i % 5 == 0) {
            entry.path = folderName + "table_" + std::to_string(i) + ".bin";
            entry.stored = version1Blobs[i % 6];
            entry.storedFlag = 1;
        } else if (i % 5 == 1) {
            entry.path = folderName + "talk_" + std::to_string(i) + ".msg";
            entry.stored = version2Blobs[i % 6];
            entry.storedFlag = 1;
        } else {
            entry.path = folderName + "model_" + std::to_string(i) + (i % 2 ? ".gmd" : ".dds");
            entry.stored = plainBlobs[i % 6];
        }
        if (entry.storedFlag != 0) entry.plainSize = LoadLE32(&entry.stored[8]);
        total += entry.stored.size();
        entries.push_back(std::move(entry));
    }
    sample.entries = entries.size();
    auto out = FileStream::Create(sample.archive);
    par_test::WriteArchive(*out, entries);
    out->Close();
    sample.covered = ParsePackageBody(BuildPackageBody(0, patches), "bench");
}

// The archive is written once per run; the rewrites and copies read it.
const Sample& GetSample() {
    static const Sample sample = [] {
        Sample s;
        const char* folder = std::getenv("GLOSSARION_BENCH_DIR");
        s.folder = folder != nullptr ? fs::path(folder) : fs::temp_directory_path();
        fs::create_directories(s.folder);
        s.archive = s.folder / "par_bench_source.par";
        const char* megabytes = std::getenv("GLOSSARION_BENCH_PAR_MB");
        const uint64_t target =
            (megabytes != nullptr ? std::strtoull(megabytes, nullptr, 10) : 1024) * kMiB;

        WriteSample(s, target);
        s.uncovered =
            ParsePackageBody(BuildPackageBody(0, {{"data\\other\\x.txt", {'x'}}}), "bench");
        // The sample's memory goes back to the system, so that the rewrites'
        // peak memory is their own.
        malloc_trim(0);
        return s;
    }();
    return sample;
}

uint64_t StatusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

// Every timed run starts with no written data waiting for the disk, so that
// no run pays for the writes of the one before it.
void Settle(const fs::path& output) {
    fs::remove(output);
    sync();
}

// Peak memory is measured from here: the kernel forgets the process's
// earlier peak.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Rewrite(benchmark::State& state, const TInstaller& package) {
    const Sample& sample = GetSample();
    const fs::path output = sample.folder / "par_bench_rewritten.par";
    TKesTntProgressBar current, nested;
    // The peak counts from the memory the process held before the run, with
    // what earlier runs freed given back to the system.
    Settle(output);
    malloc_trim(0);
    const double baseMiB = static_cast<double>(StatusKiB("VmRSS")) / 1024;
    ResetPeakMemory();
    for (auto _ : state) {
        std::vector<std::string> log;
        auto destination = FileStream::Create(output);
        ProcessParArchive(package, FileStream::OpenRead(sample.archive), *destination,
                          "/games/bench", "data\\bench.par", current, nested, log, 0, 0, false,
                          false);
        destination->Close();
        state.PauseTiming();
        Settle(output);
        state.ResumeTiming();
    }
    const double peakMiB = static_cast<double>(StatusKiB("VmHWM")) / 1024;
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * fs::file_size(sample.archive)));
    state.counters["entries"] = static_cast<double>(sample.entries);
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(sample.archive)) / kMiB;
    state.counters["rss_before_MiB"] = baseMiB;
    state.counters["peak_rss_MiB"] = peakMiB;
}

void BM_RewriteUncovered(benchmark::State& state) { Rewrite(state, GetSample().uncovered); }
void BM_RewriteOnePercentCovered(benchmark::State& state) {
    Rewrite(state, GetSample().covered);
    state.counters["largest_covered_MiB"] = static_cast<double>(kCoveredSize) / kMiB;
    state.counters["covered_MiB"] = static_cast<double>(GetSample().coveredBytes) / kMiB;
}

// The CPU time that waited-for child processes used, in milliseconds.
double ChildrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_CopyWithCp(benchmark::State& state) {
    const Sample& sample = GetSample();
    const fs::path output = sample.folder / "par_bench_copy.par";
    const std::string command =
        "cp --reflink=never '" + sample.archive.string() + "' '" + output.string() + "'";
    Settle(output);
    double childMs = 0;
    for (auto _ : state) {
        const double before = ChildrenCpuMs();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        childMs += ChildrenCpuMs() - before;
        state.PauseTiming();
        Settle(output);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * fs::file_size(sample.archive)));
    // Google Benchmark's CPU time is this process's; cp's own is counted here.
    state.counters["cp_cpu_ms"] = childMs / static_cast<double>(state.iterations());
}

// The cost of writing a file varies a lot from run to run on a shared
// machine; the median of several runs is compared.
void WholeFileRuns(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_CopyWithCp)->Apply(WholeFileRuns);
BENCHMARK(BM_RewriteUncovered)->Apply(WholeFileRuns);
BENCHMARK(BM_RewriteOnePercentCovered)->Apply(WholeFileRuns);

void BM_SllzDecode(benchmark::State& state) {
    const std::vector<uint8_t> plain = Tableish(32 * kMiB, 7);
    const std::vector<uint8_t> stored =
        state.range(0) == 1 ? sllz_test::EncodeVersion1(plain) : sllz_test::EncodeVersion2(plain);
    for (auto _ : state) {
        MemoryStream source(stored);
        benchmark::DoNotOptimize(ReadSllz(source, stored.size(), "bench").data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
    state.counters["ratio"] =
        static_cast<double>(stored.size()) / static_cast<double>(plain.size());
}
BENCHMARK(BM_SllzDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glossarion

BENCHMARK_MAIN();
