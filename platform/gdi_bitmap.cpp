#include "platform/gdi_bitmap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory_pages.h"

namespace {
bool HaveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool IsSupported(const BITMAPINFOHEADER& header)
{
    return header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1
        && header.biBitCount == 8 && header.biCompression == 0 && header.biWidth > 0
        && header.biHeight != 0 && header.biHeight != std::numeric_limits<std::int32_t>::min();
}

QList<QRgb> ColourTable(const BITMAPINFO& info)
{
    QList<QRgb> colours;
    colours.reserve(static_cast<qsizetype>(info.bmiColors.size()));
    for (const RGBQUAD& c : info.bmiColors)
        colours.push_back(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    return colours;
}

// An image whose memory has not been touched yet, with the huge-page hint given.
QImage FreshImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (!image.isNull())
        AdviseHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
    return image;
}

// The device-dependent form: the screen's own 32-bit pixels, which the pixmap adopts
// without a copy and paints without conversion. Converted here rather than by Qt so the
// large block gets the huge-page hint before it is written.
std::optional<QPixmap> ScreenPixmap(const QImage& indexed)
{
    QImage screen = FreshImage(indexed.width(), indexed.height(), QImage::Format_RGB32);
    if (screen.isNull())
        return std::nullopt;
    const QList<QRgb> colourList = indexed.colorTable();
    const QRgb* colours = colourList.constData();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < indexed.width(); ++x)
            out[x] = colours[in[x]];
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(screen));
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}
}  // namespace

std::int64_t DibRowBytes(std::int32_t width) { return (std::int64_t{width} + 3) / 4 * 4; }

DeviceBitmap::DeviceBitmap(QImage indexed, std::optional<QPixmap> pixmap)
    : image_(std::move(indexed)), pixmap_(std::move(pixmap))
{
}

void DeviceBitmap::Draw(QPainter& painter, QPoint topLeft) const
{
    if (pixmap_)
        painter.drawPixmap(topLeft, *pixmap_);
    else
        painter.drawImage(topLeft, image_);
}

std::unique_ptr<DeviceBitmap> CreateDIBitmap(const BITMAPINFOHEADER& header,
                                             const std::uint8_t* bits, const BITMAPINFO& info)
{
    if (bits == nullptr || !IsSupported(header))
        return nullptr;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const bool topDown = header.biHeight < 0;
    QImage image = FreshImage(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return nullptr;
    image.setColorTable(ColourTable(info));
    const std::int64_t rowBytes = DibRowBytes(width);
    for (int y = 0; y < height; ++y) {
        const int sourceRow = topDown ? y : height - 1 - y;
        std::memcpy(image.scanLine(y), bits + sourceRow * rowBytes, static_cast<std::size_t>(width));
    }
    std::optional<QPixmap> pixmap;
    if (HaveGuiApplication()) {
        pixmap = ScreenPixmap(image);
        if (!pixmap)
            return nullptr;
    }
    return std::make_unique<DeviceBitmap>(std::move(image), std::move(pixmap));
}
