#pragma once
// The reader of the FITS images LoadFits leaves aside, through cfitsio: floating-point and
// 64-bit pixels, scaled integers, BLANK, image extensions, cubes, gzip files and
// tile-compressed images. It leaves physical values as floats (core/imgbuffer.h says how).
#include <string>

#include "core/imagechoice.h"
#include "core/imgbuffer.h"
#include "core/roworder.h"

inline constexpr const char* kNoImageReason = "Die Datei enthält kein Bild";

// The file begins as gzip, compress or bzip2 data: this reader unpacks gzip and refuses
// the other two.
bool StartsCompressed(const std::string& name);

// The image HDUs of the file name; empty when cfitsio cannot open it.
std::vector<ImageHdu> ListImageHdus(const std::string& name);

// Reads the chosen image of name into buffer, its rows in order, and says in loaded which
// it took. On failure false with LastLoadError set; the header of the HDU asked for (the
// primary's when the file holds no image) is in the card area whenever it could be read.
bool LoadWithCfitsio(Timgbuffer& buffer, const std::string& name, const ImageChoice& choice,
                     BufferRowOrder order, LoadedImage& loaded);
