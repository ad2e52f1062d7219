// Automatic levels and stretches on the benchmark sky: the levels settled once per load,
// each automatic choice from them, and one contrast step (the whole image mapped into index
// rows) along each stretch, against the linear mapping.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "display/autolevels.h"
#include "display/displaymapping.h"
#include "display/histogram.h"
#include "display/levelmap.h"
#include "display/stretch.h"
#include "sky_image.h"

namespace {
using bench::BenchImage;
using bench::SkyImage;

void SetPixelsProcessed(benchmark::State& state, const Timgbuffer& image)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t {image.Width} * image.Height);
}

// Once per load: the levels of every choice settled (AutoLevels); with the counts as well,
// which AutoLevels makes for 32-bit pixels only when asked (the histogram window); and the
// counting alone.
void BM_AutoLevelsPerLoad(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(8192, static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const AutoLevels levels(bench.image);
        const DisplayLevels central
                = levels.Levels(AutoContrast::Central99, bench.image, BufferRowOrder::LastFileRowFirst);
        benchmark::DoNotOptimize(central);
    }
    SetPixelsProcessed(state, bench.image);
}

void BM_AutoLevelsAndCountsPerLoad(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(8192, static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const AutoLevels levels(bench.image);
        benchmark::DoNotOptimize(levels.Counts().bins.data());
    }
    SetPixelsProcessed(state, bench.image);
}

void BM_CountPixels(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(8192, static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const PixelCounts counts = CountPixels(bench.image);
        benchmark::DoNotOptimize(counts.bins.data());
    }
    SetPixelsProcessed(state, bench.image);
}

// Each choice once the load's AutoLevels exist (zscale samples the image each time).
void BM_AutoLevelsPerChoice(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(8192, static_cast<std::int32_t>(state.range(0)));
    const auto choice = static_cast<AutoContrast>(state.range(1));
    static std::map<std::int64_t, std::unique_ptr<AutoLevels>> kept;
    auto& levels = kept[state.range(0)];
    if (!levels)
        levels = std::make_unique<AutoLevels>(bench.image);
    for (auto _ : state) {
        const DisplayLevels result = levels->Levels(choice, bench.image, BufferRowOrder::LastFileRowFirst);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(AutoContrastName(choice));
}

// Each choice with nothing kept from the load, as a command-line tool asks for it.
void BM_AutomaticLevelsAlone(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(8192, static_cast<std::int32_t>(state.range(0)));
    const auto choice = static_cast<AutoContrast>(state.range(1));
    for (auto _ : state) {
        const DisplayLevels result = AutomaticLevels(bench.image, choice, BufferRowOrder::LastFileRowFirst);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(AutoContrastName(choice));
}

// The histogram window's bins from the counts.
void BM_ValueHistogram(benchmark::State& state)
{
    const PixelCounts counts = CountPixels(SkyImage(8192, static_cast<std::int32_t>(state.range(0))).image);
    for (auto _ : state) {
        const ValueHistogram histogram = MakeValueHistogram(counts);
        benchmark::DoNotOptimize(histogram.counts.data());
    }
}

void WideSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(2)->Arg(4)->ArgName("bytes")->Unit(benchmark::kMillisecond)->UseRealTime();
}

void WideSizesAndChoices(benchmark::internal::Benchmark* b)
{
    for (const int bytes : {2, 4})
        for (const AutoContrast choice : kAutoContrasts)
            b->Args({bytes, static_cast<int>(choice)});
    b->ArgNames({"bytes", "choice"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A contrast step along the stretch the third argument numbers (Stretch's order): the
// mapping made for the levels, and every pixel mapped.
void BM_ContrastStep(benchmark::State& state)
{
    const BenchImage& bench
            = SkyImage(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    const auto stretch = static_cast<Stretch>(state.range(2));
    const std::int64_t stride = IndexRowStride(bench.image.Width);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * bench.image.Height));
    for (auto _ : state) {
        const DisplayMapping mapping(bench.image, bench.levels.lower, bench.levels.upper, 255, stretch);
        mapping.MapRows(bench.image, rows.data(), stride);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(StretchName(stretch));
    SetPixelsProcessed(state, bench.image);
}

void SizesAndStretches(benchmark::internal::Benchmark* b)
{
    for (const int bytes : {1, 2, 4})
        for (const Stretch stretch : kStretches)
            b->Args({8192, bytes, static_cast<int>(stretch)});
    b->ArgNames({"side", "bytes", "stretch"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AutoLevelsPerLoad)->Apply(WideSizes);
BENCHMARK(BM_AutoLevelsAndCountsPerLoad)->Apply(WideSizes);
BENCHMARK(BM_CountPixels)->Apply(WideSizes);
BENCHMARK(BM_AutoLevelsPerChoice)->Apply(WideSizesAndChoices);
BENCHMARK(BM_AutomaticLevelsAlone)->Apply(WideSizesAndChoices);
BENCHMARK(BM_ValueHistogram)->Apply(WideSizes);
BENCHMARK(BM_ContrastStep)->Apply(SizesAndStretches);
}  // namespace

BENCHMARK_MAIN();
