// One file through velmora-render's path with palettes given as values: a colour table
// that is not grey gives RGB pictures, the 128-level screen palette even greys, and a
// thumbnail is the average of the full picture's indices.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "tests/common/files.h"
#include "tools/render_file.h"
#include "tools/thumbnail.h"

namespace {
const std::string kData = VELMORA_TEST_DATA_DIR;

// Index i coloured (i, 255 - i, 7), or grey i; top 127 makes a 128-entry palette.
Palette Ramp(std::int32_t top, bool colour)
{
    Palette palette;
    // All 256 colours are filled whatever top is; entryCount alone limits the palette to top + 1
    // entries, so with 127 the colours from 128 up are set but lie past the count.
    palette.entryCount = top + 1;
    for (int i = 0; i < 256; ++i)
        palette.colours[static_cast<std::size_t>(i)] = colour ? qRgb(i, 255 - i, 7) : qRgb(i, i, i);
    return palette;
}

class RenderFileTest : public testing::Test {
protected:
    std::string Out(const char* name) const { return dir_.PathOf(name); }

    // The display indices of input at full size, through the identity grey palette.
    QImage Indices(const std::string& input, std::int32_t top)
    {
        // Through the identity grey palette, each PGM grey value is the pixel's display index.
        // Grayscale8 makes constScanLine give one byte per pixel.
        const Palette identity = Ramp(top, false);
        EXPECT_EQ(
                RenderFile({input, Out("indices.pgm"), &settings_, &identity, OutputFormat::Pgm, 1}).failure,
                RenderFailure::None);
        return QImage(QString::fromStdString(Out("indices.pgm"))).convertToFormat(QImage::Format_Grayscale8);
    }

    TempFolder dir_;
    // Default settings, which a test may change before rendering.
    RenderSettings settings_;
};

TEST_F(RenderFileTest, AColourTableThatIsNotGreyGivesRgb)
{
    const std::string input = kData + "/fits/real/sip-wcs.fits";
    const QImage indices = Indices(input, 255);
    const Palette colours = Ramp(255, true);
    const RenderResult result = RenderFile({input, Out("c.png"), &settings_, &colours, OutputFormat::Png, 2});
    ASSERT_EQ(result.failure, RenderFailure::None) << result.reason;
    const QImage picture(QString::fromStdString(Out("c.png")));
    ASSERT_EQ(picture.size(), indices.size());
    // With a colour ramp, the picture cannot be written as greys.
    EXPECT_FALSE(picture.isGrayscale());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int i = indices.constScanLine(y)[x];
            // The colour read back is the one Ramp gave that index: red i, green 255 - i, blue 7.
            ASSERT_EQ(picture.pixel(x, y), qRgb(i, 255 - i, 7)) << "at " << x << ", " << y;
        }
}

// A float picture is grey in the grey palette unless it shows undefined pixels: those need
// their magenta, so the PNG is then RGB and a PGM is refused with the reason.
TEST_F(RenderFileTest, AFloatPictureIsGreyUnlessItShowsUndefinedPixels)
{
    struct Case {
        const char* file;
        OutputFormat format;
        const char* reason;  // empty: written
        bool grey;
    };
    // cube_float32.fits gives grey in both formats. float32_nan.fits has undefined pixels, so its
    // PNG is RGB and its PGM fails as a write failure with the reason given.
    const Case cases[] = {
            {"cube_float32.fits", OutputFormat::Png, "", true},
            {"cube_float32.fits", OutputFormat::Pgm, "", true},
            {"float32_nan.fits", OutputFormat::Png, "", false},
            {"float32_nan.fits", OutputFormat::Pgm,
             "its undefined (NaN) pixels need their own colour, which PGM has not: write PNG", false},
    };
    const Palette grey = Ramp(255, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.format == OutputFormat::Pgm ? " as PGM" : " as PNG"));
        const std::string out = Out(c.format == OutputFormat::Pgm ? "f.pgm" : "f.png");
        const RenderResult result
                = RenderFile({kData + "/fitskinds/" + c.file, out, &settings_, &grey, c.format, 1});
        EXPECT_EQ(result.reason, c.reason);
        // A non-empty reason marks a case that must be refused.
        if (*c.reason != 0) {
            EXPECT_EQ(result.failure, RenderFailure::Write);
            continue;
        }
        ASSERT_EQ(result.failure, RenderFailure::None);
        EXPECT_EQ(QImage(QString::fromStdString(out)).isGrayscale(), c.grey);
    }
}

TEST_F(RenderFileTest, TheScreenPaletteOf128LevelsGivesEvenGreys)
{
    const std::string input = kData + "/fits/int16.fits";
    const QImage indices = Indices(input, 127);
    RenderSettings palettised;
    // A palette size of 256 gives 128 levels, so the top index is 127.
    palettised.paletteSize = 256;
    const Palette screen = DisplayRenderPalette(palettised).value();
    EXPECT_EQ(screen.TopIndex(), 127);
    ASSERT_EQ(RenderFile({input, Out("g.png"), &settings_, &screen, OutputFormat::Png, 1}).failure,
              RenderFailure::None);
    const QImage picture
            = QImage(QString::fromStdString(Out("g.png"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(picture.size(), indices.size());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.constScanLine(y)[x], 2 * indices.constScanLine(y)[x])
                    << "at " << x << ", " << y;
}

TEST_F(RenderFileTest, AThumbnailAveragesTheFullPicturesIndices)
{
    const std::string input = kData + "/fits/real/sip-wcs.fits";
    const QImage indices = Indices(input, 255);
    settings_.maxSize = 7;
    const Palette grey = Ramp(255, false);
    ASSERT_EQ(RenderFile({input, Out("t.png"), &settings_, &grey, OutputFormat::Png, 1}).failure,
              RenderFailure::None);
    const QImage thumbnail
            = QImage(QString::fromStdString(Out("t.png"))).convertToFormat(QImage::Format_Grayscale8);
    // FitWithin gives the size whose longer side is at most 7. AverageDown works from the index
    // picture using its bytesPerLine, because QImage rows are padded to 4 bytes. With the identity
    // grey palette, the thumbnail's greys must equal these averages exactly.
    const PictureSize size = FitWithin({indices.width(), indices.height()}, 7);
    ASSERT_EQ(thumbnail.size(), QSize(size.width, size.height));
    const std::vector<std::uint8_t> expected = AverageDown(
            {indices.constBits(), {indices.width(), indices.height()}, indices.bytesPerLine()}, size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            EXPECT_EQ(thumbnail.constScanLine(y)[x], expected[static_cast<std::size_t>(y * size.width + x)])
                    << "at " << x << ", " << y;
}
}  // namespace
