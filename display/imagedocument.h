#pragma once
// One image as the viewer holds it: the pixel buffer and everything that belongs to the
// load that filled it (the file, the HDU and plane asked for and found, which file row the
// buffer holds first, what the readout makes of it) and what is made of it on first use
// (automatic levels, histogram counts).
//
// Every load, failed ones too (a failed reader may have changed the buffer), and every
// flip gives the pixels a new generation: whoever took pixels from the buffer (the tiles
// of a picture) tells by it whether they are still the buffer's, without looking at its
// memory.
#include <cstdint>
#include <optional>
#include <string>

#include "core/imagechoice.h"
#include "core/imagefile.h"
#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "core/roworder.h"
#include "display/autolevels.h"
#include "display/histogram.h"

class ImageDocument {
public:
    // Loads name (choice: which HDU and plane) with its rows in order. A failed load leaves
    // the buffer as the reader left it (its header cards, say) and reads out nothing.
    ImageLoadResult Load(const std::string& name, BufferRowOrder order, const ImageChoice& choice = {});
    // Mirrors the rows in memory; the readout and the levels follow.
    void Flip();
    // The buffer, to fill or change by hand (an image made in memory): its pixels are of a
    // new generation from this call on, and what was made of the last load is dropped.
    // Changes made later through the same reference count only once Edit is called again.
    Timgbuffer& Edit();

    // True once a load has succeeded. A failed load after it does not make it false: the
    // buffer then holds what the failed reader left, and the viewer still shows that.
    bool HasImage() const { return hasImage_; }
    const Timgbuffer& Image() const { return buffer_; }
    // The file of the last load, failed or not.
    const std::string& FileName() const { return fileName_; }
    const ImageChoice& Choice() const { return choice_; }
    // Which HDU and plane of the file the last successful FITS load found, and its images.
    const LoadedImage& Loaded() const { return loaded_; }
    BufferRowOrder RowOrder() const { return rowOrder_; }
    // Changes with every load and flip.
    std::uint64_t Generation() const { return generation_; }
    // Changes with every load, not with a flip: what is made of a load's pixel values
    // (their counts, the histogram) holds for that long.
    std::uint64_t LoadNumber() const { return loadNumber_; }

    // The levels of an automatic choice; the counts and the central shares are made on the
    // first call after a load and kept until the next.
    DisplayLevels AutomaticLevels(AutoContrast choice);
    // The same for any image in the units its levels are given in (physical for a float
    // image; an integer image's as AutomaticLevels).
    PhysicalLevels AutomaticLevelsInUnits(AutoContrast choice);
    // The histogram of the load, made on first use: an integer image's, and a float
    // image's over its physical values.
    const ValueHistogram& Histogram();
    const FloatHistogram& FloatCounts();

    // What the status line shows for the picture pixel at column and buffer row (from 0).
    PixelReadout ReadPicturePixel(std::int32_t column, std::int32_t bufferRow) const;
    // How the loaded pixels relate to the file's values; none when nothing is loaded.
    const std::optional<PixelScaling>& Scaling() const { return readout_.Scaling(); }

private:
    const AutoLevels& LevelsOfLoad();

    Timgbuffer buffer_;
    std::string fileName_;
    ImageChoice choice_;
    LoadedImage loaded_;
    BufferRowOrder rowOrder_ = BufferRowOrder::LastFileRowFirst;
    ImageReadout readout_;
    std::uint64_t generation_ = 0;
    std::uint64_t loadNumber_ = 0;
    bool hasImage_ = false;
    std::optional<AutoLevels> levels_;  // made from buffer_ as this load left it
    std::optional<ValueHistogram> histogram_;
};
