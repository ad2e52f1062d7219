#pragma once
// The display bitmap: an image buffer shown as an 8-bit palette-indexed picture between
// a lower and an upper level.
#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <cstdint>
#include <optional>

#include "core/imgbuffer.h"
#include "display/colortable.h"
#include "display/stretch.h"

// What the user is told when a picture cannot be made.
inline constexpr const char* kCreateBitmapErrorMessage = "createDIbitmap error";

class QPainter;

class TBitmap256 {
public:
    // Maps image between the two levels into index rows written straight into a new
    // picture, coloured by palette, whose top index decides the brightest level. The
    // picture is IndexRowStride(Width) pixels wide (padding columns index 0), buffer row 1
    // at the top; the image is only read. An image without pixels leaves no picture and
    // gives true; false when a picture was due but could not be made (the caller tells
    // the user: kCreateBitmapErrorMessage).
    bool Render(const Timgbuffer& image, std::int32_t lower, std::int32_t upper, const Palette& palette);

    // Render for a float image, the levels in physical units, mapped as FloatMapping maps
    // them (undefined pixels in kUndefinedColour). An integer image is rendered as Render
    // renders it between the levels rounded.
    bool RenderFloatImage(const Timgbuffer& image, double lower, double upper, const Palette& palette);

    // Makes the picture from indexRows (an 8-bit indexed image holding the indices)
    // coloured by palette, and its device form for painting when a graphical application
    // exists. False, with no picture, when it cannot be made.
    bool BuildFromBits(QImage indexRows, const Palette& palette);

    // The picture's size; 0 × 0 without a picture.
    int Width() const { return picture_.width(); }
    int Height() const { return picture_.height(); }
    // The indexed picture with the palette's colours; null without a picture.
    const QImage& Picture() const { return picture_; }
    // The device form painting uses, or null (no picture, or no graphical application).
    const QPixmap* Pixmap() const { return pixmap_ ? &*pixmap_ : nullptr; }
    // Draws the picture unscaled at topLeft; nothing without a picture.
    void Draw(QPainter& painter, QPoint topLeft) const;

private:
    QImage picture_;
    std::optional<QPixmap> pixmap_;
};
