// The display bitmap inside a graphical application: the device-dependent form is made
// once per rendering and painting uses it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display_scopes.h"
#include "render_reference.h"

namespace {
using display_test::FillImage;
using display_test::ScreenPaletteScope;

TEST(ScreenSizePalette, TrueColourScreenReportsNoPalette)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    ASSERT_NE(QGuiApplication::primaryScreen()->depth(), 8) << "this check needs a true-colour screen";
    OverrideScreenSizePalette(std::nullopt);
    EXPECT_EQ(ScreenSizePalette(), 0);
}

TEST(TBitmap256InApplication, PaintsThroughItsPixmap)
{
    struct ScreenCase {
        std::int32_t screenPalette;
        QRgb brightest;
    };
    for (const ScreenCase c : {ScreenCase{0, qRgb(255, 255, 255)}, ScreenCase{256, qRgb(254, 254, 254)}}) {
        const ScreenPaletteScope screen(c.screenPalette);
        InitDisplayPalette();
        Timgbuffer image;
        FillImage(image, 3, 2, 2, {0, 500, 1000, 1000, 500, 0});
        image.MaxValue = 1000;
        TBitmap256 bitmap;
        bitmap.Render(image, 0, 1000, DisplayPalette.get());
        ASSERT_NE(bitmap.Picture(), nullptr);
        EXPECT_TRUE(bitmap.Picture()->HasPixmap());
        EXPECT_EQ(bitmap.Width(), 4);
        EXPECT_EQ(bitmap.Height(), 2);

        QImage target(6, 4, QImage::Format_RGB32);
        target.fill(qRgb(9, 9, 9));
        {
            QPainter painter(&target);
            bitmap.Draw(painter, QPoint(1, 1));
        }
        EXPECT_EQ(target.pixel(0, 0), qRgb(9, 9, 9));
        EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(target.pixel(3, 1), c.brightest);
        EXPECT_EQ(target.pixel(1, 2), c.brightest);
        EXPECT_EQ(target.pixel(4, 2), qRgb(0, 0, 0)) << "padding column";
        EXPECT_EQ(target.pixel(5, 3), qRgb(9, 9, 9));
    }
    DisplayPalette.reset();
}
}  // namespace
