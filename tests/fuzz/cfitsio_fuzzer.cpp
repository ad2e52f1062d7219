// The one entry point on arbitrary bytes as a FITS file, so that whatever LoadFits refuses
// reaches the cfitsio reader: floats, extensions, cubes, gzip and tile-compressed images.
// The HDU and plane asked for come from the input. A loaded image is checked, and every
// pixel read out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/imagefile.h"
#include "core/pixelreadout.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t {1} << 16;

// The largest number the digits of a card's value field could make.
std::int64_t DigitsOfValue(std::string_view card)
{
    std::int64_t value = 0;
    for (const char c : card.substr(10, 20))
        if (c >= '0' && c <= '9')
            value = std::min<std::int64_t>(value * 10 + (c - '0'), kMaxPixels + 1);
    return value;
}

// A tiny file may rightly describe gigabytes of tile-compressed or packed pixels; such
// inputs are slow, not wrong. Any two axis cards whose product could pass kMaxPixels
// skip the input (a gzip input's own cards are not looked into).
bool MayDescribeTooManyPixels(std::string_view bytes)
{
    std::int64_t largest = 0;
    std::int64_t second = 0;
    for (std::size_t at = 0; at + kCardLength <= bytes.size(); at += kCardLength) {
        const std::string_view keyword = bytes.substr(at, 5);
        if (keyword != "NAXIS" && bytes.substr(at, 6) != "ZNAXIS" && bytes.substr(at, 5) != "ZTILE")
            continue;
        const std::int64_t value = DigitsOfValue(bytes.substr(at, kCardLength));
        if (value > largest) {
            second = largest;
            largest = value;
        } else if (value > second) {
            second = value;
        }
    }
    return largest * second > kMaxPixels;
}

void CheckLoaded(const Timgbuffer& buffer, const ImageLoadResult& result)
{
    fuzz::Require(buffer.Width > 0 && buffer.Height > 0, "a loaded image has pixels");
    fuzz::Require(!result.image.images.empty() || buffer.Format == PixelFormat::Integer,
                  "the image loaded is among the file's images");
    if (buffer.Format == PixelFormat::Integer)
        return;
    fuzz::Require(buffer.BytesPerPixel == (buffer.Format == PixelFormat::Float32 ? 4 : 8),
                  "float pixels have their size");
    fuzz::Require(std::isnan(buffer.FloatMinValue) == std::isnan(buffer.FloatMaxValue)
                          && !(buffer.FloatMinValue > buffer.FloatMaxValue),
                  "the float range is ordered");
    fuzz::Require(result.image.plane >= 1 && result.image.plane <= result.image.planeCount,
                  "the plane exists");
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    for (std::int32_t y = 1; y <= buffer.Height; ++y)
        for (std::int32_t x = 1; x <= buffer.Width; ++x) {
            const PixelReadout pixel = readout.Read(buffer, BufferRowOrder::LastFileRowFirst, x, y);
            fuzz::Require(pixel.status == ReadoutStatus::Ok, "every pixel reads out");
            fuzz::Require(pixel.value.defined == !std::isnan(pixel.value.physical), "NaN is undefined");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (MayDescribeTooManyPixels(bytes))
        return -1;  // not kept in the corpus
    const std::uint32_t selector = fuzz::Selector(bytes);
    const ImageChoice choice {static_cast<std::int32_t>(selector % 4) - 1,
                              static_cast<std::int32_t>(selector / 4 % 3) + 1};
    Timgbuffer buffer;
    const std::string path = fuzz::WriteScratchFile("image.fits", bytes);
    const ImageLoadResult result = LoadImageFile(buffer, path, BufferRowOrder::LastFileRowFirst, choice);
    if (result.ok)
        CheckLoaded(buffer, result);
    else
        fuzz::Require(!result.reason.empty() && result.reason == buffer.LastLoadError, "a failure says why");
    return 0;
}
