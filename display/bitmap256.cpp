#include "display/bitmap256.h"

#include <cstring>
#include <limits>
#include <new>

#include "display/colortable.h"
#include "display/levelmap.h"
#include "platform/memory_pages.h"
#include "platform/messages.h"

namespace {
// Zeroed index rows that live for one rendering.
PixelMemory AllocateRows(std::int64_t bytes)
{
    PixelMemory rows(static_cast<std::uint8_t*>(AllocatePageAligned(static_cast<std::size_t>(bytes))));
    if (rows == nullptr)
        throw std::bad_alloc();
    std::memset(rows.get(), 0, static_cast<std::size_t>(bytes));
    return rows;
}

// The palette's colours in the bitmap description's order (blue, green, red). Colours
// past the end of a 128-entry palette stay black: no index refers to them.
std::array<RGBQUAD, 256> ColoursOf(PaletteHandle palette)
{
    std::array<PALETTEENTRY, kMaxPaletteEntries> entries {};
    GetPaletteEntries(palette, 0, kMaxPaletteEntries, entries.data());
    std::array<RGBQUAD, 256> colours {};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGBQUAD {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return colours;
}
}  // namespace

TBitmap256::TBitmap256() = default;

TBitmap256::~TBitmap256() = default;

void TBitmap256::Render(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                        PaletteHandle palette)
{
    if (image.Width <= 0 || image.Height <= 0) {
        bitmap_.reset();  // nothing to show, and nothing has gone wrong
        return;
    }
    const std::int64_t stride = IndexRowStride(image.Width);
    if (stride > std::numeric_limits<std::int32_t>::max()) {
        bitmap_.reset();
        ShowMessage(kCreateBitmapErrorMessage);
        return;
    }
    const PixelMemory rows = AllocateRows(stride * image.Height);
    const LevelMapping mapping = MakeLevelMapping(image, lower, upper, TopIndex(PaletteSize));
    MapIndexRows(image, mapping, rows.get(), stride);
    // A failure has already been shown to the user; the window shows the empty bitmap.
    BuildFromBits(rows.get(), static_cast<std::int32_t>(stride), -image.Height, palette);
}

bool TBitmap256::BuildFromBits(const std::uint8_t* bits, std::int32_t width, std::int32_t height,
                               PaletteHandle palette)
{
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiColors = ColoursOf(palette);
    // Qt paints in true colour: the palette's colours go into the bitmap itself, so the
    // palette is neither selected nor realised, and the bitmap keeps no hold on it.
    bitmap_ = CreateDIBitmap(info.bmiHeader, bits, info);
    if (bitmap_ == nullptr) {
        ShowMessage(kCreateBitmapErrorMessage);
        return false;
    }
    return true;
}

int TBitmap256::Width() const { return bitmap_ ? bitmap_->Width() : 0; }

int TBitmap256::Height() const { return bitmap_ ? bitmap_->Height() : 0; }

void TBitmap256::Draw(QPainter& painter, QPoint topLeft) const
{
    if (bitmap_)
        bitmap_->Draw(painter, topLeft);
}
