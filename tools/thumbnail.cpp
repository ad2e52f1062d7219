#include "tools/thumbnail.h"

#include <algorithm>

namespace {
// The share of one source line (pixel index s, scaled by targetCount) that falls in target
// line t, in units of 1/targetCount of a source pixel: in scaled coordinates source pixel
// s covers [s·targetCount, (s+1)·targetCount) and target t covers [t·sourceCount,
// (t+1)·sourceCount).
std::int64_t Overlap(std::int64_t s, std::int64_t t, std::int64_t sourceCount, std::int64_t targetCount)
{
    const std::int64_t low = std::max(s * targetCount, t * sourceCount);
    const std::int64_t high = std::min((s + 1) * targetCount, (t + 1) * sourceCount);
    return std::max<std::int64_t>(0, high - low);
}

// One direction's weights: for each source line, its first target line and its share in
// that line and the next (a source line never spans more than two targets when scaling
// down).
struct Spread {
    std::vector<std::int32_t> target;
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> second;
};

Spread SpreadOf(std::int32_t sourceCount, std::int32_t targetCount)
{
    Spread spread;
    spread.target.resize(static_cast<std::size_t>(sourceCount));
    spread.first.resize(static_cast<std::size_t>(sourceCount));
    spread.second.resize(static_cast<std::size_t>(sourceCount));
    for (std::int64_t s = 0; s < sourceCount; ++s) {
        const auto t = static_cast<std::int32_t>(s * targetCount / sourceCount);
        spread.target[s] = t;
        spread.first[s] = Overlap(s, t, sourceCount, targetCount);
        spread.second[s] = t + 1 < targetCount ? Overlap(s, t + 1, sourceCount, targetCount) : 0;
    }
    return spread;
}

// sum / divisor rounded half to even.
std::uint8_t RoundedMean(std::uint64_t sum, std::uint64_t divisor)
{
    std::uint64_t quotient = sum / divisor;
    const std::uint64_t twiceRest = 2 * (sum % divisor);
    if (twiceRest > divisor || (twiceRest == divisor && (quotient & 1) != 0))
        ++quotient;
    return static_cast<std::uint8_t>(quotient);
}
}  // namespace

PictureSize FitWithin(PictureSize picture, std::int32_t maxSide)
{
    if (picture.width <= maxSide && picture.height <= maxSide)
        return picture;
    const bool wide = picture.width >= picture.height;
    const std::int64_t longer = wide ? picture.width : picture.height;
    const std::int64_t shorter = wide ? picture.height : picture.width;
    const auto share = static_cast<std::int32_t>(
            std::max<std::int64_t>(1, (2 * shorter * maxSide + longer) / (2 * longer)));
    return wide ? PictureSize {maxSide, share} : PictureSize {share, maxSide};
}

namespace {
// Sums of one target row under construction: the weighted indices and, when undefined
// pixels are left out, the weights of the defined ones.
struct TargetSums {
    std::vector<std::uint64_t> indices;
    std::vector<std::uint64_t> weights;
};

template <bool kSkipUndefined>
std::vector<std::uint8_t> AverageDownWith(const IndexRows& source, PictureSize target, std::uint8_t undefined)
{
    const PictureSize size = source.size;
    const Spread across = SpreadOf(size.width, target.width);
    const Spread down = SpreadOf(size.height, target.height);
    // Row sums reach 255 × width × height in units of 1/(tw·th): within 64 bits, as a
    // picture holds fewer than 2^32 pixels.
    const auto wholeArea = static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
    const auto width = static_cast<std::size_t>(target.width);
    std::vector<std::uint8_t> thumbnail(width * static_cast<std::size_t>(target.height));
    TargetSums row {std::vector<std::uint64_t>(width),
                    std::vector<std::uint64_t>(kSkipUndefined ? width : 0)};
    TargetSums current {std::vector<std::uint64_t>(width),
                        std::vector<std::uint64_t>(kSkipUndefined ? width : 0)};
    TargetSums next = current;
    for (std::int32_t y = 0; y < size.height; ++y) {
        const std::uint8_t* pixels = source.first + y * source.bytesPerLine;
        std::fill(row.indices.begin(), row.indices.end(), 0);
        std::fill(row.weights.begin(), row.weights.end(), 0);
        for (std::int32_t x = 0; x < size.width; ++x) {
            if constexpr (kSkipUndefined) {
                if (pixels[x] == undefined)
                    continue;
            }
            const auto t = static_cast<std::size_t>(across.target[x]);
            const auto first = static_cast<std::uint64_t>(across.first[x]);
            const auto second = static_cast<std::uint64_t>(across.second[x]);
            row.indices[t] += pixels[x] * first;
            if (second != 0)
                row.indices[t + 1] += pixels[x] * second;
            if constexpr (kSkipUndefined) {
                row.weights[t] += first;
                if (second != 0)
                    row.weights[t + 1] += second;
            }
        }
        const auto first = static_cast<std::uint64_t>(down.first[y]);
        const auto second = static_cast<std::uint64_t>(down.second[y]);
        for (std::size_t i = 0; i < width; ++i) {
            current.indices[i] += row.indices[i] * first;
            next.indices[i] += row.indices[i] * second;
            if constexpr (kSkipUndefined) {
                current.weights[i] += row.weights[i] * first;
                next.weights[i] += row.weights[i] * second;
            }
        }
        // The target row is complete when the next source row starts a later one.
        const bool lastOfTarget = y + 1 == size.height || down.target[y + 1] != down.target[y];
        if (lastOfTarget) {
            std::uint8_t* out = &thumbnail[static_cast<std::size_t>(down.target[y]) * width];
            for (std::size_t i = 0; i < width; ++i) {
                if constexpr (kSkipUndefined)
                    out[i] = current.weights[i] == 0 ? undefined
                                                     : RoundedMean(current.indices[i], current.weights[i]);
                else
                    out[i] = RoundedMean(current.indices[i], wholeArea);
            }
            std::swap(current, next);
            std::fill(next.indices.begin(), next.indices.end(), 0);
            std::fill(next.weights.begin(), next.weights.end(), 0);
        }
    }
    return thumbnail;
}
}  // namespace

std::vector<std::uint8_t> AverageDown(const IndexRows& source, PictureSize target,
                                      std::optional<std::uint8_t> undefined)
{
    return undefined ? AverageDownWith<true>(source, target, *undefined)
                     : AverageDownWith<false>(source, target, 0);
}
