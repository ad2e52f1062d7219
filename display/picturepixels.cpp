/*
 * Turns a picture of 8-bit display indices into a grey or a 32-bit colour image. GreyLevelsOf
 * reads a colour table into greys, and IsGreyRamp tells whether each index already equals its
 * grey. GreyPicture uses both to either view the index rows unchanged or convert them through the
 * table. NewPicture's page-block memory passes to the QImage it backs, and ColourPicture maps each
 * index through an opaque copy of the table.
 */
#include "display/picturepixels.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "support/pageblock.h"

namespace {
// A Grayscale8 view of the index rows; the view holds a shared copy of the indexed
// picture, so the memory outlives the original.
QImage ViewAsGrey(const QImage& indexed, int width)
{
    // The heap copy keeps the indexed picture's pixels alive; the view's cleanup function deletes
    // it once the view's data is released.
    auto* owner = new QImage(indexed);
    QImage view(
            owner->constBits(), width, owner->height(), owner->bytesPerLine(), QImage::Format_Grayscale8,
            [](void* image) { delete static_cast<QImage*>(image); }, owner);
    // A null view takes no ownership, so the copy is deleted here.
    if (view.isNull())
        delete owner;
    return view;
}
}  // namespace

std::optional<GreyLevels> GreyLevelsOf(const QRgb* colours, int count)
{
    GreyLevels grey {};
    // At most 256 entries are read, and entries of a shorter table stay 0. One non-grey entry,
    // such as (10, 10, 11), rejects the whole table, while (10, 10, 10) gives grey 10.
    for (int i = 0; i < count && i < static_cast<int>(grey.size()); ++i) {
        const QRgb c = colours[i];
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return std::nullopt;
        grey[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(qRed(c));
    }
    return grey;
}

bool IsGreyRamp(const GreyLevels& grey, int count)
{
    // An empty table counts as a ramp.
    for (int i = 0; i < count && i < static_cast<int>(grey.size()); ++i)
        if (grey[static_cast<std::size_t>(i)] != i)
            return false;
    return true;
}

QImage NewPicture(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Qt counts a row's bits in an int; it would refuse longer rows after the allocation.
    if (width <= 0 || height <= 0 || depth <= 0 || width > (std::numeric_limits<int>::max() - 31) / depth)
        return {};
    // Rows are rounded up to whole 32-bit words: width 100 at 8 bits gives (800 + 31) / 32 * 4 =
    // 100 bytes, and width 101 gives 104.
    const auto bytesPerLine = static_cast<std::size_t>((std::int64_t {width} * depth + 31) / 32 * 4);
    // Keeps bytesPerLine × height from overflowing size_t.
    if (bytesPerLine > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        return {};
    PageBlock pixels = AllocatePageBlock(bytesPerLine * static_cast<std::size_t>(height));
    if (pixels == nullptr)
        return {};
    QImage image(pixels.get(), width, height, static_cast<qsizetype>(bytesPerLine), format, ReleasePageBlock,
                 pixels.get());
    // The block is released only once the image owns it; otherwise the PageBlock frees it on
    // return.
    if (!image.isNull())
        pixels.release();  // the image frees it now
    return image;
}

QImage GreyPicture(const QImage& indexed, int width)
{
    const QList<QRgb> colours = indexed.colorTable();
    const std::optional<GreyLevels> grey
            = GreyLevelsOf(colours.constData(), static_cast<int>(colours.size()));
    // Each row reads width bytes, so width may not exceed the indexed picture's.
    if (!grey || width <= 0 || width > indexed.width())
        return {};
    if (IsGreyRamp(*grey, static_cast<int>(colours.size())))
        return ViewAsGrey(indexed, width);
    QImage picture = NewPicture(width, indexed.height(), QImage::Format_Grayscale8);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        uchar* out = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = (*grey)[in[x]];
    }
    return picture;
}

QImage ColourPicture(const QImage& indexed, int width)
{
    if (width <= 0 || width > indexed.width())
        return {};
    QImage picture = NewPicture(width, indexed.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    std::array<QRgb, 256> colours {};
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = table[i] | 0xFF000000u;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = colours[in[x]];
    }
    return picture;
}
