#include "platform/gdi_bitmap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory_pages.h"

namespace {
bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

bool IsSupported(const BITMAPINFOHEADER& header)
{
    return header.biSize == sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 && header.biBitCount == 8
            && header.biCompression == 0 && header.biWidth > 0 && header.biHeight != 0
            && header.biHeight != std::numeric_limits<std::int32_t>::min();
}

QList<QRgb> ColourTable(const BITMAPINFO& info)
{
    QList<QRgb> colours;
    colours.reserve(static_cast<qsizetype>(info.bmiColors.size()));
    for (const RGBQUAD& c : info.bmiColors)
        colours.push_back(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    return colours;
}

// The grey each colour index stands for, when every colour is a grey.
using GreyTable = std::array<uchar, 256>;
std::optional<GreyTable> GreyLevels(const QList<QRgb>& colours)
{
    GreyTable grey {};
    for (qsizetype i = 0; i < colours.size() && i < static_cast<qsizetype>(grey.size()); ++i) {
        const QRgb c = colours[i];
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return std::nullopt;
        grey[static_cast<std::size_t>(i)] = static_cast<uchar>(qRed(c));
    }
    return grey;
}

bool IsIdentity(const GreyTable& grey)
{
    for (std::size_t i = 0; i < grey.size(); ++i)
        if (grey[i] != i)
            return false;
    return true;
}

// A grey picture: one byte per pixel, a quarter of the screen's pixels. Painting reads
// only the visible part and turns it into screen pixels then, which costs far less
// than converting the whole picture up front.
QImage GreyImage(const QImage& indexed, const GreyTable& grey)
{
    if (IsIdentity(grey)) {
        // Each index is its own grey: the indexed rows are the grey picture already. The
        // view keeps a shared copy of the indexed image, so the memory outlives it.
        auto* owner = new QImage(indexed);
        QImage view(
                owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(),
                QImage::Format_Grayscale8, [](void* image) { delete static_cast<QImage*>(image); }, owner);
        if (view.isNull())
            delete owner;
        return view;
    }
    QImage image = PageAlignedImage(indexed.width(), indexed.height(), QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    const int width = indexed.width();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = grey[in[x]];
    }
    return image;
}

// Any other palette: the screen's own 32-bit pixels, which the pixmap adopts without a
// copy and paints without conversion. Converted here rather than by Qt so the large
// block is laid out for huge pages.
QImage ScreenImage(const QImage& indexed)
{
    QImage image = PageAlignedImage(indexed.width(), indexed.height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const QList<QRgb> colourList = indexed.colorTable();
    const QRgb* colours = colourList.constData();
    const int width = indexed.width();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = colours[in[x]];
    }
    return image;
}

// The device-dependent form, made once so that painting never converts the whole
// picture. Qt would turn a grey image into screen pixels unless told not to.
std::optional<QPixmap> DevicePixmap(const QImage& indexed)
{
    const std::optional<GreyTable> grey = GreyLevels(indexed.colorTable());
    QImage device = grey ? GreyImage(indexed, *grey) : ScreenImage(indexed);
    if (device.isNull())
        return std::nullopt;
    QPixmap pixmap = QPixmap::fromImage(std::move(device), grey ? Qt::NoFormatConversion : Qt::AutoColor);
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}
}  // namespace

std::int64_t DibRowBytes(std::int32_t width) { return (std::int64_t {width} + 3) / 4 * 4; }

DeviceBitmap::DeviceBitmap(QImage indexed, std::optional<QPixmap> pixmap)
    : image_(std::move(indexed)), pixmap_(std::move(pixmap))
{ }

void DeviceBitmap::Draw(QPainter& painter, QPoint topLeft) const
{
    if (pixmap_)
        painter.drawPixmap(topLeft, *pixmap_);
    else
        painter.drawImage(topLeft, image_);
}

std::unique_ptr<DeviceBitmap> CreateDIBitmap(const BITMAPINFOHEADER& header, const std::uint8_t* bits,
                                             const BITMAPINFO& info)
{
    if (bits == nullptr || !IsSupported(header))
        return nullptr;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const bool topDown = header.biHeight < 0;
    QImage image = PageAlignedImage(width, height, QImage::Format_Indexed8);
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
        pixmap = DevicePixmap(image);
        if (!pixmap)
            return nullptr;
    }
    return std::make_unique<DeviceBitmap>(std::move(image), std::move(pixmap));
}
