// Automatic levels and stretches on the benchmark sky: the levels settled once per load,
// each automatic choice from them, and one contrast step (the whole image mapped into index
// rows) along each stretch, against the linear mapping.
#include <benchmark/benchmark.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "display/autolevels.h"
#include "display/definedranks.h"
#include "display/floathistogram.h"
#include "display/rankselection.h"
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

// An 8192 x 8192 32-bit image built to mislead the rank selection's sample: the sampled
// pixels spread over 0 to 999 999, the others crowd between 400 000 and 420 000, outside
// every bracket; and the same size of float32 sky with a tenth of it NaN.
const Timgbuffer& MisleadingImage()
{
    static Timgbuffer image;
    if (image.Data == nullptr) {
        constexpr std::int32_t kSide = 8192;
        image.Allocate(kSide, kSide, 4);
        std::mt19937 rng(7);
        auto* pixels = reinterpret_cast<std::int32_t*>(image.Data.get());
        const std::int64_t count = std::int64_t {kSide} * kSide;
        for (std::int64_t k = 0; k < count; ++k)
            pixels[k] = std::uniform_int_distribution<std::int32_t>(400000, 420000)(rng);
        for (const std::int64_t place : RankSamplePlaces(count))
            pixels[place] = std::uniform_int_distribution<std::int32_t>(0, 999999)(rng);
    }
    return image;
}

const Timgbuffer& FloatSky()
{
    static Timgbuffer image;
    if (image.Data == nullptr) {
        constexpr std::int32_t kSide = 8192;
        image.Allocate(kSide, kSide, 4);
        image.Format = PixelFormat::Float32;
        std::mt19937 rng(8);
        std::normal_distribution<float> sky(1000.0f, 30.0f);
        auto* pixels = reinterpret_cast<float*>(image.Data.get());
        for (std::int64_t k = 0; k < std::int64_t {kSide} * kSide; ++k)
            pixels[k] = k % 10 == 3 ? std::numeric_limits<float>::quiet_NaN() : sky(rng);
        image.FloatMinValue = 0.0;
        image.FloatMaxValue = 2000.0;
    }
    return image;
}

// The ranks of the four central shares on the misleading image: the rank selection (a
// bracketed pass, then its fallback) against the radix count alone (DefinedRanks).
std::vector<std::int64_t> CentralRanks(std::int64_t count)
{
    std::vector<std::int64_t> ranks;
    for (const std::int64_t tail : {5, 25, 50, 100})
        for (const std::int64_t q : {tail, 10000 - tail}) {
            ranks.push_back(q * (count - 1) / 10000);
            ranks.push_back(q * (count - 1) / 10000 + 1);
        }
    return ranks;
}

void BM_MisledSampleSelectRanks(benchmark::State& state)
{
    const Timgbuffer& image = MisleadingImage();
    const std::vector<std::int64_t> ranks = CentralRanks(std::int64_t {image.Width} * image.Height);
    for (auto _ : state) {
        const RankedValues ranked = SelectRanks(image, ranks);
        if (!ranked.sampleMisled)
            state.SkipWithError("the sample did not mislead");
        benchmark::DoNotOptimize(ranked.values.data());
    }
    SetPixelsProcessed(state, image);
}

void BM_MisledSampleRadixCount(benchmark::State& state)
{
    const Timgbuffer& image = MisleadingImage();
    const std::vector<std::int64_t> ranks = CentralRanks(std::int64_t {image.Width} * image.Height);
    for (auto _ : state) {
        const std::vector<double> values = DefinedRanks(image).ValuesAt(ranks);
        benchmark::DoNotOptimize(values.data());
    }
    SetPixelsProcessed(state, image);
}

// A float image's levels per load (every central share) and its histogram.
void BM_FloatAutoLevelsPerLoad(benchmark::State& state)
{
    const Timgbuffer& image = FloatSky();
    for (auto _ : state) {
        const AutoLevels levels(image);
        benchmark::DoNotOptimize(
                levels.LevelsInUnits(AutoContrast::Central99, image, BufferRowOrder::LastFileRowFirst));
    }
    SetPixelsProcessed(state, image);
}

void BM_FloatZScale(benchmark::State& state)
{
    const Timgbuffer& image = FloatSky();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZScalePhysicalLevels(image, BufferRowOrder::LastFileRowFirst));
    SetPixelsProcessed(state, image);
}

void BM_FloatHistogram(benchmark::State& state)
{
    const Timgbuffer& image = FloatSky();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeFloatHistogram(image).counts.data());
    SetPixelsProcessed(state, image);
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
BENCHMARK(BM_MisledSampleSelectRanks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MisledSampleRadixCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloatAutoLevelsPerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloatZScale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloatHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
