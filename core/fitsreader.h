#pragma once
// Reading a FITS file into the image buffer (Timgbuffer::LoadFits). The reader takes the
// primary header and a two-dimensional data unit of 8-, 16- or 32-bit integers:
//  1. open the file (support/blockfile.*);
//  2. the header blocks into the card area, and the cards it acts on (core/fitsheader.*);
//  3. the data unit, in one read straight into freshly allocated pixel memory;
//  4. byte order, zero offset, range and row order (core/pixelpreparation.*).
// Failures give false with nothing shown and the reason in LastLoadError; what a failed
// load leaves in the buffer is documented at LoadFits.
#include "core/imgbuffer.h"
