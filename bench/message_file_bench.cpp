// Message file rebuild speed: a message file of 10,000 messages in 40
// sections, each message with a pause and an end record, rebuilt with a
// package text file of as many translated lines (colour tags, pauses, wide
// letters). Reports messages per second, per layout.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/formats/yakuza/message_builder.h"
#include "common/cp1251.h"
#include "common/memory_stream.h"
#include "formats/yakuza/Text_Yakuza.h"
#include "packages/KestrelInstaller.h"

namespace glossarion {
namespace {

constexpr int kSections = 40;
constexpr int kPerSection = 250;
// 40 sections of 250 messages make 10,000; the package carries one translated line per message,
// and each timed iteration is counted as this many items.
constexpr int kMessages = kSections * kPerSection;

// Builds one message file for the given generation. Each message holds its text, a pause record of
// that generation's pause type, and an end record sized by the text's byte length. For example,
// "Kiryu-chan, message number 7." is 29 bytes.
std::vector<uint8_t> SampleFile(int generation) {
    const MsgFunctionTypes types = MsgFunctionTypesFor(generation);
    msg_test::Recipe recipe;
    recipe.layout = MessageLayoutFor(generation);
    recipe.generation = generation;
    recipe.sections.resize(kSections);
    for (msg_test::Section& section : recipe.sections) {
        for (int k = 0; k < kPerSection; ++k) {
            const std::string text = "Kiryu-chan, message number " + std::to_string(k) + ".";
            section.messages.push_back(
                {text,
                 {{types.pause, 10, 0, 11},
                  msg_test::End(generation, static_cast<uint16_t>(text.size()))}});
        }
    }
    // Two labels, which the package's Lbl_0 and Lbl_1 lines translate.
    recipe.labels = {"Kiryu", "Majima"};
    return msg_test::Build(recipe);
}

TInstaller SamplePackage() {
    // The package text is in Windows-1251 with CRLF line ends: two label lines, then lines
    // numbered 0 to 9,999, each with a colour tag pair.
    std::string lines = Utf8ToCp1251("Lbl_0: Кирю\r\nLbl_1: Мадзима\r\n");
    for (int i = 0; i < kMessages; ++i) {
        lines += Utf8ToCp1251("<color:2>Кирю-тян</color:default>, щедрое сообщение номер ") +
                 std::to_string(i) + Utf8ToCp1251(". Жди! Что?\r\n");
    }
    // The text is stored as data\talk.txt in a package body that is built and parsed in memory, so
    // no disk is read.
    return ParsePackageBody(
        BuildPackageBody(0, {{"data\\talk.txt", std::vector<uint8_t>(lines.begin(), lines.end())}}),
        "bench package");
}

void BM_RebuildMessageFile(benchmark::State& state) {
    const int generation = static_cast<int>(state.range(0));
    // The file and the package are built once, outside the timed loop, so only the rebuild is
    // measured.
    const std::vector<uint8_t> file = SampleFile(generation);
    const TInstaller package = SamplePackage();
    for (auto _ : state) {
        // A fresh source is needed on each iteration because the import takes the unique_ptr by
        // move.
        auto source = std::make_unique<MemoryStream>(file);
        // Second-layout generations are rebuilt by ImportMessageFileByGeneration, and the rest by
        // ImportMessageFile.
        std::unique_ptr<Stream> result =
            MessageLayoutFor(generation) == MsgLayout::Second
                ? ImportMessageFileByGeneration(package, std::move(source), "data\\talk.msg",
                                                generation, false)
                : ImportMessageFile(package, std::move(source), "data\\talk.msg", generation,
                                    false);
        benchmark::DoNotOptimize(result->Size());
    }
    // Items per second are messages per second.
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetLabel(MessageLayoutFor(generation) == MsgLayout::First ? "first layout"
                                                                    : "second layout");
}

// Generations 1, 5 and 4; each result is labelled with its layout.
BENCHMARK(BM_RebuildMessageFile)->Arg(1)->Arg(5)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glossarion

BENCHMARK_MAIN();
