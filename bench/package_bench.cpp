// Package reading speed: look-ups in a package of 100,000 entries, opening
// such a package, and LZMA decoding throughput. When
// GLOSSARION_BENCH_PACKAGE names a .LRS file, decoding that file is measured
// too (scripts/bench-packages compares it with xz).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "packages/KestrelInstaller.h"
#include "packages/package_index.h"

namespace glossarion {
namespace {

constexpr int kArchives = 500;
constexpr int kFoldersPerArchive = 4;
constexpr int kFilesPerFolder = 50;  // 500 * 4 * 50 = 100,000 entries

// The package name of a file inside an archive: the archive path with
// ".par" turned into a backslash, then the path inside it.
std::string EntryName(int archive, int folder, int file) {
    return "data\\chara\\auth\\a" + std::to_string(archive) + "\\folder" + std::to_string(folder) +
           "\\obj_" + std::to_string(file) + ".gmd";
}

std::vector<uint8_t> LookupBody() {
    std::vector<PackageFile> files;
    files.reserve(kArchives * kFoldersPerArchive * kFilesPerFolder);
    for (int a = 0; a < kArchives; ++a) {
        for (int f = 0; f < kFoldersPerArchive; ++f) {
            for (int i = 0; i < kFilesPerFolder; ++i) {
                files.push_back({EntryName(a, f, i), std::vector<uint8_t>(16, uint8_t(i))});
            }
        }
    }
    return BuildPackageBody(0, files);
}

const TInstaller& LookupPackage() {
    static const TInstaller package = ParsePackageBody(LookupBody(), "bench");
    return package;
}

void BM_OpenPackage(benchmark::State& state) {
    std::vector<uint8_t> body = LookupBody();
    for (auto _ : state) {
        TInstaller package = ParsePackageBody(body, "bench");
        benchmark::DoNotOptimize(package.index.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(LookupPackage().names->size()));
}
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond);

// Three of four names exist (asked in another letter case), one is missing;
// half are asked for the GOG edition, which tries "_gog\" first.
void BM_FindEntry(benchmark::State& state) {
    const TInstaller& package = LookupPackage();
    std::mt19937 random(7);
    std::vector<std::string> queries;
    for (int q = 0; q < 4096; ++q) {
        int a = int(random() % kArchives);
        std::string name =
            EntryName(q % 4 == 3 ? a + kArchives : a, int(random() % 4), int(random() % 50));
        queries.push_back(name.replace(0, 4, "DATA"));
    }
    size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindEntry(package, queries[q], int(q & 1)));
        q = (q + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindEntry);

// An archive walk: each archive of the game (half of them translated) is
// copied entry by entry, and every entry asks whether the package covers
// its folder. One walk runs over a freshly opened record, as one job does.
std::vector<std::string> WalkQueries() {
    std::vector<std::string> queries;
    for (int a = 0; a < 2 * kArchives; ++a) {
        for (int f = 0; f < kFoldersPerArchive + 1; ++f) {
            for (int i = 0; i < 20; ++i) queries.push_back(EntryName(a, f, i));
        }
    }
    return queries;
}

void BM_FindFolderEntryWalk(benchmark::State& state) {
    const TInstaller& shared = LookupPackage();
    std::vector<std::string> queries = WalkQueries();
    for (auto _ : state) {
        state.PauseTiming();
        TInstaller package = shared;
        package.index = std::make_shared<PackageIndex>(*shared.names);
        state.ResumeTiming();
        for (const std::string& path : queries) {
            benchmark::DoNotOptimize(FindFolderEntry(package, path));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_FindFolderEntryWalk)->Unit(benchmark::kMillisecond);

// The worst case for the folder look-up: every question is new.
void BM_FindFolderEntryAllNew(benchmark::State& state) {
    const TInstaller& shared = LookupPackage();
    std::vector<std::string> queries;
    for (int a = 0; a < 2 * kArchives; ++a) {
        for (int f = 0; f < kFoldersPerArchive + 1; ++f) queries.push_back(EntryName(a, f, 0));
    }
    for (auto _ : state) {
        state.PauseTiming();
        TInstaller package = shared;
        package.index = std::make_shared<PackageIndex>(*shared.names);
        state.ResumeTiming();
        for (const std::string& path : queries) {
            benchmark::DoNotOptimize(FindFolderEntry(package, path));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_FindFolderEntryAllNew)->Unit(benchmark::kMillisecond);

// Text like a translation's: Windows-1251 words in lines of game strings.
std::vector<uint8_t> SampleText(size_t size) {
    std::vector<std::string> words;
    for (const char* word : {"и", "в", "не", "что", "деньги", "задание", "получено", "предмет",
                             "бой", "улица", "Нажмите", "чтобы", "{\\n}", "[A]", "..."}) {
        words.push_back(Utf8ToCp1251(word));
    }
    std::mt19937 random(11);
    std::geometric_distribution<size_t> pick(0.2);
    std::vector<uint8_t> text;
    text.reserve(size + 64);
    while (text.size() < size) {
        const std::string& word = words[std::min(pick(random), words.size() - 1)];
        text.insert(text.end(), word.begin(), word.end());
        text.push_back(random() % 12 == 0 ? '\n' : ' ');
    }
    text.resize(size);
    return text;
}

void BM_DecodePackage(benchmark::State& state) {
    std::vector<uint8_t> file = EncodeLzmaAlone(SampleText(size_t(state.range(0)) << 20));
    size_t decoded = 0;
    for (auto _ : state) decoded = DecodeLzmaAlone(file).size();
    state.SetBytesProcessed(state.iterations() * int64_t(decoded));
    state.SetLabel("packed 1:" + std::to_string(decoded / file.size()));
}
BENCHMARK(BM_DecodePackage)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_DecodePackageFile(benchmark::State& state, const std::string& path) {
    size_t decoded = 0;
    for (auto _ : state) decoded = DecodePackageFile(path).size();
    state.SetBytesProcessed(state.iterations() * int64_t(decoded));
}

}  // namespace
}  // namespace glossarion

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (const char* path = std::getenv("GLOSSARION_BENCH_PACKAGE")) {
        benchmark::RegisterBenchmark("BM_DecodePackageFile", glossarion::BM_DecodePackageFile,
                                     std::string(path))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
