#pragma once
// IRAF's zscale as astropy's ZScaleInterval computes it with its defaults (1000 samples,
// contrast 0.25, max_reject 0.5, min_npixels 5, krej 2.5, max_iterations 5): a line
// fitted to the sorted samples with iterated rejection of outliers, its slope stretched
// around the median and held to the samples' range.
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"
#include "core/roworder.h"

struct ZScaleRange {
    long double lower = 0.0L;
    long double upper = 0.0L;
};

// The samples astropy takes from the image as the file stores it: every s-th pixel from
// the first in file row order (FITS row 1 first), s = max(1, ⌊N / 1000⌋), the first 1000
// of them; values in the units the display reads them in. None without readable pixels.
std::vector<std::int32_t> ZScaleSamples(const Timgbuffer& image, BufferRowOrder order);

// The same rule over the defined pixels alone, as astropy samples an image whose undefined
// pixels are NaN: those of an integer image that are not its BLANK value (every pixel
// without one), or the finite pixels of a float image as doubles (infinities are left out
// as astropy leaves them out). The stride counts defined pixels only.
std::vector<std::int32_t> ZScaleDefinedSamples(const Timgbuffer& image, BufferRowOrder order);
std::vector<double> ZScaleFloatSamples(const Timgbuffer& image, BufferRowOrder order);

// The interval of the samples, unrounded: the least-squares fits in exact integer sums
// (about the means in extended precision for float samples), the rejection in extended
// precision. Both 0 without samples.
ZScaleRange ZScaleOfSamples(std::vector<std::int32_t> samples);
ZScaleRange ZScaleOfFloatSamples(std::vector<double> samples);
