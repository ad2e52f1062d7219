#pragma once
// The display mapping written the way the rules word it, pixel by pixel in extended
// precision with std::nearbyint (2-byte pixels signed unless IsUnsigned), and small
// helpers to build images and read and draw pictures.
// The fast rendering must give exactly these indices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include <QPainter>

#include "core/imgbuffer.h"
#include "display/bitmap256.h"

namespace display_test {

// Fills image with width × height pixels of the given size (0 stores 2-byte pixels);
// values are stored as their low 8, 16 or 32 bits. A size outside 0, 1, 2, 4 leaves the
// memory zero.
inline void FillImage(Timgbuffer& image, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                      const std::vector<std::int64_t>& values)
{
    if (image.Allocate(width, height, bytesPerPixel) != 0)
        throw std::runtime_error("test image not allocated");
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < count && k < values.size(); ++k) {
        const auto bits = static_cast<std::uint32_t>(values[k]);
        if (bytesPerPixel == 1)
            image.Data[k] = static_cast<std::uint8_t>(bits);
        else if (bytesPerPixel == 2 || bytesPerPixel == 0) {
            const auto v = static_cast<std::uint16_t>(bits);
            std::memcpy(image.Data.get() + 2 * k, &v, 2);
        } else if (bytesPerPixel == 4)
            std::memcpy(image.Data.get() + 4 * k, &bits, 4);
    }
}

inline std::int32_t ClampToInt32(long double v)
{
    constexpr long double low = std::numeric_limits<std::int32_t>::min();
    constexpr long double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, low, high));
}

// The index rows (stride × Height bytes, padding 0) for image between lower and upper.
inline std::vector<std::uint8_t> ReferenceRows(const Timgbuffer& image, std::int32_t lower,
                                               std::int32_t upper, std::int32_t paletteSize)
{
    const std::int64_t top = paletteSize == 256 ? 127 : 255;  // the screen's palette size decides
    const std::int64_t width = image.Width;
    const std::int64_t padding = 3 - ((width + 3) % 4);
    const std::int64_t stride = width + padding;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * image.Height), 0);

    std::int64_t low = lower;
    std::int64_t high = upper;
    if (image.IsUnsigned) {
        if (low < 0)
            low = ClampToInt32(std::nearbyint((image.MaxValue * 0.01L) * static_cast<long double>(-low)));
        if (high < 0)
            high = ClampToInt32(std::nearbyint((image.MaxValue * 0.01L) * static_cast<long double>(-high)));
    }
    if (high <= low)
        high = low + 1;
    const float scale = std::int64_t {image.MaxValue} - low < 2
            ? 0.0f
            : static_cast<float>(static_cast<long double>(top) / static_cast<long double>(high - low));

    const std::int32_t size = image.BytesPerPixel;
    if (size != 0 && size != 1 && size != 2 && size != 4)
        return rows;
    const std::int64_t count = width * image.Height;
    for (std::int64_t k = 0; k < count; ++k) {
        std::int64_t v = 0;
        if (size == 1)
            v = image.Data[k];
        else if ((size == 2 || size == 0) && image.IsUnsigned) {
            std::uint16_t u;
            std::memcpy(&u, image.Data.get() + 2 * k, 2);
            v = u;
        } else if (size == 2 || size == 0) {
            std::int16_t s;
            std::memcpy(&s, image.Data.get() + 2 * k, 2);
            v = s;
        } else {
            std::int32_t s;
            std::memcpy(&s, image.Data.get() + 4 * k, 4);
            v = s;
        }
        const std::int64_t d = v - low;
        std::int64_t index = 0;
        if (d > 0) {
            const long double product = static_cast<long double>(d) * static_cast<long double>(scale);
            index = std::min(static_cast<std::int64_t>(std::nearbyint(product)), top);
        }
        const std::int64_t r = k / width;
        const std::int64_t c = k % width;
        rows[static_cast<std::size_t>(r * stride + c)] = static_cast<std::uint8_t>(index);
    }
    return rows;
}

// A size × RGB picture of background with bitmap drawn at topLeft, as a window paints it.
inline QImage Drawn(const TBitmap256& bitmap, QSize size, QRgb background, QPoint topLeft)
{
    QImage target(size, QImage::Format_RGB32);
    target.fill(background);
    QPainter painter(&target);
    bitmap.Draw(painter, topLeft);
    painter.end();
    return target;
}

// The picture's indices row by row, as Render made them (empty without a picture).
inline std::vector<std::uint8_t> PictureIndices(const TBitmap256& bitmap)
{
    std::vector<std::uint8_t> indices;
    const QImage& image = bitmap.Picture();
    for (int y = 0; y < image.height(); ++y)
        indices.insert(indices.end(), image.constScanLine(y), image.constScanLine(y) + image.width());
    return indices;
}

}  // namespace display_test
