#pragma once
// The automatic contrast choices: a lower and an upper display level found from the
// pixels, in the units the display reads them in. zscale from 1000 samples; Min/Max and
// the central 99.9, 99.5, 99 and 98 percent exactly over all pixels: lower the
// (100 - p) / 2 percentile, upper the 100 - (100 - p) / 2 percentile, interpolated
// linearly between neighbouring pixels as numpy.percentile does by default.
//
// Every result is rounded half to even and lies between the smallest and the largest
// pixel value. An image without readable pixels gives lower = upper = 0.
//
// Undefined pixels are left out: those holding an integer image's BLANK value, and NaN
// pixels of a float image. A float image's levels are in physical units, unrounded:
// zscale as astropy computes it on the finite values as float64, Min/Max its defined range
// (FloatMinValue, FloatMaxValue), and the central shares exactly as numpy.percentile
// (linear) on the defined values (floatpercentile.h).
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/imgbuffer.h"
#include "display/floathistogram.h"
#include "display/levels.h"
#include "display/pixelcounts.h"
#include "display/zscale.h"

enum class AutoContrast { ZScale, MinMax, Central999, Central995, Central99, Central98 };

inline constexpr AutoContrast kAutoContrasts[]
        = {AutoContrast::ZScale,     AutoContrast::MinMax,    AutoContrast::Central999,
           AutoContrast::Central995, AutoContrast::Central99, AutoContrast::Central98};

// The menu text: "zscale", "Min/Max", "99,9 %", "99,5 %", "99 %", "98 %".
const char* AutoContrastLabel(AutoContrast choice);
// The command-line name: "zscale", "minmax", "p99.9", "p99.5", "p99", "p98".
const char* AutoContrastName(AutoContrast choice);
// The choice of a command-line name; none for any other text.
std::optional<AutoContrast> AutoContrastFromName(std::string_view name);

// zscale alone: reads only its samples (an image with a BLANK value is read up to its last
// sample, after one pass counting the defined pixels). order tells which file row the
// buffer holds first. Integer images only (0 and 0 for a float image, as AutoLevels::Levels).
DisplayLevels ZScaleLevels(const Timgbuffer& image, BufferRowOrder order);
// zscale of any image in the units its levels are given in (physical for a float image).
PhysicalLevels ZScalePhysicalLevels(const Timgbuffer& image, BufferRowOrder order);

// What a load is worth keeping: the levels of Min/Max and of each central share, settled
// from one selection of all their ranks (SelectRanks). The choices are then answered
// without reading the pixels again, zscale excepted.
//
// The pixel counts come with the selection when it made them (8- and 16-bit pixels, and
// 32-bit pixels whose sample misled it). Otherwise they are made on the first call of
// Counts(), from the image given here, which must then still exist and hold the same
// pixels (its rows may have been flipped). Counts() is const but fills them in on that
// call: calls on one object from several threads at once must be serialised by the
// caller (the viewer's single UI thread needs nothing).
class AutoLevels {
public:
    explicit AutoLevels(const Timgbuffer& image);

    // The levels of choice; image must be the one counted (its rows may have been flipped
    // since, as order tells), and is read only for zscale. Integer images only: a float
    // image gives 0 and 0 here (its levels are LevelsInUnits).
    DisplayLevels Levels(AutoContrast choice, const Timgbuffer& image, BufferRowOrder order) const;
    // The levels of any image in the units DisplayMapping::ForLevels takes: a float image's
    // in physical units, an integer image's those of Levels.
    PhysicalLevels LevelsInUnits(AutoContrast choice, const Timgbuffer& image, BufferRowOrder order) const;

    // An integer image's counts (none for a float image: FloatCounts).
    const PixelCounts& Counts() const;
    // A float image's histogram (MakeFloatHistogram), made on the first call as Counts().
    const FloatHistogram& FloatCounts() const;

private:
    const Timgbuffer* image_;
    mutable std::optional<PixelCounts> counts_;
    mutable std::optional<FloatHistogram> floatCounts_;
    PixelRange range_;
    DisplayLevels central_[4];  // 99.9, 99.5, 99, 98 percent
    bool floats_ = false;       // a float image: the levels below instead
    PhysicalLevels floatRange_;
    PhysicalLevels floatCentral_[4];
    // zscale of an image that marks pixels undefined, in each row order once asked: its
    // samples take passes over the whole image.
    mutable std::optional<PhysicalLevels> zscale_[2];

    PhysicalLevels KeptZScale(const Timgbuffer& image, BufferRowOrder order) const;
};

// One choice without keeping anything: for a single rendering such as a command-line
// tool's. Min/Max reads the pixels once for their range; a central share selects only its
// own ranks. Integer images only, as AutoLevels::Levels.
DisplayLevels AutomaticLevels(const Timgbuffer& image, AutoContrast choice, BufferRowOrder order);
// The same for any image, in the units of AutoLevels::LevelsInUnits.
PhysicalLevels AutomaticLevelsInUnits(const Timgbuffer& image, AutoContrast choice, BufferRowOrder order);
