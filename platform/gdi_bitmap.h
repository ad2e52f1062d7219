#pragma once
// Device bitmaps made from 8-bit palette-indexed rows, as the display code expects of the
// system's graphics services. The rows and their colour table become an indexed QImage;
// when a graphical application object exists that image is converted once into a QPixmap
// (the device-dependent form): one grey byte per pixel when every colour is a grey, else
// the screen's 32-bit pixels. Command-line tools keep the QImage only.
#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

// Description of device-independent rows. Only 8-bit uncompressed rows are supported.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // negative: rows stored top row first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 8;
    std::uint32_t biCompression = 0;  // BI_RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 256;
    std::uint32_t biClrImportant = 256;
};

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::array<RGBQUAD, 256> bmiColors {};
};

// Bytes per stored row of an 8-bit device-independent bitmap: width rounded up to 4.
std::int64_t DibRowBytes(std::int32_t width);

// A picture ready for drawing. Owned by whoever made it; deleting it frees it once.
class DeviceBitmap {
public:
    // pixmap: the device-dependent form of indexed, when one was made.
    DeviceBitmap(QImage indexed, std::optional<QPixmap> pixmap);
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // The indexed picture with its colour table, rows top first.
    const QImage& Image() const { return image_; }
    // True when the device-dependent form exists (a graphical application object existed).
    bool HasPixmap() const { return pixmap_.has_value(); }
    // The device-dependent form, or null when there is none.
    const QPixmap* Pixmap() const { return pixmap_ ? &*pixmap_ : nullptr; }
    // Draws the picture unscaled with its top-left corner at topLeft.
    void Draw(QPainter& painter, QPoint topLeft) const;

private:
    QImage image_;
    std::optional<QPixmap> pixmap_;
};

// Makes a device bitmap from rows described by header (8 bits per pixel, BI_RGB, rows of
// DibRowBytes(biWidth) bytes, |biHeight| of them, top row first when biHeight is
// negative) with the colours of info.bmiColors. Null when no bitmap can be made: an
// unsupported description, a zero or oversized dimension, or no memory for it.
std::unique_ptr<DeviceBitmap> CreateDIBitmap(const BITMAPINFOHEADER& header, const std::uint8_t* bits,
                                             const BITMAPINFO& info);
