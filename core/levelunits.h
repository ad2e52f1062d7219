#pragma once
// Display levels of integer images in the units the user reads: the levels are held
// values (as the buffer holds the pixels, after the zero-offset rules), the readout shows
// physical ones, BZERO + BSCALE × stored value.
#include <cstdint>

#include "core/pixelvalue.h"

// The physical value a held level stands for; a BMP picture's level as it is.
double PhysicalLevel(const PixelScaling& scaling, std::int32_t held);

// The held level for a physical value: the stored value (physical − BZERO) / BSCALE
// rounded half to even, then the zero-offset rules; held to the 32-bit range (NaN as its
// lowest value). A BMP picture's level is the value rounded half to even.
std::int32_t HeldLevel(const PixelScaling& scaling, double physical);
