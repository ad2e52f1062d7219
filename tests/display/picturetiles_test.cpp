// The picture in tiles: what a paint makes and keeps, colouring anew from the pixels the
// tiles took, which end is at the top, and what happens when the buffer changes under it.
// Every picture is checked against the mapping rules written out pixel by pixel
// (render_reference.h), zoomed by the sampling rule.
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "display/floatmap.h"
#include "display/picturetiles.h"
#include "tests/display/display_scopes.h"
#include "tests/display/render_reference.h"

namespace {
using display_test::ColouredRows;
using display_test::FillImage;
using display_test::FloatReferenceRows;
using display_test::GreyPalette;
using display_test::ReferenceRows;

constexpr QRgb kBackground = qRgb(1, 2, 3);
constexpr int kTile = PictureTiles::kTileSize;

// The part area of the picture as tiles paints it at device pixel ratio 1, on background.
QImage Painted(PictureTiles& tiles, const QRect& area, const QRect& keep)
{
    QImage target(int(tiles.PictureWidth()), int(tiles.PictureHeight()), QImage::Format_RGB32);
    target.fill(kBackground);
    QPainter painter(&target);
    tiles.Paint(painter, area, keep, 1.0);
    return target;
}

// A whole picture zoomed by the stated rule: screen pixel s shows picture pixel
// floor((s + 0.5) / zoom).
QImage Sampled(const QImage& picture, double zoom, QSize size)
{
    QImage zoomed(size, QImage::Format_RGB32);
    const auto sampled
            = [zoom](int s, int length) { return std::min(int(std::floor((s + 0.5) / zoom)), length - 1); };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            zoomed.setPixel(x, y,
                            picture.pixel(sampled(x, picture.width()), sampled(y, picture.height()))
                                    | 0xFF000000u);
    return zoomed;
}

// The grey picture of an integer image at the levels on a screen of that palette size,
// buffer row 1 at the top, zoomed.
QImage Reference(const Timgbuffer& image, std::int32_t lower, std::int32_t upper, std::int32_t screen,
                 double zoom, QSize size)
{
    const std::vector<std::uint8_t> rows = ReferenceRows(image, lower, upper, screen);
    return Sampled(ColouredRows(rows, IndexRowStride(image.Width), GreyPalette(screen).colours.data()), zoom,
                   size);
}

// Grey between the levels, as the viewer shows a buffer: its rows as they lie (the viewer
// flips the buffer itself), buffer row 1 at the top.
ViewSettings Grey(double lower, double upper, std::int32_t screen = 0)
{
    return {lower, upper, Stretch::Linear, GreyPalette(screen)};
}
constexpr BufferRowOrder kAsTheyLie = BufferRowOrder::FirstFileRowFirst;

class Tiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937 random(3);
        std::uniform_int_distribution<std::int64_t> value(0, 65535);
        std::vector<std::int64_t> values(std::size_t(kWidth) * kHeight);
        for (std::int64_t& v : values)
            v = value(random);
        FillImage(image, kWidth, kHeight, 2, values);
        image.ComputeRange();
    }

    static constexpr int kWidth = 301;  // stride 304
    static constexpr int kHeight = 290;
    Timgbuffer image;
    PictureTiles tiles;
};

TEST_F(Tiles, PaintMakesTheTilesItMeetsAndKeepsThoseNearTheKeptPart)
{
    tiles.Show(image, kAsTheyLie, Grey(1000, 60000));
    ASSERT_EQ(tiles.PictureWidth(), 304);
    const QRect keep(10, 10, 100, 100);  // within the first tile
    Painted(tiles, keep, keep);
    EXPECT_EQ(tiles.Renderings(), 1u);
    Painted(tiles, keep, keep);
    EXPECT_EQ(tiles.Renderings(), 1u) << "painted from the kept tile";

    const QRect elsewhere(140, 140, 60, 60);  // within one tile, away from keep
    const QImage once = Painted(tiles, elsewhere, keep);
    EXPECT_EQ(tiles.Renderings(), 2u);
    Painted(tiles, elsewhere, keep);
    EXPECT_EQ(tiles.Renderings(), 3u) << "a tile away from keep is made for its paint only";

    const QImage reference = Reference(image, 1000, 60000, 0, 1, once.size());
    for (const QPoint p : {QPoint(140, 140), QPoint(199, 199), QPoint(170, 180)})
        EXPECT_EQ(once.pixel(p), reference.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(once.pixel(139, 140), kBackground) << "outside the area nothing is painted";

    // Everything: the tiles of the whole picture, each made once, kept while keep covers it.
    const QRect all(0, 0, 304, 290);
    EXPECT_EQ(Painted(tiles, all, all), Reference(image, 1000, 60000, 0, 1, QSize(304, 290)));
    const std::uint64_t made = tiles.Renderings();
    EXPECT_EQ(made, 3u + 9u - 1u) << "3 × 3 tiles, the first kept";
    Painted(tiles, all, all);
    EXPECT_EQ(tiles.Renderings(), made);
}

TEST_F(Tiles, EveryZoomPaintsRendersPictureSampled)
{
    for (const double zoom : {1.0, 3.0, 0.5, 0.3, 1.25}) {
        tiles.SetZoom(zoom);
        tiles.Show(image, kAsTheyLie, Grey(500, 40000));
        const QRect all(0, 0, int(tiles.PictureWidth()), int(tiles.PictureHeight()));
        EXPECT_EQ(Painted(tiles, all, all), Reference(image, 500, 40000, 0, zoom, all.size())) << zoom;
    }
}

TEST_F(Tiles, OtherLevelsColourTheTilesFromThePixelsTheyTook)
{
    tiles.SetZoom(0.5);
    tiles.Show(image, kAsTheyLie, Grey(0, 65535));
    const QRect all(0, 0, int(tiles.PictureWidth()), int(tiles.PictureHeight()));
    Painted(tiles, all, all);
    Timgbuffer before;
    FillImage(before, kWidth, kHeight, 2, {});
    std::memcpy(before.Data.get(), image.Data.get(), std::size_t(kWidth) * kHeight * 2);
    before.ComputeRange();

    // The buffer is changed in place: kept tiles show what they took.
    std::memset(image.Data.get(), 0, std::size_t(kWidth) * kHeight * 2);
    tiles.ShowLevels(Grey(20000, 30000, 256));
    EXPECT_EQ(Painted(tiles, all, all), Reference(before, 20000, 30000, 256, 0.5, all.size()));
}

TEST_F(Tiles, ABufferChangedUnderThePictureMakesNoNewTiles)
{
    ImageDocument document;
    FillImage(document.Edit(), kWidth, kHeight, 2, {});
    std::memcpy(document.Edit().Data.get(), image.Data.get(), std::size_t(kWidth) * kHeight * 2);
    tiles.Show(document, kAsTheyLie, Grey(0, 65535));
    const QRect first(0, 0, kTile, kTile);
    const QImage kept = Painted(tiles, first, first);
    FillImage(document.Edit(), 20, 10, 1, {});  // new memory and size, as a failed load leaves them
    const QImage after = Painted(tiles, QRect(0, 0, 304, 290), first);
    EXPECT_EQ(after.copy(first), kept.copy(first)) << "the kept tile is still drawn";
    EXPECT_EQ(after.pixel(200, 200), kBackground) << "no tile made of what the buffer holds now";
    EXPECT_EQ(tiles.Renderings(), 1u);

    tiles.Clear();
    EXPECT_EQ(tiles.PictureWidth(), 0);
    EXPECT_EQ(tiles.PixelAt(QPoint(0, 0)), std::nullopt);
}

TEST_F(Tiles, PixelAtNamesColumnAndBufferRowPaddingIncluded)
{
    tiles.SetZoom(2);
    tiles.Show(image, kAsTheyLie, Grey(0, 65535));
    EXPECT_EQ(tiles.PixelAt(QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(tiles.PixelAt(QPoint(5, 9)), QPoint(2, 4));
    EXPECT_EQ(tiles.PixelAt(QPoint(607, 579)), QPoint(303, 289)) << "a padding column";
    EXPECT_EQ(tiles.PixelAt(QPoint(608, 0)), std::nullopt);
    EXPECT_EQ(tiles.PixelAt(QPoint(0, 580)), std::nullopt);
    EXPECT_EQ(tiles.PixelAt(QPoint(-1, 3)), std::nullopt);
}

TEST_F(Tiles, PixelsOfASizeTheMappingCannotReadShowIndexZero)
{
    const Palette colours = GreyPalette(0);
    Timgbuffer odd;
    FillImage(odd, 5, 3, 3, {});  // a pixel size the mapping does not read
    odd.IsUnsigned = false;
    odd.MaxValue = 100;
    tiles.Show(odd, kAsTheyLie, Grey(-50, 50));  // value 0 would map above index 0
    const QRect all(0, 0, 8, 3);
    const QImage shown = Painted(tiles, all, all);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shown.pixel(x, y), colours.colours[0] | 0xFF000000u) << x << "," << y;

    Timgbuffer empty;
    tiles.Show(empty, kAsTheyLie, Grey(0, 10));
    EXPECT_EQ(tiles.PictureWidth(), 0);
    EXPECT_EQ(tiles.PictureHeight(), 0);
}

}  // namespace

namespace {
// A float image with undefined pixels: the tiles show it mapped in physical units at every
// zoom and after other levels, undefined pixels in their own colour.
TEST(FloatTiles, ShowTheFloatMappingSampledUndefinedPixelsInTheirColour)
{
    Timgbuffer image;
    ASSERT_EQ(image.Allocate(150, 131, 8), 0);
    image.Format = PixelFormat::Float64;
    std::mt19937 random(5);
    std::normal_distribution<double> sky(10.0, 3.0);
    for (std::int64_t k = 0; k < 150 * 131; ++k) {
        const double value = k % 97 == 0 ? std::nan("") : sky(random);
        std::memcpy(image.Data.get() + 8 * k, &value, 8);
    }
    const PaletteColours colours = WithUndefinedColour(GreyPalette(0)).colours;
    const auto reference = [&](double lower, double upper, double zoom, QSize size) {
        const std::vector<std::uint8_t> rows = FloatReferenceRows(image, lower, upper, 0);
        return Sampled(ColouredRows(rows, 152, colours.data()), zoom, size);
    };
    PictureTiles tiles;
    for (const double zoom : {1.0, 2.0, 0.4}) {
        tiles.SetZoom(zoom);
        tiles.Show(image, kAsTheyLie, Grey(4.5, 15.25));
        const QRect all(0, 0, int(tiles.PictureWidth()), int(tiles.PictureHeight()));
        const QImage painted = Painted(tiles, all, all);
        EXPECT_EQ(painted, reference(4.5, 15.25, zoom, all.size())) << zoom;
        if (zoom == 1.0) {
            EXPECT_EQ(painted.pixel(0, 0), kUndefinedColour | 0xFF000000u) << "pixel 0 is NaN";
        }
    }
    tiles.ShowLevels(Grey(8.0, 9.0));
    const QRect all(0, 0, int(tiles.PictureWidth()), int(tiles.PictureHeight()));
    EXPECT_EQ(Painted(tiles, all, all), reference(8.0, 9.0, 0.4, all.size()));
}

// A buffer that lies the other way up for the view: the picture shows its last row at the
// top, and positions name the buffer row shown there. Turning the view over again makes
// the tiles anew the other way.
TEST(ReversedTiles, ShowTheBufferBottomUpAndNameTheBufferRows)
{
    Timgbuffer image;
    std::vector<std::int64_t> values(7 * 5);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = std::int64_t(k * 7);
    FillImage(image, 7, 5, 1, values);
    image.ComputeRange();
    const std::vector<std::uint8_t> rows = ReferenceRows(image, 0, 255, 0);
    std::vector<std::uint8_t> bottomUp;
    for (int r = 4; r >= 0; --r)
        bottomUp.insert(bottomUp.end(), rows.begin() + r * 8, rows.begin() + (r + 1) * 8);
    const PaletteColours grey = GreyPalette(0).colours;

    PictureTiles tiles;
    ViewSettings view = Grey(0, 255);
    view.top = TopRow::LastFileRow;  // while the buffer holds the first file row first
    tiles.Show(image, BufferRowOrder::FirstFileRowFirst, view);
    const QRect all(0, 0, 8, 5);
    EXPECT_EQ(Painted(tiles, all, all), ColouredRows(bottomUp, 8, grey.data()));
    EXPECT_EQ(tiles.PixelAt(QPoint(2, 0)), QPoint(2, 4));
    EXPECT_EQ(tiles.PixelAt(QPoint(6, 4)), QPoint(6, 0));

    view.top = TopRow::FirstFileRow;
    tiles.ShowLevels(view);
    EXPECT_EQ(Painted(tiles, all, all), ColouredRows(rows, 8, grey.data()));
    EXPECT_EQ(tiles.PixelAt(QPoint(2, 0)), QPoint(2, 0));
}
}  // namespace
