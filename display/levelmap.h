#pragma once
// How pixel values become display indices between a lower and an upper level.
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"

// The mapping fixed for one rendering.
struct LevelMapping {
    std::int32_t lower = 0;     // after the percentage rule
    std::int32_t upper = 0;     // after the percentage rule
    std::uint32_t divisor = 1;  // upper - lower, or 1 when upper is not above lower
    float scale = 0.0f;         // top / divisor as a float; 0 makes every index 0
    std::int32_t top = 255;     // the highest index
};

// Bytes per index row: width rounded up to a multiple of 4.
std::int64_t IndexRowStride(std::int32_t width);

// Fixes the mapping for image between lower and upper. With IsUnsigned, a negative level
// -p stands for p percent of MaxValue. Upper at or below lower counts as lower + 1. The
// scale is top / (upper - lower) as a float, or 0 when MaxValue - lower is below 2.
LevelMapping MakeLevelMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                              std::int32_t top);

// The index of one pixel value: 0 at or below lower, else round-half-even of
// (value - lower) × scale, at most top. Exact: equal to the extended-precision product.
// Values beyond the 32-bit range map like its nearer end.
std::uint8_t IndexOf(const LevelMapping& mapping, std::int64_t value);

// How MapIndexRows computes the indices; every method gives the same ones. Arithmetic
// maps each pixel value by the rule; Table (8- and 16-bit pixels; 32-bit pixels are
// always mapped by arithmetic) maps each possible value once and looks the pixels up.
// Fastest picks the faster of the two on this processor.
enum class MappingMethod { Fastest, Arithmetic, Table };

// Writes the indices of image's pixels, mapped as MakeLevelMapping fixed it, into rows:
// buffer row r at rows + r × stride, Width bytes each; padding bytes are not touched.
// Pixels of 1, 2 (or 0) and 4 bytes are read as unsigned 8-bit, unsigned 16-bit and
// signed 32-bit; any other pixel size, or an image without pixel memory, writes nothing.
void MapIndexRows(const Timgbuffer& image, const LevelMapping& mapping, std::uint8_t* rows,
                  std::int64_t stride, MappingMethod method = MappingMethod::Fastest);

// The mapping prepared for pixels of one image read from anywhere (part of a row, pixels
// copied out of the image), for pictures made a part at a time: each index equals the one
// MapIndexRows writes for the same pixel.
class IndexMapper {
public:
    IndexMapper() = default;  // maps every pixel to 0
    // Pixels of image's PixelSize(), read as MapIndexRows reads them; for a size it does
    // not read, every index is 0. The image's pixels themselves are not needed.
    IndexMapper(const Timgbuffer& image, const LevelMapping& mapping);

    // The indices of count pixels stored back to back from pixels on, into out.
    void MapPixels(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const;
    // Bytes per pixel read; 0 when every index is 0 and nothing is read.
    std::int32_t PixelSize() const { return pixelSize_; }

private:
    LevelMapping mapping_;
    std::int32_t pixelSize_ = 0;
    std::vector<std::uint8_t> table_;  // every value's index, for 8- and 16-bit pixels
    bool byTable_ = false;             // through the table rather than by arithmetic
};
