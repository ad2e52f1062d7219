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

// A float image's index rows (stride × Height bytes, padding 0) between lower and upper in
// physical units, linear: defined pixels take round((value - lower) / (upper - lower) × top)
// held to 0..top, top being the highest index below the undefined pixels' last one (254 on
// a 256-entry palette, 127 on 128); an undefined pixel takes index 255.
inline std::vector<std::uint8_t> FloatReferenceRows(const Timgbuffer& image, double lower, double upper,
                                                    std::int32_t paletteSize)
{
    const long double top = paletteSize == 256 ? 127 : 254;
    const std::int64_t width = image.Width;
    const std::int64_t stride = (width + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * image.Height), 0);
    const std::int64_t count = width * image.Height;
    for (std::int64_t k = 0; k < count; ++k) {
        long double value = 0;
        if (image.Format == PixelFormat::Float32) {
            float v;
            std::memcpy(&v, image.Data.get() + 4 * k, 4);
            value = v;
        } else {
            double v;
            std::memcpy(&v, image.Data.get() + 8 * k, 8);
            value = v;
        }
        std::uint8_t index = 255;
        if (!std::isnan(value)) {
            const long double share = std::clamp((value - lower) / (upper - lower), 0.0L, 1.0L);
            index = static_cast<std::uint8_t>(std::nearbyint(share * top));
        }
        rows[static_cast<std::size_t>((k / width) * stride + k % width)] = index;
    }
    return rows;
}

// Index rows of stride bytes each, in colours (alpha set), the first row at the top.
inline QImage ColouredRows(const std::vector<std::uint8_t>& rows, std::int64_t stride, const QRgb* colours)
{
    const auto height = static_cast<int>(stride == 0 ? 0 : std::int64_t(rows.size()) / stride);
    QImage picture(static_cast<int>(stride), height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            picture.setPixel(x, y, colours[rows[static_cast<std::size_t>(y * stride + x)]] | 0xFF000000u);
    return picture;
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
