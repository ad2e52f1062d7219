#pragma once
// Choosing the reader by the file name, as the viewer's load command does.
#include <string>

#include "core/imagechoice.h"
#include "core/imgbuffer.h"

inline constexpr const char* kFitsLoadFailedMessage = "Kann FITS Datei nicht laden";
inline constexpr const char* kBmpLoadFailedMessage = "Kann BMP Datei nicht laden";

// True when the extension (from the last "." after the last "/", the dot included)
// is exactly ".bmp" or ".BMP"; any other case mix, or no extension, is not a BMP name.
bool IsBmpFileName(const std::string& name);

struct ImageLoadResult {
    bool ok = false;
    bool isBmp = false;                    // the name went to LoadBmp (no FITS header to list)
    const char* failureMessage = nullptr;  // the viewer's message when !ok, else null
    std::string reason;                    // why it failed, one short German sentence
    LoadedImage image;                     // which image of a FITS file was loaded, and its list
};

// Whether a load lists the file's image HDUs even when LoadFits read its primary (a second
// opening of the file by cfitsio): velmora-info reports the list and the plane count; a
// program that shows or renders the one image loaded can skip it. Skipped, a LoadFits image
// leaves LoadedImage::images empty and planeCount 1; the cfitsio reader lists in any case,
// as it chooses the image from the list.
enum class HduListing { Listed, Skipped };

// LoadBmp for a BMP name. Any other name goes to LoadFits first (for the default choice),
// and to the cfitsio reader when LoadFits refuses the file or its primary holds no pixels,
// or when another HDU or plane is asked for; the reason of a failure is the last reader's.
ImageLoadResult LoadImageFile(Timgbuffer& buffer, const std::string& name,
                              BufferRowOrder order = BufferRowOrder::LastFileRowFirst,
                              const ImageChoice& choice = ImageChoice(),
                              HduListing listing = HduListing::Listed);
