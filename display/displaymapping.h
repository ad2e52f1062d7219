#pragma once
// The mapping of one rendering: pixel values to display indices between two levels along
// a stretch. Made once per change of levels or stretch; then maps whole images, runs of
// contiguous pixels (rows of a visible part, or columns gathered when zoomed out) or
// single values, all giving the same index for the same value.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/imgbuffer.h"
#include "display/curvemap.h"
#include "display/floatmap.h"
#include "display/indextable.h"
#include "display/levelmap.h"
#include "display/stretch.h"

class DisplayMapping {
public:
    // The levels are taken as MakeLevelMapping takes them (percentages of MaxValue for
    // unsigned data, upper at or below lower counting as lower + 1), top is the highest
    // index (TopIndex). Linear is exactly today's mapping; the other stretches map
    // x = (value - lower) / (upper - lower), held to [0, 1], to round(top × y) within one
    // index (see curvemap.h), and do not take over the linear rule that a MaxValue less
    // than lower + 2 maps everything to 0. method chooses how indices are computed, never
    // which: Table maps every possible 8- or 16-bit value once and looks pixels up,
    // Arithmetic computes each pixel's, Fastest picks by pixel size and processor.
    DisplayMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper, std::int32_t top,
                   Stretch stretch, MappingMethod method = MappingMethod::Fastest);

    // A float image (Float32 or Float64) between levels in physical units, as FloatMapping
    // maps it; for an integer image, the integer mapping between the levels rounded.
    static DisplayMapping ForLevels(const Timgbuffer& image, double lower, double upper, std::int32_t top,
                                    Stretch stretch);

    // The index of one value in the units the pixels are read in; values beyond the pixel
    // type's range are taken as its nearer end.
    std::uint8_t IndexOf(std::int64_t value) const;
    // The index of a float image's value (NaN: kUndefinedIndex); an integer mapping maps
    // the value rounded to an integer.
    std::uint8_t IndexOfValue(double value) const;

    // Writes the indices of count pixels of the image's pixel size, read from pixels (host
    // order, aligned to the pixel size as in the image's memory), to out.
    void MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const;

    // MapIndexRows with this mapping: buffer row r at rows + r × stride, Width bytes each,
    // padding untouched; nothing for an image without pixel memory or of another pixel
    // size than the one the mapping was made for.
    void MapRows(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride) const;

    // Whether MapRun reads pixels of the size the mapping was made for (1, 2 or 4 bytes,
    // or the 4 and 8 of float images).
    bool ReadsPixels() const;
    // Whether pixels are mapped as a float image's: undefined ones to kUndefinedIndex.
    bool MapsFloats() const { return floats_.has_value(); }

    Stretch GetStretch() const { return stretch_; }
    const LevelMapping& Levels() const { return levels_; }

private:
    void MapCurveRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const;

    LevelMapping levels_;
    Stretch stretch_;
    MappingMethod method_;
    std::int32_t pixelSize_;
    pixelvalues::PixelType type_;
    LinearRunMapper linear_;
    CurveMapping curve_;
    std::vector<std::uint8_t> curveTable_;  // the curve's index of every value, or none
    std::optional<FloatMapping> floats_;    // a float image's mapping, which then maps every pixel
    PixelFormat format_ = PixelFormat::Integer;
};
