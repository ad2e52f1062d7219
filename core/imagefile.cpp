#include "core/imagefile.h"

#include <cstdint>

#include "core/cfitsioreader.h"
#include "core/fitsheader.h"
#include "support/textutil.h"

bool IsBmpFileName(const std::string& name)
{
    const std::string_view extension = FileExtension(name);
    return extension == ".bmp" || extension == ".BMP";
}

namespace {

bool IsDefaultChoice(const ImageChoice& choice) { return choice.hdu <= 0 && choice.plane == 1; }

// LoadFits's refusals the cfitsio reader takes up (and every packed file); its other
// reasons stand.
bool OtherReaderTakesUp(const Timgbuffer& buffer, const std::string& name)
{
    const std::string& reason = buffer.LastLoadError;
    return reason == kFloatBitpixReason || reason == kBitpix64Reason || StartsCompressed(name);
}

// What a LoadFits success is among the file's images: the primary, plane 1 of as many as
// cfitsio sees (one when it cannot read the file LoadFits took).
LoadedImage PrimaryLoaded(const std::string& name)
{
    LoadedImage loaded;
    loaded.images = ListImageHdus(name);
    if (!loaded.images.empty() && loaded.images.front().index == 0)
        for (std::size_t k = 2; k < loaded.images.front().axes.size(); ++k)
            loaded.planeCount *= static_cast<std::int32_t>(loaded.images.front().axes[k]);
    return loaded;
}

bool LoadFitsFile(Timgbuffer& buffer, const std::string& name, BufferRowOrder order,
                  const ImageChoice& choice, HduListing listing, LoadedImage& loaded)
{
    if (IsDefaultChoice(choice)) {
        const bool read = buffer.LoadFits(name, order);
        if (read && buffer.Width > 0 && buffer.Height > 0) {
            loaded = listing == HduListing::Listed ? PrimaryLoaded(name) : LoadedImage();
            return true;
        }
        // A primary that gives one axis a length of 0 is an empty image of its own, shown as
        // such when no extension holds one; a header without sizes is no image at all.
        if (read && (buffer.Width > 0 || buffer.Height > 0)) {
            loaded = PrimaryLoaded(name);
            if (loaded.images.empty())
                return true;
        }
        if (!read && !OtherReaderTakesUp(buffer, name))
            return false;
    }
    return LoadWithCfitsio(buffer, name, choice, order, loaded);
}

}  // namespace

ImageLoadResult LoadImageFile(Timgbuffer& buffer, const std::string& name, BufferRowOrder order,
                              const ImageChoice& choice, HduListing listing)
{
    ImageLoadResult result;
    result.isBmp = IsBmpFileName(name);
    result.ok = result.isBmp ? buffer.LoadBmp(name, order)
                             : LoadFitsFile(buffer, name, order, choice, listing, result.image);
    if (!result.ok) {
        result.failureMessage = result.isBmp ? kBmpLoadFailedMessage : kFitsLoadFailedMessage;
        result.reason = buffer.LastLoadError;
    }
    return result;
}
