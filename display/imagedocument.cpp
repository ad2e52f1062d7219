// One load and what is made of it; the generation counts every change of the pixels.
#include "display/imagedocument.h"

ImageLoadResult ImageDocument::Load(const std::string& name, BufferRowOrder order, const ImageChoice& choice)
{
    ++generation_;
    ++loadNumber_;
    levels_.reset();
    histogram_.reset();
    fileName_ = name;
    choice_ = choice;
    ImageLoadResult result = LoadImageFile(buffer_, name, order, choice);
    if (!result.ok) {
        readout_ = ImageReadout();  // the buffer no longer holds the image it was made for
        return result;
    }
    hasImage_ = true;
    rowOrder_ = order;
    loaded_ = result.image;
    readout_ = ReadoutAfterLoad(buffer_, result.isBmp ? ImageOrigin::Bmp : ImageOrigin::Fits);
    return result;
}

void ImageDocument::Flip()
{
    buffer_.FlipVertical();
    rowOrder_ = Flipped(rowOrder_);
    ++generation_;
}

Timgbuffer& ImageDocument::Edit()
{
    ++generation_;
    ++loadNumber_;
    levels_.reset();
    histogram_.reset();
    return buffer_;
}

DisplayLevels ImageDocument::AutomaticLevels(AutoContrast choice)
{
    return LevelsOfLoad().Levels(choice, buffer_, rowOrder_);
}

PhysicalLevels ImageDocument::AutomaticLevelsInUnits(AutoContrast choice)
{
    return LevelsOfLoad().LevelsInUnits(choice, buffer_, rowOrder_);
}

const ValueHistogram& ImageDocument::Histogram()
{
    if (!histogram_)
        histogram_ = MakeValueHistogram(LevelsOfLoad().Counts());
    return *histogram_;
}

const FloatHistogram& ImageDocument::FloatCounts() { return LevelsOfLoad().FloatCounts(); }

PixelReadout ImageDocument::ReadPicturePixel(std::int32_t column, std::int32_t bufferRow) const
{
    const std::int32_t y = FileRowOf(rowOrder_, bufferRow + 1, buffer_.Height);
    return readout_.Read(buffer_, rowOrder_, column + 1, y);
}

// The buffer holds this load's pixel values until the next load (flips only reorder them),
// as AutoLevels needs for the counts it makes later.
const AutoLevels& ImageDocument::LevelsOfLoad()
{
    if (!levels_)
        levels_.emplace(buffer_);
    return *levels_;
}
