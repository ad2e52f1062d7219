#include "display/zscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/pixelvalues.h"

namespace {
constexpr std::int64_t kSamples = 1000;
constexpr long double kContrast = 0.25L;
constexpr std::int64_t kLeastPixels = 5;
constexpr long double kRejectionSigmas = 2.5L;
constexpr int kMostIterations = 5;

struct Line {
    long double slope = 0.0L;
    long double intercept = 0.0L;
};

// numpy.polyfit(x, y, 1, w) with weights 0 and 1 is the least-squares line through the
// kept samples (x their places 0, 1, ...). The sums are exact in 128 bits: below 1000
// samples of 32-bit values no product exceeds 2^72.
Line FitLine(const std::vector<std::int32_t>& samples, const std::vector<bool>& rejected)
{
    __int128 n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (rejected[i])
            continue;
        const __int128 x = static_cast<__int128>(i);
        ++n;
        sx += x;
        sy += samples[i];
        sxx += x * x;
        sxy += x * samples[i];
    }
    const __int128 determinant = n * sxx - sx * sx;  // positive: at least 5 distinct places
    Line line;
    line.slope = static_cast<long double>(n * sxy - sx * sy) / static_cast<long double>(determinant);
    line.intercept = static_cast<long double>(sy * sxx - sx * sxy) / static_cast<long double>(determinant);
    return line;
}

// The same line through float samples, about the kept samples' means in extended
// precision: numpy's own least squares is exact to a few parts in 10^16, and so is this.
Line FitLine(const std::vector<double>& samples, const std::vector<bool>& rejected)
{
    long double n = 0.0L, sx = 0.0L, sy = 0.0L;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!rejected[i]) {
            ++n;
            sx += static_cast<long double>(i);
            sy += samples[i];
        }
    const long double meanX = sx / n;
    const long double meanY = sy / n;
    long double sxx = 0.0L, sxy = 0.0L;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!rejected[i]) {
            const long double dx = static_cast<long double>(i) - meanX;
            sxx += dx * dx;
            sxy += dx * (samples[i] - meanY);
        }
    Line line;
    line.slope = sxy / sxx;
    line.intercept = meanY - line.slope * meanX;
    return line;
}

// Rejects the kept samples further than 2.5 standard deviations (numpy's, of the kept
// residuals) from the line.
template <typename Sample>
void RejectOutliers(const std::vector<Sample>& samples, const Line& line, std::vector<bool>& rejected)
{
    std::vector<long double> residuals(samples.size());
    long double sum = 0.0L;
    std::int64_t kept = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        residuals[i] = samples[i] - (line.slope * static_cast<long double>(i) + line.intercept);
        if (!rejected[i]) {
            sum += residuals[i];
            ++kept;
        }
    }
    const long double mean = sum / kept;
    long double squares = 0.0L;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!rejected[i])
            squares += (residuals[i] - mean) * (residuals[i] - mean);
    const long double threshold = kRejectionSigmas * std::sqrt(squares / kept);
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (residuals[i] < -threshold || residuals[i] > threshold)
            rejected[i] = true;
}

// numpy.convolve(rejected, ones(grow), mode='same'): sample i is rejected when any of
// samples i - grow/2 to i + (grow-1)/2 is.
std::vector<bool> Widened(const std::vector<bool>& rejected, std::int64_t grow)
{
    const auto n = static_cast<std::int64_t>(rejected.size());
    std::vector<bool> widened(rejected.size(), false);
    for (std::int64_t i = 0; i < n; ++i) {
        if (!rejected[static_cast<std::size_t>(i)])
            continue;
        // A rejected sample j reaches i from j - (grow-1)/2 to j + grow/2.
        const std::int64_t from = std::max<std::int64_t>(0, i - (grow - 1) / 2);
        const std::int64_t to = std::min<std::int64_t>(n - 1, i + grow / 2);
        for (std::int64_t k = from; k <= to; ++k)
            widened[static_cast<std::size_t>(k)] = true;
    }
    return widened;
}

template <typename Sample> long double Median(const std::vector<Sample>& sorted)
{
    const std::size_t n = sorted.size();
    if (n % 2 == 1)
        return sorted[n / 2];
    return (static_cast<long double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2.0L;
}
template <typename Sample> ZScaleRange ZScaleOf(std::vector<Sample> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto n = static_cast<std::int64_t>(samples.size());
    ZScaleRange range {static_cast<long double>(samples.front()), static_cast<long double>(samples.back())};

    const std::int64_t leastKept = std::max(kLeastPixels, n / 2);
    const std::int64_t grow = std::max<std::int64_t>(1, n / 100);
    std::vector<bool> rejected(samples.size(), false);
    std::int64_t kept = n;
    std::int64_t keptBefore = n + 1;
    Line line;
    for (int iteration = 0; iteration < kMostIterations; ++iteration) {
        if (kept >= keptBefore || kept < leastKept)
            break;
        line = FitLine(samples, rejected);
        RejectOutliers(samples, line, rejected);
        rejected = Widened(rejected, grow);
        keptBefore = kept;
        kept = std::count(rejected.begin(), rejected.end(), false);
    }
    if (kept >= leastKept) {
        const long double slope = line.slope / kContrast;
        const std::int64_t center = (n - 1) / 2;
        const long double median = Median(samples);
        range.lower = std::max(range.lower, median - static_cast<long double>(center - 1) * slope);
        range.upper = std::min(range.upper, median + static_cast<long double>(n - center) * slope);
    }
    return range;
}

// The samples of an image that marks pixels undefined: the same rule over its defined
// pixels alone (finite ones of a float image, as astropy keeps only finite values), as if
// they were packed together in file row order. One pass counts them, a second walks the
// file rows up to the last sample.
template <typename Sample, typename Read>
std::vector<Sample> DefinedSamples(const Timgbuffer& image, BufferRowOrder order, Read read)
{
    const std::int64_t width = image.Width;
    const std::int64_t count = width * image.Height;
    Sample value {};
    std::int64_t defined = 0;
    for (std::int64_t i = 0; i < count; ++i)
        defined += read(i, value) ? 1 : 0;
    std::vector<Sample> samples;
    if (defined == 0)
        return samples;
    const std::int64_t stride = std::max<std::int64_t>(1, defined / kSamples);
    const std::int64_t taken = std::min(kSamples, (defined + stride - 1) / stride);
    std::int64_t seen = 0;  // defined pixels passed in file order
    for (std::int64_t fileRow = 0; fileRow < image.Height && std::ssize(samples) < taken; ++fileRow) {
        const std::int64_t row
                = order == BufferRowOrder::FirstFileRowFirst ? fileRow : image.Height - 1 - fileRow;
        for (std::int64_t column = 0; column < width && std::ssize(samples) < taken; ++column)
            if (read(row * width + column, value) && seen++ % stride == 0)
                samples.push_back(value);
    }
    return samples;
}

template <typename Float> bool ReadFinite(const Timgbuffer& image, std::int64_t index, double& value)
{
    Float pixel;
    std::memcpy(&pixel, image.Data.get() + index * static_cast<std::int64_t>(sizeof pixel), sizeof pixel);
    value = pixel;
    return std::isfinite(pixel);
}
}  // namespace

std::vector<std::int32_t> ZScaleSamples(const Timgbuffer& image, BufferRowOrder order)
{
    const std::int64_t count = pixelvalues::ReadableCount(image);
    std::vector<std::int32_t> samples;
    if (count == 0)
        return samples;
    const std::int64_t stride = std::max<std::int64_t>(1, count / kSamples);
    const std::int64_t taken = std::min(kSamples, (count + stride - 1) / stride);
    const std::int64_t width = image.Width;
    for (std::int64_t k = 0; k < taken; ++k) {
        const std::int64_t place = k * stride;  // in file order
        const std::int64_t fileRow = place / width;
        const std::int64_t row
                = order == BufferRowOrder::FirstFileRowFirst ? fileRow : image.Height - 1 - fileRow;
        samples.push_back(pixelvalues::ValueAt(image, row * width + place % width));
    }
    return samples;
}

ZScaleRange ZScaleOfSamples(std::vector<std::int32_t> samples) { return ZScaleOf(std::move(samples)); }

ZScaleRange ZScaleOfFloatSamples(std::vector<double> samples) { return ZScaleOf(std::move(samples)); }

std::vector<std::int32_t> ZScaleDefinedSamples(const Timgbuffer& image, BufferRowOrder order)
{
    if (pixelvalues::ReadableCount(image) == 0)
        return {};
    const std::int32_t blank = image.BlankPixel.value_or(0);
    const bool hasBlank = image.BlankPixel.has_value();
    return DefinedSamples<std::int32_t>(image, order, [&](std::int64_t i, std::int32_t& value) {
        value = pixelvalues::ValueAt(image, i);
        return !hasBlank || value != blank;
    });
}

std::vector<double> ZScaleFloatSamples(const Timgbuffer& image, BufferRowOrder order)
{
    const bool single = image.Format == PixelFormat::Float32;
    if (image.Format == PixelFormat::Integer || image.Data == nullptr || image.Width <= 0 || image.Height <= 0
        || image.BytesPerPixel != (single ? 4 : 8))
        return {};
    return DefinedSamples<double>(image, order, [&](std::int64_t i, double& value) {
        return single ? ReadFinite<float>(image, i, value) : ReadFinite<double>(image, i, value);
    });
}
