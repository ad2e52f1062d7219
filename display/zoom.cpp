/*
 * Maps screen pixels to picture pixels at a zoom, steps the zoom by doubling up from 1/64 or
 * halving down from 32, fits a picture into an area and formats the zoom for the status line.
 */
#include "display/zoom.h"

#include <algorithm>
#include <cmath>
#include <optional>

std::int64_t SampledPixel(std::int64_t screen, double zoom, std::int64_t length)
{
    // Example: zoom 2, screen 3 gives floor(3.5 / 2) = 1; zoom 0.5, screen 3 gives 7.
    const double position = std::floor((static_cast<double>(screen) + 0.5) / zoom);
    // Negative positions also end here.
    if (!(position > 0.0))  // NaN included
        return 0;
    const double last = static_cast<double>(length - 1);
    // The comparison is made in double before casting, so a huge position never overflows the
    // integer; a length of 0 gives 0.
    return position >= last ? std::max<std::int64_t>(length - 1, 0) : static_cast<std::int64_t>(position);
}

std::int64_t ZoomedLength(std::int64_t length, double zoom)
{
    if (length <= 0)
        return 0;
    // Example: 3 pixels at zoom 0.1 round to 0 and are raised to 1.
    return std::max<std::int64_t>(std::llround(static_cast<double>(length) * zoom), 1);
}

double ZoomStepIn(double zoom)
{
    if (zoom >= kLargestZoom)
        return zoom;
    double step = kSmallestZoomStep;
    // Example: zoom 20 doubles up to 32, and zoom 1 gives 2.
    while (step <= zoom)
        step *= 2.0;
    return step;
}

double ZoomStepOut(double zoom)
{
    if (zoom <= kSmallestZoomStep)
        return zoom;
    double step = kLargestZoom;
    // Example: zoom 3 halves down to 2, and zoom 1 gives 0.5.
    while (step >= zoom)
        step /= 2.0;
    return step;
}

double FitZoom(std::int64_t width, std::int64_t height, std::int64_t availableWidth,
               std::int64_t availableHeight)
{
    if (width <= 0 || height <= 0)
        return 1.0;
    const double across
            = static_cast<double>(std::max<std::int64_t>(availableWidth, 1)) / static_cast<double>(width);
    const double down
            = static_cast<double>(std::max<std::int64_t>(availableHeight, 1)) / static_cast<double>(height);
    // Example: 1000 × 500 in 800 × 800 gives across 0.8, down 1.6, so 0.8.
    return std::min({across, down, kLargestZoom});
}

namespace {
// The whole number near value, when there is one.
std::optional<long long> WholeNumber(double value)
{
    const double nearest = std::round(value);
    // The tolerance is relative to the whole number, and values rounding below 1 give none.
    if (nearest < 1.0 || std::abs(value - nearest) > 1e-9 * nearest)
        return std::nullopt;
    return static_cast<long long>(nearest);
}
}  // namespace

std::string ZoomText(double zoom)
{
    if (const auto times = WholeNumber(zoom))
        return "Zoom " + std::to_string(*times) + ":1";
    // Example: zoom 0.25 gives 1 / 0.25 = 4, "Zoom 1:4".
    if (const auto parts = zoom < 1.0 ? WholeNumber(1.0 / zoom) : std::nullopt)
        return "Zoom 1:" + std::to_string(*parts);
    const double percent = zoom * 100.0;
    if (percent >= 10.0)
        return "Zoom " + std::to_string(std::lround(percent)) + " %";
    // Example: zoom 0.03 is 3 %, 30 tenths, "Zoom 3,0 %"; the floor of 1 shows tiny zooms as "0,1
    // %".
    const long tenths = std::max(1L, std::lround(percent * 10.0));
    return "Zoom " + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}
