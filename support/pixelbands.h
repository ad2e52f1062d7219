#pragma once
// A pass over many pixels (or other items) split into consecutive bands, each read by a thread of its own,
// so that a pass limited by one core's reading speed uses every core. Images too small to
// repay starting a thread are read in one band.
#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace pixelbands {

inline constexpr std::int64_t kLeastPixelsPerBand = std::int64_t {1} << 20;
inline constexpr std::int64_t kMostBands = 8;

// How many bands a pass over count pixels is split into.
inline std::size_t BandCount(std::int64_t count)
{
    const std::int64_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(
            std::clamp<std::int64_t>(count / kLeastPixelsPerBand, 1, std::min(cores, kMostBands)));
}

// The first pixel of band b of bands.
inline std::int64_t BandBegin(std::int64_t count, std::size_t bands, std::size_t b)
{
    return count / static_cast<std::int64_t>(bands) * static_cast<std::int64_t>(b)
            + std::min<std::int64_t>(count % static_cast<std::int64_t>(bands), static_cast<std::int64_t>(b));
}

// Calls work(band, begin, end) for each of bands consecutive bands of [0, count) and
// returns when all are done. Band 0 runs on the calling thread, the others on threads of
// their own (on the calling thread too when no thread can be started). work must write
// only what belongs to its band.
template <typename Work> void ForEachBand(std::int64_t count, std::size_t bands, const Work& work)
{
    std::vector<std::jthread> threads;
    for (std::size_t b = 1; b < bands; ++b) {
        const std::int64_t begin = BandBegin(count, bands, b);
        const std::int64_t end = BandBegin(count, bands, b + 1);
        try {
            threads.emplace_back([&work, b, begin, end] { work(b, begin, end); });
        } catch (const std::system_error&) {
            work(b, begin, end);
        }
    }
    work(std::size_t {0}, std::int64_t {0}, BandBegin(count, bands, 1));
}

}  // namespace pixelbands
