#pragma once
// The benchmark image: a sky background with noise and a sprinkling of stars, as a camera
// delivers it, at 8, 16 or 32 bits per pixel, made once per size and kept.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/imgbuffer.h"

namespace bench {

struct SkyLevels {
    double background;
    double noise;
    double peak;  // the brightest star
    std::int32_t lower;
    std::int32_t upper;
};

// Background, noise and the brightest star, and a pair of levels that shows the sky.
inline SkyLevels LevelsFor(std::int32_t bytesPerPixel)
{
    switch (bytesPerPixel) {
        case 1:
            return {30, 6, 255, 20, 200};
        case 2:
            return {1000, 30, 65535, 900, 1400};
        default:
            return {100000, 3000, 2.0e9, 90000, 130000};
    }
}

struct BenchImage {
    Timgbuffer image;
    SkyLevels levels;
};

inline BenchImage& SkyImage(std::int32_t side, std::int32_t bytesPerPixel)
{
    static std::vector<std::unique_ptr<BenchImage>> made;
    for (const auto& m : made)
        if (m->image.Width == side && m->image.BytesPerPixel == bytesPerPixel)
            return *m;
    auto bench = std::make_unique<BenchImage>();
    bench->levels = LevelsFor(bytesPerPixel);
    Timgbuffer& image = bench->image;
    image.Allocate(side, side, bytesPerPixel);
    std::mt19937 rng(1);
    std::normal_distribution<double> sky(bench->levels.background, bench->levels.noise);
    std::uniform_real_distribution<double> star(0.0, 1.0);
    const std::int64_t count = std::int64_t {side} * side;
    for (std::int64_t k = 0; k < count; ++k) {
        double v = star(rng) < 0.001 ? bench->levels.peak * star(rng) : sky(rng);
        v = std::clamp(v, 0.0, bytesPerPixel == 1 ? 255.0 : bytesPerPixel == 2 ? 65535.0 : 2147483647.0);
        const auto bits = static_cast<std::uint32_t>(v);
        std::memcpy(image.Data.get() + k * bytesPerPixel, &bits, static_cast<std::size_t>(bytesPerPixel));
    }
    image.IsUnsigned = bytesPerPixel != 4;
    image.ComputeRange();
    made.push_back(std::move(bench));
    return *made.back();
}

}  // namespace bench
