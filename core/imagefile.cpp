#include "core/imagefile.h"

bool IsBmpFileName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = name.substr(dot);
    return extension == ".bmp" || extension == ".BMP";
}

ImageLoadResult LoadImageFile(Timgbuffer& buffer, const std::string& name, BufferRowOrder order)
{
    ImageLoadResult result;
    result.isBmp = IsBmpFileName(name);
    result.ok = result.isBmp ? buffer.LoadBmp(name, order) : buffer.LoadFits(name, order);
    if (!result.ok) {
        result.failureMessage = result.isBmp ? kBmpLoadFailedMessage : kFitsLoadFailedMessage;
        result.reason = buffer.LastLoadError;
    }
    return result;
}
