#include "core/pixelpreparation.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/pixelpasses.h"

namespace {

// Byte order, zero offset and range as SwapByteOrder, AddOffset16 or AddOffset32 and
// ComputeRange would give them one after another, done one cache-sized block at a time:
// a single trip through memory for the three. For 2- and 4-byte pixels that all lie in
// memory allocated for them by this load (count > 0).
void SwapOffsetAndRangeByBlocks(Timgbuffer& buffer, std::int64_t count)
{
    constexpr std::int64_t kBlockBytes = 128 * 1024;
    const std::int32_t size = buffer.BytesPerPixel;
    const bool offset16 = size == 2 && buffer.BZero == 32768.0;
    const std::optional<std::uint32_t> amount32
            = size == 4 && buffer.BZero != 0.0 ? pixelpasses::Offset32Amount(buffer.BZero) : std::nullopt;
    // Unsigned 16-bit range: from 0 and 65535; signed: from the first pixel, which for a
    // non-empty image is the same as from the extremes of the type.
    std::int32_t high = offset16 ? 0 : std::numeric_limits<std::int32_t>::min();
    std::int32_t low = offset16 ? 65535 : std::numeric_limits<std::int32_t>::max();
    std::uint8_t* data = buffer.Data.get();
    for (std::int64_t first = 0; first < count; first += kBlockBytes / size) {
        const std::int64_t last = std::min(first + kBlockBytes / size, count);
        if (size == 2) {
            pixelpasses::SwapBytes16(data, first, last);
            if (offset16) {
                pixelpasses::AddClamped16(data, first, last, 32768);
                pixelpasses::WidenRange<std::uint16_t>(data, first, last, high, low);
            } else {
                pixelpasses::WidenRange<std::int16_t>(data, first, last, high, low);
            }
        } else {
            pixelpasses::SwapBytes32(data, first, last);
            if (amount32)
                pixelpasses::AddWrapped32(data, first, last, *amount32);
            pixelpasses::WidenRange<std::int32_t>(data, first, last, high, low);
        }
    }
    buffer.IsUnsigned = offset16;
    if (offset16)
        buffer.BZero = 0.0;
    buffer.MaxValue = high;
    buffer.MinValue = low;
}

// The same steps through the buffer's own operations, for 1-byte pixels, a pixel size
// still 0, and images without pixels.
void SwapOffsetAndRange(Timgbuffer& buffer)
{
    if (buffer.BytesPerPixel == 2 || buffer.BytesPerPixel == 4)
        buffer.SwapByteOrder();
    buffer.IsUnsigned = false;
    if (buffer.BytesPerPixel == 2 && buffer.BZero == 32768.0) {
        buffer.AddOffset16(32768);
        buffer.BZero = 0.0;
        buffer.IsUnsigned = true;
    } else if (buffer.BytesPerPixel == 4 && buffer.BZero != 0.0) {
        buffer.AddOffset32(buffer.BZero);
    }
    buffer.ComputeRange();
}

}  // namespace

void PrepareFitsPixels(Timgbuffer& buffer, BufferRowOrder order)
{
    // Positive sizes here mean this load allocated exactly Width × Height pixels.
    const std::int64_t count
            = buffer.Width > 0 && buffer.Height > 0 ? std::int64_t {buffer.Width} * buffer.Height : 0;
    if (count > 0 && (buffer.BytesPerPixel == 2 || buffer.BytesPerPixel == 4))
        SwapOffsetAndRangeByBlocks(buffer, count);
    else
        SwapOffsetAndRange(buffer);
    if (order == BufferRowOrder::LastFileRowFirst)  // the data unit holds the first row first
        buffer.FlipVertical();
}
