#pragma once
// How pixel values become display indices between a lower and an upper level.
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"
#include "display/pixelvalues.h"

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
// (value - lower) × scale, at most top. Exact: equal to the extended-precision product,
// and to what MapIndexRows gives a pixel of that value.
std::uint8_t IndexOf(const LevelMapping& mapping, std::int64_t value);

// How MapIndexRows computes the indices; every method gives the same ones. Arithmetic
// maps each pixel value by the rule; Table (8- and 16-bit pixels; 32-bit pixels are
// always mapped by arithmetic) maps each possible value once and looks the pixels up.
// Fastest picks the faster of the two on this processor.
enum class MappingMethod { Fastest, Arithmetic, Table };

// Whether this processor maps 8- and 16-bit pixels faster by arithmetic (it has AVX-512)
// than through a table: what Fastest picks.
bool ArithmeticOutrunsTable();

// One mapping applied to runs of contiguous pixels of one pixel size: the indices
// MapIndexRows gives, by the same method. Made once per rendering (the table method maps
// every possible value here).
class LinearRunMapper {
public:
    LinearRunMapper(const LevelMapping& mapping, pixelvalues::PixelType type,
                    MappingMethod method = MappingMethod::Fastest);

    // Writes the indices of count pixels read from pixels (host order, aligned to the pixel
    // size as in the image's memory) to out.
    void MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const;

private:
    LevelMapping mapping_;
    pixelvalues::PixelType type_;
    std::vector<std::uint8_t> table_;  // index of every value by its bits, for the table method
};

// Writes the indices of image's pixels, mapped as MakeLevelMapping fixed it, into rows:
// buffer row r at rows + r × stride, Width bytes each; padding bytes are not touched.
// Pixels are read as pixelvalues.h says (2-byte pixels signed unless IsUnsigned); any
// other pixel size, or an image without pixel memory, writes nothing.
void MapIndexRows(const Timgbuffer& image, const LevelMapping& mapping, std::uint8_t* rows,
                  std::int64_t stride, MappingMethod method = MappingMethod::Fastest);
