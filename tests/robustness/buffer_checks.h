#pragma once
// Soundness checks shared by the robustness tests and the fuzz targets: whatever a
// reader made of a file, the buffer describes only memory it holds, and a rendering of
// it stays inside that memory and has the picture's documented size.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "display/bitmap256.h"
#include "display/levelmap.h"
#include "display/levels.h"

namespace robustness {

// Empty when Data holds at least Width × Height × pixel size bytes (or the buffer
// describes no pixels), else what is wrong. malloc_usable_size is exact under
// AddressSanitizer and at least the requested size elsewhere.
inline std::string BufferFault(const Timgbuffer& buffer)
{
    if (buffer.Width <= 0 || buffer.Height <= 0)
        return {};
    const std::int64_t needed = std::int64_t {buffer.Width} * buffer.Height * buffer.PixelSize();
    if (buffer.Data == nullptr)
        return "no pixel memory for " + std::to_string(needed) + " bytes";
    const auto held = static_cast<std::int64_t>(PageBlockCapacity(buffer.Data.get()));
    if (held < needed)
        return std::to_string(held) + " bytes held for " + std::to_string(needed) + " described";
    return {};
}

// Empty when the picture of a Render of buffer has the documented size: the index-row
// stride by Height, or no picture for an image without pixels.
inline std::string PictureFault(const Timgbuffer& buffer, const TBitmap256& bitmap)
{
    const bool hasPixels = buffer.Width > 0 && buffer.Height > 0;
    const std::int64_t width = hasPixels ? IndexRowStride(buffer.Width) : 0;
    const std::int64_t height = hasPixels ? buffer.Height : 0;
    if (bitmap.Width() == width && bitmap.Height() == height && !bitmap.Picture().isNull() == hasPixels)
        return {};
    return "picture " + std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height())
            + " for an image of " + std::to_string(buffer.Width) + " x " + std::to_string(buffer.Height);
}

// The level pairs a loaded buffer is rendered at: those of two scroll-bar positions, and
// the awkward ones (negative percentage levels, upper below and equal to lower, the
// 32-bit ends).
inline std::vector<DisplayLevels> LevelPairsToCheck(const Timgbuffer& buffer, DisplayLevels scrolled)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    return {
            scrolled,     {-100, -50},  // percentages of MaxValue for unsigned data, upper below lower
            {-7, -7},                   // equal percentages
            {200, 100},   {buffer.MaxValue, buffer.MinValue},
            {kMin, kMax}, {kMax, kMin},
    };
}

}  // namespace robustness
