/*
 * Keeps one image: a page-allocated pixel block with its sizes and pixel width, a card area of 144
 * FITS cards plus extra cards, and whole-image passes over the pixels. Allocate drops the old
 * block first and only then records a new one with its byte count. The accessors bound each index
 * by HeldBytes(), so a Width and Height that outlast a refused request reach no memory. The range,
 * swap and offset passes cover PixelCount pixels through the pixelpasses helpers.
 */
#include "core/imgbuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/pixelpasses.h"
#include "support/intutil.h"

namespace {

// The largest pixel count and byte count Allocate takes; checking the pixel count first keeps
// pixels times size inside 64 bits.
constexpr std::int64_t kMaxByteCount = std::numeric_limits<std::int32_t>::max();

// Range rule of 1-byte and unsigned pixels: maximum from 0 up, minimum from 65535 down.
template <typename T>
void UnsignedRange(const std::uint8_t* data, std::int64_t count, std::int32_t& maxValue,
                   std::int32_t& minValue)
{
    maxValue = 0;
    minValue = 65535;
    pixelpasses::WidenRange<T>(data, 0, count, maxValue, minValue);
}

// Range rule of signed pixels: both ends start at the first pixel. Without pixels the
// empty result of the unsigned rule (0, 65535) is stored, so that every empty image
// reports the same range whatever its pixel type.
template <typename T>
void SignedRange(const std::uint8_t* data, std::int64_t count, std::int32_t& maxValue, std::int32_t& minValue)
{
    if (count <= 0) {
        maxValue = 0;
        minValue = 65535;
        return;
    }
    // Seeding both ends with the first pixel lets all-negative data report a negative maximum:
    // pixels -5 and -2 give maximum -2 and minimum -5.
    maxValue = minValue = pixelpasses::LoadAt<T>(data, 0);
    pixelpasses::WidenRange<T>(data, 0, count, maxValue, minValue);
}

}  // namespace

Timgbuffer::Timgbuffer()
{
    // After the first call an END card stands, and each later card takes its place and pushes it
    // down, so the five cards stay in call order before END.
    SetHeaderCard(Header, "SIMPLE", "T");
    SetHeaderCard(Header, "BITPIX", "16");
    SetHeaderCard(Header, "NAXIS", "2");
    SetHeaderCard(Header, "BSCALE", "1");
    SetHeaderCard(Header, "BZERO", "0");
}

Timgbuffer::~Timgbuffer() = default;

std::string Timgbuffer::HeaderCards() const
{
    std::string cards;
    cards.reserve(Header.size() + ExtraHeaderCards.size());
    cards.append(Header.data(), Header.size());
    cards += ExtraHeaderCards;
    // Scanned in steps of 80 from the start of Header, so END counts only on a card boundary;
    // without any END card the whole text is returned.
    for (std::size_t at = 0; at + kCardLength <= cards.size(); at += kCardLength)
        if (IsEndCard(std::string_view(cards).substr(at, kCardLength))) {
            cards.resize(at + kCardLength);  // cut in place, without another copy
            return cards;
        }
    return cards;
}

std::int32_t Timgbuffer::Allocate(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel)
{
    // A pixel width of 0 is sized as 2 bytes here but stored as 0 in BytesPerPixel; SwapByteOrder
    // and FlipVertical also take 0 as 2.
    const std::int64_t size = bytesPerPixel == 0 ? 2 : bytesPerPixel;
    // The old pixels go before any check, so a refused request (return -1) leaves no pixels while
    // Width, Height and BytesPerPixel keep their former values.
    Data.reset();
    heldData_ = nullptr;
    heldBytes_ = 0;
    // Negative sizes and byte counts beyond the 32-bit range are refused like an empty
    // request, so the memory is never smaller than the sizes it is stored with.
    if (width < 0 || height < 0 || size < 0)
        return -1;
    const std::int64_t pixels = std::int64_t {width} * height;
    if (pixels > kMaxByteCount)
        return -1;
    // Example: 2000 by 1500 at 4 bytes is 12,000,000 bytes and accepted; 50,000 by 50,000 already
    // exceeds the pixel limit.
    const std::int64_t bytes = pixels * size;
    if (bytes == 0 || bytes > kMaxByteCount)
        return -1;

    PageBlock memory = AllocatePageBlock(static_cast<std::size_t>(bytes));
    if (memory == nullptr) {
        // The earlier image is already gone: describe no pixels rather than freed ones.
        Width = 0;
        Height = 0;
        throw std::bad_alloc();
    }
    Data = std::move(memory);
    heldData_ = Data.get();
    heldBytes_ = static_cast<std::size_t>(bytes);
    Width = width;
    Height = height;
    BytesPerPixel = bytesPerPixel;
    return 0;
}

std::int64_t Timgbuffer::PixelCount(std::int32_t pixelSize) const
{
    if (Width <= 0 || Height <= 0 || pixelSize <= 0)
        return 0;
    // 100 by 100 two-byte pixels in a block of 10,000 bytes count as 5,000.
    const std::int64_t held = static_cast<std::int64_t>(HeldBytes() / static_cast<std::size_t>(pixelSize));
    return std::min(std::int64_t {Width} * Height, held);
}

std::uint8_t* Timgbuffer::RowAddress(std::int32_t row) const
{
    const std::int64_t rowBytes = std::int64_t {Width} * PixelSize();
    if (Width <= 0 || rowBytes <= 0 || row < 1)
        return nullptr;
    // Rows are bounded by the held bytes, not by Height: with 200-byte rows and 1,000 bytes held,
    // rows 1 to 5 have an address.
    if (row > static_cast<std::int64_t>(HeldBytes()) / rowBytes)
        return nullptr;
    return Data.get() + (row - 1) * rowBytes;
}

const std::uint8_t* Timgbuffer::PixelAddress(std::int32_t column, std::int32_t row) const
{
    if (column < 1 || column > Width || row < 1 || row > Height)
        return nullptr;
    const std::int64_t size = PixelSize();
    const std::int64_t index = (std::int64_t {row} - 1) * Width + (column - 1);
    if (size <= 0 || (index + 1) * size > static_cast<std::int64_t>(HeldBytes()))
        return nullptr;
    return Data.get() + index * size;
}

void Timgbuffer::SetPixel(std::int32_t column, std::int32_t row, std::int32_t value)
{
    if (Width == 0)
        return;
    const std::int32_t size = PixelSize();
    // Only the held bytes bound the index, so column Width + 1 of row 1 lands on column 1 of row
    // 2.
    const std::int64_t index = (std::int64_t {row} - 1) * Width + column - 1;
    if (size <= 0 || index < 0 || index >= static_cast<std::int64_t>(HeldBytes() / size))
        return;
    switch (size) {
        case 1:
            // Values above 255 (65535 for two bytes) are stored as that maximum; 4-byte pixels
            // take the value as it is.
            pixelpasses::StoreAt<std::uint8_t>(Data.get(), index,
                                               static_cast<std::uint8_t>(IntMin(value, 255)));
            break;
        case 2:
            pixelpasses::StoreAt<std::uint16_t>(Data.get(), index,
                                                static_cast<std::uint16_t>(IntMin(value, 65535)));
            break;
        case 4:
            pixelpasses::StoreAt<std::int32_t>(Data.get(), index, value);
            break;
        default:
            break;
    }
}

void Timgbuffer::ComputeRange()
{
    // Width 0 leaves MaxValue and MinValue as they were.
    if (Width == 0)
        return;
    const std::int32_t size = PixelSize();
    const std::int64_t count = PixelCount(size);
    const std::uint8_t* data = Data.get();
    if (size == 1) {
        UnsignedRange<std::uint8_t>(data, count, MaxValue, MinValue);
    } else if (size == 2) {
        if (IsUnsigned)
            UnsignedRange<std::uint16_t>(data, count, MaxValue, MinValue);
        else
            SignedRange<std::int16_t>(data, count, MaxValue, MinValue);
    } else if (size == 4) {
        // Four-byte unsigned pixels are not scanned; they get the empty pair 0 and 65535.
        if (IsUnsigned) {
            MaxValue = 0;
            MinValue = 65535;
        } else {
            SignedRange<std::int32_t>(data, count, MaxValue, MinValue);
        }
    }
}

void Timgbuffer::GetRow(std::int32_t row, void* destination) const
{
    if (const std::uint8_t* source = RowAddress(row))
        std::memcpy(destination, source, static_cast<std::size_t>(std::int64_t {Width} * PixelSize()));
}

void Timgbuffer::PutRow(const void* source, std::int32_t row)
{
    if (std::uint8_t* destination = RowAddress(row))
        std::memcpy(destination, source, static_cast<std::size_t>(std::int64_t {Width} * PixelSize()));
}

void Timgbuffer::SwapByteOrder()
{
    // The 0 is replaced by 2 in BytesPerPixel itself, so it stays 2 afterwards.
    if (BytesPerPixel == 0)
        BytesPerPixel = 2;
    const std::int64_t count = PixelCount(BytesPerPixel);
    if (BytesPerPixel == 2)
        MaxValue = pixelpasses::SwapBytes16(Data.get(), 0, count);
    if (BytesPerPixel == 4)
        MaxValue = pixelpasses::SwapBytes32(Data.get(), 0, count);
}

void Timgbuffer::FlipVertical()
{
    if (BytesPerPixel == 0)
        BytesPerPixel = 2;
    const std::int64_t rowBytes = std::int64_t {Width} * BytesPerPixel;
    if (Width <= 0 || rowBytes <= 0 || Height < 2 || rowBytes > static_cast<std::int64_t>(HeldBytes()))
        return;
    // One row-sized buffer is enough: each pair is exchanged with three copies.
    const auto spare = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(rowBytes));
    const std::size_t length = static_cast<std::size_t>(rowBytes);
    // Rows i and Height - i + 1 are exchanged; with Height 5 the pairs are 1 and 5, 2 and 4, and
    // row 3 stays.
    for (std::int32_t i = 1; i <= Height / 2; ++i) {
        std::uint8_t* upper = RowAddress(i);
        std::uint8_t* lower = RowAddress(Height - i + 1);
        if (upper == nullptr || lower == nullptr)
            continue;
        std::memcpy(spare.get(), upper, length);
        std::memcpy(upper, lower, length);
        std::memcpy(lower, spare.get(), length);
    }
}

void Timgbuffer::AddOffset16(std::int32_t offset)
{
    pixelpasses::AddClamped16(Data.get(), 0, PixelCount(2), offset);
}

void Timgbuffer::AddOffset32(double bzero)
{
    const std::optional<std::uint32_t> amount = pixelpasses::Offset32Amount(bzero);
    // Nothing changes unless the pixels are 4 bytes wide and Offset32Amount gives an amount for
    // bzero.
    if (amount && BytesPerPixel == 4)
        pixelpasses::AddWrapped32(Data.get(), 0, PixelCount(4), *amount);
}
