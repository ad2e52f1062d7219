#pragma once
// The one in-memory image: pixel memory, FITS header card area, observation date,
// pixel range, and the pixel-level operations the two loaders and the main window use.
// The loaders themselves live in core/fitsreader.* and core/bmpimport.*.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/headercard.h"
#include "core/roworder.h"
#include "support/pageblock.h"

// The pixel memory: zeroed pages laid out for large images, released with the buffer.
using PixelMemory = PageBlock;

// What the pixel bytes hold. Integer: stored values as LoadFits and LoadBmp leave them
// (after the zero-offset rules). Float32 and Float64: physical values (BSCALE and BZERO
// applied), NaN where a pixel is undefined, as the reader of other FITS images leaves them.
enum class PixelFormat { Integer, Float32, Float64 };

class Timgbuffer {
public:
    Timgbuffer();
    virtual ~Timgbuffer();
    Timgbuffer(const Timgbuffer&) = delete;
    Timgbuffer& operator=(const Timgbuffer&) = delete;

    // 0 done (zeroed memory of width × height × size bytes), -1 nothing obtained: a zero
    // product, a negative size, or more bytes than a 32-bit count holds. Exhausted memory
    // throws std::bad_alloc, after which no pixels are described (Width and Height 0).
    std::int32_t Allocate(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
    void SetPixel(std::int32_t column, std::int32_t row, std::int32_t value);
    void ComputeRange();
    void GetRow(std::int32_t row, void* destination) const;
    void PutRow(const void* source, std::int32_t row);
    void SwapByteOrder();
    void FlipVertical();
    void AddOffset16(std::int32_t offset);
    void AddOffset32(double bzero);

    // order says which file row a successful load leaves as buffer row 1: the last (as a
    // load always has), or the first, as the last order and one FlipVertical would
    // leave it without the two passes over the pixels.
    bool LoadFits(const std::string& fileName, BufferRowOrder order = BufferRowOrder::LastFileRowFirst);
    bool LoadBmp(const std::string& fileName, BufferRowOrder order = BufferRowOrder::LastFileRowFirst);

    // Bytes per pixel as the pixel operations count it: a size of 0 counts as 2.
    std::int32_t PixelSize() const { return BytesPerPixel == 0 ? 2 : BytesPerPixel; }

    // The header's cards back to back as the last FITS load read them: the card area and
    // the cards beyond it, up to and including the first END card (all of them when there
    // is none).
    std::string HeaderCards() const;
    // The same cards without a copy, in the two parts the buffer keeps them in (the card
    // area, then ExtraHeaderCards), each of whole cards; they end at the first END card.
    std::array<std::string_view, 2> HeaderParts() const
    {
        return {std::string_view(Header.data(), Header.size()), ExtraHeaderCards};
    }
    // The first of the PixelSize() bytes of pixel (column, row), both 1-based; null when
    // the pixel lies outside Width × Height or its bytes are not all in the memory held.
    const std::uint8_t* PixelAddress(std::int32_t column, std::int32_t row) const;

    PixelMemory Data;
    HeaderCardArea Header {};
    std::int32_t CardIndex = 0;
    double ObsJD = 0.0;
    std::string ObsText;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BytesPerPixel = 0;
    PixelFormat Format = PixelFormat::Integer;
    std::int32_t MaxValue = -1;
    std::int32_t MinValue = -1;
    // A float image's smallest and largest defined value (NaN when no pixel is defined);
    // MinValue and MaxValue describe integer images only.
    double FloatMinValue = std::numeric_limits<double>::quiet_NaN();
    double FloatMaxValue = std::numeric_limits<double>::quiet_NaN();
    // An integer image's pixel value, as the buffer holds it, that marks a pixel undefined
    // (the BLANK card); none when the header has no usable BLANK.
    std::optional<std::int32_t> BlankPixel;
    double BZero = 0.0;
    double BScale = 1.0;
    bool IsUnsigned = true;
    std::int32_t DataOffset = 0;
    std::string FileName;
    // Cards after card 144, whole blocks up to the END block, of a header longer than the
    // card area; empty for shorter headers.
    std::string ExtraHeaderCards;
    // Why the last load failed, one short German sentence; empty after a successful load.
    std::string LastLoadError;

private:
    // Pixel operations never reach beyond the memory Allocate obtained, whatever the
    // public size fields say; memory put into Data by other means counts as empty.
    std::size_t HeldBytes() const { return Data.get() == heldData_ ? heldBytes_ : 0; }
    std::int64_t PixelCount(std::int32_t pixelSize) const;  // Width × Height, limited to the memory held
    std::uint8_t* RowAddress(std::int32_t row) const;       // null when the row is not all held

    const std::uint8_t* heldData_ = nullptr;
    std::size_t heldBytes_ = 0;
};
