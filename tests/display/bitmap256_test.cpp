// The display bitmap's picture: row layout, colours, images without pixels, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display/levelmap.h"
#include "tests/common/scoped_state.h"
#include "tests/display/display_scopes.h"
#include "tests/display/render_reference.h"

namespace {
using display_test::Drawn;
using display_test::FillImage;
using display_test::GreyPalette;
using display_test::PictureIndices;

const Palette kGrey256 = GreyPalette(0);  // top index 255

// IndexRowStride rounds the width up to a multiple of four bytes: 5 gives 8, 13 gives 16, 1 gives
// 4, 4 stays 4.
struct LayoutCase {
    std::int32_t width;
    std::int64_t stride;
};

const LayoutCase kLayouts[] = {{5, 8}, {8, 8}, {1, 4}, {6, 8}, {7, 8}, {4, 4}, {13, 16}};

TEST(TBitmap256Layout, RowsAreRoundedUpToFourBytesWithZeroPadding)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        EXPECT_EQ(IndexRowStride(c.width), c.stride);
        Timgbuffer image;
        // Every pixel is 200, above the upper level of 1, so each image byte holds index 255 and
        // only padding bytes stay 0; for width 5, bytes 5 to 7 of each row are padding.
        FillImage(image, c.width, 3, 1, std::vector<std::int64_t>(c.width * 3, 200));
        image.MaxValue = 255;
        TBitmap256 bitmap;
        bitmap.Render(image, 0, 1, kGrey256);  // every pixel at the top index
        // Width() reports the padded row length, not the image's width.
        EXPECT_EQ(bitmap.Width(), c.stride);
        EXPECT_EQ(bitmap.Height(), 3);
        const std::vector<std::uint8_t> indices = PictureIndices(bitmap);
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(indices.size()); ++i)
            EXPECT_EQ(indices[i], i % c.stride < c.width ? 255 : 0) << "byte " << i;
    }
}

TEST(TBitmap256, PutsBufferRowOneAtTheTop)
{
    Timgbuffer image;
    FillImage(image, 4, 3, 1, {10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30});
    image.MaxValue = 255;
    TBitmap256 bitmap;
    // For 8-bit pixels with levels 0..255 each index equals its pixel value, so picture row 0
    // holding 10 shows that the first buffer row is not flipped to the bottom.
    bitmap.Render(image, 0, 255, kGrey256);
    const QImage& picture = bitmap.Picture();
    EXPECT_EQ(picture.pixelIndex(0, 0), 10);
    EXPECT_EQ(picture.pixelIndex(0, 1), 20);
    EXPECT_EQ(picture.pixelIndex(0, 2), 30);
}

TEST(TBitmap256, LeavesTheImageAsItWas)
{
    Timgbuffer image;
    FillImage(image, 5, 2, 2, {1, 2, 3, 4, 5, 60000, 7, 8, 9, 10});
    image.MaxValue = 60000;
    // The 20 bytes are 5 × 2 pixels of 2 bytes; Render gets a lower level above the upper one, and
    // the image's bytes and fields must still come through unchanged.
    const std::vector<std::uint8_t> before(image.Data.get(), image.Data.get() + 20);
    TBitmap256 bitmap;
    bitmap.Render(image, -10, -90, kGrey256);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Data.get(), image.Data.get() + 20), before);
    EXPECT_EQ(image.MaxValue, 60000);
    EXPECT_EQ(image.Width, 5);
    EXPECT_EQ(image.Height, 2);
}

TEST(TBitmap256, TakesItsColoursFromThePalette)
{
    struct ScreenCase {
        std::int32_t screenPalette;
        int brightestIndex;
        QRgb brightest;
    };
    // With no screen palette the brightest index is 255 and white; with a 256-entry screen palette
    // it is index 127 and grey 254, as the palette built by GreyPalette gives.
    for (const ScreenCase c :
         {ScreenCase {0, 255, qRgb(255, 255, 255)}, ScreenCase {256, 127, qRgb(254, 254, 254)}}) {
        Timgbuffer image;
        FillImage(image, 4, 1, 2, {0, 3, 100, 60000});
        image.MaxValue = 60000;
        TBitmap256 bitmap;
        bitmap.Render(image, 0, 100, GreyPalette(c.screenPalette));
        const QImage& picture = bitmap.Picture();
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
        // Pixel 60000 lies above the upper level of 100, so it takes the brightest index; pixel 0
        // takes index 0, black.
        EXPECT_EQ(picture.pixelIndex(3, 0), c.brightestIndex);
        EXPECT_EQ(picture.pixel(3, 0), c.brightest);
        EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(bitmap.Pixmap(), nullptr) << "no graphical application: image only";
    }
}

TEST(TBitmap256, DrawsThePictureUnscaledAtAPoint)
{
    Timgbuffer image;
    FillImage(image, 2, 2, 1, {0, 85, 170, 255});
    image.MaxValue = 255;
    TBitmap256 bitmap;
    bitmap.Render(image, 0, 255, kGrey256);
    // The 4 × 2 picture (2 pixels plus 2 padding columns) covers target columns 3–6 and rows 2–3;
    // everything else keeps the fill colour (1, 2, 3).
    const QImage target = Drawn(bitmap, QSize(8, 6), qRgb(1, 2, 3), QPoint(3, 2));
    EXPECT_EQ(target.pixel(2, 2), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(3, 2), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(4, 2), qRgb(85, 85, 85));
    EXPECT_EQ(target.pixel(3, 3), qRgb(170, 170, 170));
    EXPECT_EQ(target.pixel(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(5, 3), qRgb(0, 0, 0)) << "padding column";
    EXPECT_EQ(target.pixel(7, 3), qRgb(1, 2, 3));
}

// An image without pixels gives no picture and no message: there is nothing to show
// and nothing has failed. A picture from an earlier rendering is dropped.
TEST(TBitmap256, ImageWithoutPixelsGivesNoPictureAndNoMessage)
{
    struct Size {
        std::int32_t width;
        std::int32_t height;
    };
    // Zero and negative sizes alike; the earlier rendering shows that Render drops a picture it
    // already holds, and MessageRecorder catches any message box.
    for (const Size s : {Size {0, 0}, Size {0, 5}, Size {5, 0}, Size {-2, 3}, Size {3, -2}}) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        MessageRecorder boxes;
        Timgbuffer earlier;
        FillImage(earlier, 2, 2, 1, {1, 2, 3, 4});
        earlier.MaxValue = 255;
        TBitmap256 bitmap;
        ASSERT_TRUE(bitmap.Render(earlier, 0, 4, kGrey256));
        ASSERT_FALSE(bitmap.Picture().isNull());
        Timgbuffer empty;
        empty.Width = s.width;
        empty.Height = s.height;
        EXPECT_TRUE(bitmap.Render(empty, 0, 4, kGrey256));
        EXPECT_TRUE(bitmap.Picture().isNull());
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
    }
}

// Sizes that describe pixels the buffer does not hold are never read: a black picture.
TEST(TBitmap256, SizesWithoutPixelMemoryGiveABlackPicture)
{
    Timgbuffer image;
    image.Width = 5;
    image.Height = 2;
    image.BytesPerPixel = 2;
    image.IsUnsigned = false;
    image.MaxValue = 100;
    TBitmap256 bitmap;
    // No pixel memory is attached; the picture is stride 8 × 2 rows = 16 bytes, and a zero pixel
    // read between levels -10 and 10 would not map to 0.
    bitmap.Render(image, -10, 10, kGrey256);
    EXPECT_EQ(PictureIndices(bitmap), std::vector<std::uint8_t>(16, 0));
}

TEST(TBitmap256, UnknownPixelSizeGivesAPictureOfStrideByHeightAllZero)
{
    Timgbuffer image;
    FillImage(image, 3, 2, 3, {});
    image.IsUnsigned = false;
    image.MaxValue = 1000;
    TBitmap256 bitmap;
    bitmap.Render(image, -100, 100, kGrey256);  // a zero pixel would map above 0 if read
    // Width 3 pads to a stride of 4, so the picture is 4 × 2 = 8 zero bytes.
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(PictureIndices(bitmap), std::vector<std::uint8_t>(8, 0));
}

// Index rows as the renderer writes them: an 8-bit indexed picture of width × height.
QImage IndexRows(int width, int height, const std::vector<std::uint8_t>& indices)
{
    QImage rows(width, height, QImage::Format_Indexed8);
    // Each scanline takes `width` bytes of indices; the index vector holds rows back to back,
    // without padding.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.scanLine(y), indices.data() + y * width, static_cast<std::size_t>(width));
    return rows;
}

TEST(TBitmap256BuildFromBits, MakesThePictureFromTheRowsWithThePalettesColours)
{
    Palette palette;
    // Only entries 1 and 2 are set; the other indices are kept in the picture as given and checked
    // there.
    palette.colours[1] = qRgb(200, 10, 30);
    palette.colours[2] = qRgb(5, 6, 7);
    TBitmap256 bitmap;
    ASSERT_TRUE(bitmap.BuildFromBits(IndexRows(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), palette));
    EXPECT_EQ(PictureIndices(bitmap), std::vector<std::uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bitmap.Picture().pixel(0, 0), qRgb(200, 10, 30));
    EXPECT_EQ(bitmap.Picture().pixel(1, 0), qRgb(5, 6, 7));
}

// The display code reports a failure by its result; telling the user is the caller's.
TEST(TBitmap256BuildFromBits, LeavesNoPictureAndShowsNothingWhenNoBitmapCanBeMade)
{
    struct BuildFailure {
        const char* what;
        QImage rows;
    };
    const BuildFailure failures[] = {
            {"no rows", QImage()},
            {"rows that are not indices", QImage(4, 2, QImage::Format_RGB32)},
    };
    for (const BuildFailure& c : failures) {
        SCOPED_TRACE(c.what);
        MessageRecorder boxes;
        TBitmap256 bitmap;
        // A successful build comes first, so the failing one must also drop the picture it
        // replaces.
        ASSERT_TRUE(bitmap.BuildFromBits(IndexRows(4, 2, std::vector<std::uint8_t>(8, 1)), kGrey256));
        EXPECT_FALSE(bitmap.BuildFromBits(c.rows, kGrey256));
        EXPECT_TRUE(bitmap.Picture().isNull());
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
    }
}

// A row too wide for any picture: Render reports the failure by its result. (3-byte
// pixels are never read, so the large memory is never touched.)
TEST(TBitmap256, RenderReportsAPictureThatCannotBeMade)
{
    MessageRecorder boxes;
    Timgbuffer image;
    // One row of 2^28 + 4 pixels is already a multiple of four, so the stride is 268435460 bytes,
    // more than a picture can hold.
    FillImage(image, (1 << 28) + 4, 1, 3, {});
    TBitmap256 bitmap;
    EXPECT_FALSE(bitmap.Render(image, 0, 10, kGrey256));
    EXPECT_TRUE(bitmap.Picture().isNull());
    EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
}

}  // namespace
