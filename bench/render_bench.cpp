// Render's cost while a contrast scroll bar is dragged: the level mapping into index rows
// against a plain pass that writes one byte per pixel (the value's top byte, a loop the
// compiler vectorises), the device bitmap made from the rows, and the per-pixel
// extended-precision form the mapping replaces.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/imgbuffer.h"
#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display/levelmap.h"
#include "display/picturepixels.h"
#include "sky_image.h"

namespace {
using bench::BenchImage;
using bench::SkyImage;

// The viewer's palette on a true-colour screen: 256 greys.
const Palette& GreyPalette()
{
    static const Palette palette = [] {
        PaletteColours grey {};
        GreyColorTable(grey, false);
        return MakeDisplayPalette(grey, 0);
    }();
    return palette;
}

std::vector<std::uint8_t> Rows(const Timgbuffer& image)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(IndexRowStride(image.Width) * image.Height));
}

void SetPixelsProcessed(benchmark::State& state, const Timgbuffer& image)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t {image.Width} * image.Height);
}

// The mapping by the method the third argument names (0 the fastest on this processor,
// 1 arithmetic, 2 table lookups).
void BM_LevelMapping(benchmark::State& state)
{
    const BenchImage& bench
            = SkyImage(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    const auto method = static_cast<MappingMethod>(state.range(2));
    std::vector<std::uint8_t> rows = Rows(bench.image);
    const std::int64_t stride = IndexRowStride(bench.image.Width);
    for (auto _ : state) {
        const LevelMapping mapping
                = MakeLevelMapping(bench.image, bench.levels.lower, bench.levels.upper, 255);
        MapIndexRows(bench.image, mapping, rows.data(), stride, method);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    SetPixelsProcessed(state, bench.image);
}

template <typename Pixel> void TopBytes(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride)
{
    const std::int64_t width = image.Width;
    constexpr int kShift = 8 * (sizeof(Pixel) - 1);
    for (std::int64_t r = 0; r < image.Height; ++r) {
        const auto* in = reinterpret_cast<const Pixel*>(image.Data.get()) + r * width;
        std::uint8_t* out = rows + r * stride;
        for (std::int64_t c = 0; c < width; ++c)
            out[c] = static_cast<std::uint8_t>(in[c] >> kShift);
    }
}

void BM_PlainPass(benchmark::State& state)
{
    const BenchImage& bench
            = SkyImage(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    std::vector<std::uint8_t> rows = Rows(bench.image);
    const std::int64_t stride = IndexRowStride(bench.image.Width);
    for (auto _ : state) {
        switch (bench.image.BytesPerPixel) {
            case 1:
                TopBytes<std::uint8_t>(bench.image, rows.data(), stride);
                break;
            case 2:
                TopBytes<std::uint16_t>(bench.image, rows.data(), stride);
                break;
            default:
                TopBytes<std::uint32_t>(bench.image, rows.data(), stride);
                break;
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    SetPixelsProcessed(state, bench.image);
}

// The rows of one rendering become the picture: fresh index rows filled with the
// indices, and, inside the graphical application this program creates, the pixmap.
void BM_DeviceBitmap(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(static_cast<std::int32_t>(state.range(0)), 2);
    std::vector<std::uint8_t> rows = Rows(bench.image);
    MapIndexRows(bench.image, MakeLevelMapping(bench.image, bench.levels.lower, bench.levels.upper, 255),
                 rows.data(), IndexRowStride(bench.image.Width));
    const auto stride = static_cast<int>(IndexRowStride(bench.image.Width));
    for (auto _ : state) {
        QImage indexRows = NewPicture(stride, bench.image.Height, QImage::Format_Indexed8);
        std::memcpy(indexRows.bits(), rows.data(), rows.size());
        TBitmap256 bitmap;
        bitmap.BuildFromBits(std::move(indexRows), GreyPalette());
        benchmark::DoNotOptimize(bitmap.Picture());
    }
    SetPixelsProcessed(state, bench.image);
}

// Render as a whole: rows, mapping and device bitmap.
void BM_Render(benchmark::State& state)
{
    const BenchImage& bench
            = SkyImage(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        TBitmap256 bitmap;
        bitmap.Render(bench.image, bench.levels.lower, bench.levels.upper, GreyPalette());
        benchmark::DoNotOptimize(bitmap.Picture());
    }
    SetPixelsProcessed(state, bench.image);
}

// What a user dragging a contrast scroll bar waits for at each position, as the image
// window does it: the old picture released, the new one rendered, and its first paint
// into a window of 1600 x 1000 pixels (the visible part; the scroll area paints no more).
void BM_DragStep(benchmark::State& state)
{
    const BenchImage& bench
            = SkyImage(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    QImage window(1600, 1000, QImage::Format_RGB32);  // the screen's pixels, as a backing store holds them
    std::unique_ptr<TBitmap256> bitmap;
    for (auto _ : state) {
        bitmap.reset();
        bitmap = std::make_unique<TBitmap256>();
        bitmap->Render(bench.image, bench.levels.lower, bench.levels.upper, GreyPalette());
        QPainter painter(&window);
        painter.setClipRect(window.rect());
        bitmap->Draw(painter, QPoint(0, 0));
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
    SetPixelsProcessed(state, bench.image);
}

// The mapping written per pixel in extended precision with nearbyint, for comparison.
void BM_ExtendedPerPixel(benchmark::State& state)
{
    const BenchImage& bench = SkyImage(static_cast<std::int32_t>(state.range(0)), 2);
    std::vector<std::uint8_t> rows = Rows(bench.image);
    const LevelMapping mapping = MakeLevelMapping(bench.image, bench.levels.lower, bench.levels.upper, 255);
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(bench.image.Data.get());
    const std::int64_t count = std::int64_t {bench.image.Width} * bench.image.Height;
    for (auto _ : state) {
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t d = std::int64_t {pixels[k]} - mapping.lower;
            const long double index
                    = d <= 0 ? 0.0L : std::nearbyint(static_cast<long double>(d) * mapping.scale);
            rows[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::min(index, 255.0L));
        }
        benchmark::DoNotOptimize(rows.data());
    }
    SetPixelsProcessed(state, bench.image);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const int side : {4096, 8192})
        for (const int bytes : {1, 2, 4})
            b->Args({side, bytes});
    b->ArgNames({"side", "bytes"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SizesAndMethods(benchmark::internal::Benchmark* b)
{
    for (const int side : {4096, 8192})
        for (const int bytes : {1, 2, 4})
            for (const MappingMethod method :
                 {MappingMethod::Fastest, MappingMethod::Arithmetic, MappingMethod::Table})
                if (bytes != 4 || method == MappingMethod::Fastest)  // 32-bit pixels have no table
                    b->Args({side, bytes, static_cast<int>(method)});
    b->ArgNames({"side", "bytes", "method"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_LevelMapping)->Apply(SizesAndMethods);
BENCHMARK(BM_PlainPass)->Apply(Sizes);
BENCHMARK(BM_Render)->Apply(Sizes);
BENCHMARK(BM_DragStep)->Apply(Sizes);
BENCHMARK(BM_DeviceBitmap)
        ->Arg(4096)
        ->Arg(8192)
        ->ArgName("side")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
BENCHMARK(BM_ExtendedPerPixel)
        ->Arg(4096)
        ->ArgName("side")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The viewer renders inside a graphical application: bitmaps get their pixmaps.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0')
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
