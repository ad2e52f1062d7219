// Automatic levels and stretches on the benchmark sky: the counting made once per load,
// each automatic choice from it, and one contrast step (the whole image mapped into index
// rows) along each stretch, against the linear mapping.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/displaymapping.h"
#include "display/levelmap.h"
#include "display/stretch.h"
#include "sky_image.h"

namespace {
using bench::BenchImage;
using bench::SkyImage;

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
    state.SetItemsProcessed(state.iterations() * std::int64_t {bench.image.Width} * bench.image.Height);
}

void SizesAndStretches(benchmark::internal::Benchmark* b)
{
    for (const int bytes : {1, 2, 4})
        for (const Stretch stretch : kStretches)
            b->Args({8192, bytes, static_cast<int>(stretch)});
    b->ArgNames({"side", "bytes", "stretch"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ContrastStep)->Apply(SizesAndStretches);
}  // namespace

BENCHMARK_MAIN();
