#pragma once
// The display bitmap: an image buffer shown as an 8-bit palette-indexed picture between
// a lower and an upper level.
#include <QPoint>

#include <cstdint>
#include <memory>

#include "core/imgbuffer.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_palette.h"

inline constexpr const char* kCreateBitmapErrorMessage = "createDIbitmap error";

class QPainter;

class TBitmap256 {
public:
    TBitmap256();
    // Deletes the device bitmap; the palette it was made with is only borrowed.
    ~TBitmap256();
    TBitmap256(const TBitmap256&) = delete;
    TBitmap256& operator=(const TBitmap256&) = delete;

    // Maps image between the two levels through palette (DisplayPalette in the viewer)
    // into index rows and builds the picture from them; the image is only read. The
    // picture is IndexRowStride(Width) pixels wide, padding columns index 0, buffer row 1
    // at the top. An image without pixels (Width or Height not positive) leaves the
    // bitmap without a picture, silently.
    void Render(const Timgbuffer& image, std::int32_t lower, std::int32_t upper, PaletteHandle palette);

    // Makes the picture from 8-bit rows (width bytes each, |height| rows, top row first
    // when height is negative) coloured by palette. On failure shows "createDIbitmap
    // error", leaves no picture and returns false.
    bool BuildFromBits(const std::uint8_t* bits, std::int32_t width, std::int32_t height,
                       PaletteHandle palette);

    // The picture's size; 0 × 0 without a picture.
    int Width() const;
    int Height() const;
    // The picture, or null when there is none.
    const DeviceBitmap* Picture() const { return bitmap_.get(); }
    // Draws the picture unscaled at topLeft; nothing without a picture.
    void Draw(QPainter& painter, QPoint topLeft) const;

private:
    std::unique_ptr<DeviceBitmap> bitmap_;
};
