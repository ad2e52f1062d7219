#include "display/bitmap256.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <limits>

#include "display/displaymapping.h"
#include "display/levelmap.h"
#include "display/levels.h"
#include "display/picturepixels.h"

namespace {
bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Zeroed index rows of stride × height pixels, as an 8-bit indexed picture.
QImage NewIndexRows(std::int64_t stride, std::int32_t height)
{
    if (stride > std::numeric_limits<int>::max())
        return {};
    return NewPicture(static_cast<int>(stride), height, QImage::Format_Indexed8);
}

// The device form, made once so that painting never converts the whole picture: one
// grey byte per pixel when every colour is a grey (the index rows themselves for the
// 256-level ramp), else the screen's 32-bit pixels. Qt would turn a grey image into
// screen pixels unless told not to.
std::optional<QPixmap> DevicePixmap(const QImage& indexed)
{
    QImage device = GreyPicture(indexed, indexed.width());
    const bool grey = !device.isNull();
    if (!grey)
        device = ColourPicture(indexed, indexed.width());
    if (device.isNull())
        return std::nullopt;
    QPixmap pixmap = QPixmap::fromImage(std::move(device), grey ? Qt::NoFormatConversion : Qt::AutoColor);
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}
}  // namespace

bool TBitmap256::Render(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                        const Palette& palette)
{
    picture_ = QImage();
    pixmap_.reset();
    if (image.Width <= 0 || image.Height <= 0)
        return true;  // nothing to show, and nothing has gone wrong
    QImage rows = NewIndexRows(IndexRowStride(image.Width), image.Height);
    if (rows.isNull())
        return false;
    const LevelMapping mapping = MakeLevelMapping(image, lower, upper, palette.TopIndex());
    MapIndexRows(image, mapping, rows.bits(), rows.bytesPerLine());
    return BuildFromBits(std::move(rows), palette);
}

bool TBitmap256::RenderFloatImage(const Timgbuffer& image, double lower, double upper, const Palette& palette)
{
    if (image.Format == PixelFormat::Integer)
        return Render(image, IntegerLevel(lower), IntegerLevel(upper), palette);
    const DisplayMapping mapping
            = DisplayMapping::ForLevels(image, lower, upper, palette.TopIndex(), Stretch::Linear);
    picture_ = QImage();
    pixmap_.reset();
    if (image.Width <= 0 || image.Height <= 0)
        return true;
    QImage rows = NewIndexRows(IndexRowStride(image.Width), image.Height);
    if (rows.isNull())
        return false;
    mapping.MapRows(image, rows.bits(), rows.bytesPerLine());
    return BuildFromBits(std::move(rows), WithUndefinedColour(palette));
}

bool TBitmap256::BuildFromBits(QImage indexRows, const Palette& palette)
{
    picture_ = QImage();
    pixmap_.reset();
    if (indexRows.isNull() || indexRows.format() != QImage::Format_Indexed8)
        return false;
    indexRows.setColorTable(QList<QRgb>(palette.colours.begin(), palette.colours.end()));
    // Qt paints in true colour: the palette's colours go into the picture itself, so
    // nothing is selected or realised and the picture keeps no hold on the palette.
    if (HaveGuiApplication()) {
        pixmap_ = DevicePixmap(indexRows);
        if (!pixmap_)
            return false;
    }
    picture_ = std::move(indexRows);
    return true;
}

void TBitmap256::Draw(QPainter& painter, QPoint topLeft) const
{
    if (pixmap_)
        painter.drawPixmap(topLeft, *pixmap_);
    else if (!picture_.isNull())
        painter.drawImage(topLeft, picture_);
}
