// The display bitmap inside a graphical application: the device-dependent form is made
// once per rendering and painting uses it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "display/bitmap256.h"
#include "display/colortable.h"
#include "platform/screen.h"
#include "tests/display/display_scopes.h"
#include "tests/display/render_reference.h"

namespace {
using display_test::Drawn;
using display_test::FillImage;
using display_test::GreyPalette;

TEST(ScreenPaletteSize, TrueColourScreenReportsNoPalette)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    ASSERT_NE(QGuiApplication::primaryScreen()->depth(), 8) << "this check needs a true-colour screen";
    OverrideScreenPaletteSize(std::nullopt);
    EXPECT_EQ(ScreenPaletteSize(), 0);
    EXPECT_EQ(QueryPaletteSize(), 0);
}

TEST(TBitmap256InApplication, PaintsThroughItsPixmap)
{
    struct ScreenCase {
        std::int32_t screenPalette;
        QRgb brightest;
    };
    for (const ScreenCase c : {ScreenCase {0, qRgb(255, 255, 255)}, ScreenCase {256, qRgb(254, 254, 254)}}) {
        Timgbuffer image;
        FillImage(image, 3, 2, 2, {0, 500, 1000, 1000, 500, 0});
        image.MaxValue = 1000;
        TBitmap256 bitmap;
        ASSERT_TRUE(bitmap.Render(image, 0, 1000, GreyPalette(c.screenPalette)));
        EXPECT_NE(bitmap.Pixmap(), nullptr);
        EXPECT_EQ(bitmap.Width(), 4);
        EXPECT_EQ(bitmap.Height(), 2);

        const QImage target = Drawn(bitmap, QSize(6, 4), qRgb(9, 9, 9), QPoint(1, 1));
        EXPECT_EQ(target.pixel(0, 0), qRgb(9, 9, 9));
        EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(target.pixel(3, 1), c.brightest);
        EXPECT_EQ(target.pixel(1, 2), c.brightest);
        EXPECT_EQ(target.pixel(4, 2), qRgb(0, 0, 0)) << "padding column";
        EXPECT_EQ(target.pixel(5, 3), qRgb(9, 9, 9));
    }
}

// The device-dependent form keeps one grey byte per pixel when every colour is a grey
// (entries past a short palette are black); any other palette gets the screen's 32-bit
// pixels. Each paints the palette's colours.
TEST(TBitmap256InApplication, DeviceFormFollowsThePalette)
{
    struct PaletteCase {
        const char* what;
        std::vector<QRgb> colours;
        int depth;
    };
    const PaletteCase cases[] = {
            {"grey k", {qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3)}, 8},
            {"grey 2k", {qRgb(0, 0, 0), qRgb(2, 2, 2), qRgb(4, 4, 4), qRgb(6, 6, 6)}, 8},
            {"colours", {qRgb(0, 0, 0), qRgb(200, 10, 30), qRgb(5, 6, 7), qRgb(9, 9, 9)}, 32},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Palette palette;
        palette.entryCount = static_cast<int>(c.colours.size());
        std::copy(c.colours.begin(), c.colours.end(), palette.colours.begin());
        const std::uint8_t indices[] = {0, 1, 2, 3, 3, 2, 1, 0};
        QImage rows(4, 2, QImage::Format_Indexed8);
        for (int y = 0; y < 2; ++y)
            std::copy_n(indices + 4 * y, 4, rows.scanLine(y));
        TBitmap256 bitmap;
        ASSERT_TRUE(bitmap.BuildFromBits(rows, palette));
        const QPixmap* pixmap = bitmap.Pixmap();
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->depth(), c.depth);

        const QImage target = Drawn(bitmap, QSize(4, 2), qRgb(0, 0, 0), QPoint(0, 0));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(target.pixel(k % 4, k / 4), c.colours[indices[k]]) << "pixel " << k;
    }
}

// An image of 256 grey levels, as the viewer shows it on a true-colour screen: the grey
// picture is the indexed rows themselves, not a copy.
TEST(TBitmap256InApplication, GreyRampPaletteSharesTheIndexedRows)
{
    Timgbuffer image;
    FillImage(image, 8, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7, 255, 254, 253, 252, 251, 250, 249, 248});
    image.MaxValue = 255;
    TBitmap256 bitmap;
    ASSERT_TRUE(bitmap.Render(image, 0, 255, GreyPalette(0)));
    ASSERT_NE(bitmap.Pixmap(), nullptr);
    const QImage grey = bitmap.Pixmap()->toImage();
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.constBits(), bitmap.Picture().constBits());
    EXPECT_EQ(grey.pixel(1, 0), qRgb(1, 1, 1));
    EXPECT_EQ(grey.pixel(0, 1), qRgb(255, 255, 255));
}
}  // namespace
