#pragma once
// Which image of a FITS file to show, and what a file holds: its image HDUs and, for the
// one loaded, its place among them.
#include <cstdint>
#include <string>
#include <vector>

// HDU numbers count as astropy and cfitsio do: 0 is the primary.
struct ImageChoice {
    std::int32_t hdu = -1;   // -1: the first image (the primary if it has pixels)
    std::int32_t plane = 1;  // 1 .. the product of NAXIS3 and later axes
};

// One HDU holding an image of at least two axes: a primary, an IMAGE extension or a
// tile-compressed image.
struct ImageHdu {
    std::int32_t index = 0;
    std::string name;                // EXTNAME, empty when there is none
    std::vector<std::int64_t> axes;  // NAXIS1, NAXIS2, ... (of the image, not its table)
    std::int32_t bitpix = 0;         // of the image, not its table
    bool tileCompressed = false;     // stored as a compressed-image table
};

struct LoadedImage {
    std::int32_t hdu = 0;
    std::int32_t plane = 1;
    std::int32_t planeCount = 1;
    std::vector<ImageHdu> images;  // every image of the file, in file order
};
