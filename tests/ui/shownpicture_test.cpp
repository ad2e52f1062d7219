// What the client area shows of a picture, grabbed from the widgets, against the picture
// TBitmap256::Render makes of the whole image: at every zoom and scroll position each
// shown pixel is Render's pixel at the image pixel that screen pixel samples,
// floor((s + 0.5) / zoom), in the palette's colour.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "display/bitmap256.h"
#include "display/colortable.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/clientarea.h"
#include "ui/imgwin.h"

namespace {

// A palette whose every entry has a colour of its own, so that a colour names its index.
Palette DistinctPalette(std::int32_t screenPaletteSize)
{
    PaletteColours table {};
    for (int i = 0; i < kPaletteEntries; ++i)
        table[std::size_t(i)] = qRgb(i, (i * 37 + 11) % 256, 255 - i);
    return MakeDisplayPalette(table, screenPaletteSize);
}

// Random pixels of the given size; 4-byte images either spread over the whole signed range
// or gathered near a sky level, so that random levels both cut and spread them.
void FillRandom(Timgbuffer& image, std::mt19937& random, int width, int height, int pixelSize,
                bool isUnsigned)
{
    ASSERT_EQ(image.Allocate(width, height, pixelSize), 0);
    const bool wide = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    std::uniform_int_distribution<std::int64_t> value(pixelSize == 4 && wide ? INT32_MIN : 0,
                                                      pixelSize == 1           ? 255
                                                              : pixelSize == 2 ? 65535
                                                                               : 40000);
    for (int row = 1; row <= height; ++row)
        for (int column = 1; column <= width; ++column)
            image.SetPixel(column, row, std::int32_t(value(random)));
    image.IsUnsigned = isUnsigned;
    image.ComputeRange();
}

// The rule the picture is zoomed by, as stated: the image pixel a screen pixel shows.
std::int64_t Sampled(std::int64_t screen, double zoom, std::int64_t length)
{
    return std::clamp<std::int64_t>(std::int64_t(std::floor((screen + 0.5) / zoom)), 0, length - 1);
}

class ShownPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(360, 260);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    // The frame inside the window that scrolls the picture.
    static QScrollArea& Frame(const Timgform1& window)
    {
        return *Control<QScrollArea>(window, "PictureScroller");
    }

    // Compares every shown picture pixel with the reference; the first mismatch, if any.
    std::string FirstMismatch(const Timgform1& window, const QImage& reference, const Palette& palette)
    {
        QApplication::processEvents();
        const QImage shown = Grab(*area.viewport());
        const QPoint origin = window.PaintBox1->mapTo(area.viewport(), QPoint(0, 0));
        const double zoom = picture.Zoom();
        const QRect placed(origin, QSize(int(picture.PictureWidth()), int(picture.PictureHeight())));
        // What the window's frame shows of the picture (the caption bar and border hide the rest).
        const QWidget* frame = Frame(window).viewport();
        const QRect compared
                = placed & shown.rect() & QRect(frame->mapTo(area.viewport(), QPoint()), frame->size());
        for (int y = compared.top(); y <= compared.bottom(); ++y)
            for (int x = compared.left(); x <= compared.right(); ++x) {
                const std::int64_t column = Sampled(x - origin.x(), zoom, reference.width());
                const std::int64_t row = Sampled(y - origin.y(), zoom, reference.height());
                const int index = reference.pixelIndex(int(column), int(row));
                const QRgb expected = palette.colours[std::size_t(index)] | 0xFF000000u;
                if (shown.pixel(x, y) != expected) {
                    std::ostringstream text;
                    text << "screen " << x - origin.x() << "," << y - origin.y() << " (image " << column
                         << "," << row << ", index " << index << ")";
                    return text.str();
                }
            }
        return compared.isEmpty() ? "nothing of the picture shown" : "";
    }

    PictureTiles picture;
    TClientArea area {nullptr};
};

TEST_F(ShownPicture, EqualsRenderAtEveryZoomAndScrollPosition)
{
    std::mt19937 random(20240517);
    const double zooms[] = {1, 2, 4, 0.5, 0.25, 0.37, 1.7};
    const double scrolls[] = {0, 0.5, 1};
    struct Kind {
        int pixelSize;
        bool isUnsigned;
    };
    for (const Kind kind : {Kind {1, true}, Kind {2, true}, Kind {2, false}, Kind {4, false}}) {
        for (int sample = 0; sample < 2; ++sample) {
            const int width = std::uniform_int_distribution<int>(1, 420)(random);
            const int height = std::uniform_int_distribution<int>(1, 330)(random);
            ImageDocument document;
            Timgbuffer& image = document.Edit();
            FillRandom(image, random, width, height, kind.pixelSize, kind.isUnsigned);
            std::uniform_int_distribution<std::int32_t> level(kind.isUnsigned ? -100 : image.MinValue,
                                                              image.MaxValue);
            const std::int32_t lower = level(random);
            const std::int32_t upper = level(random);
            const Palette palette = DistinctPalette(sample == 0 ? 0 : 256);
            TBitmap256 whole;
            ASSERT_TRUE(whole.Render(image, lower, upper, palette));

            auto* window = new Timgform1(&area, picture);
            window->ShowImage(document, lower, upper, palette);
            for (const double zoom : zooms) {
                window->ZoomAt(zoom, QPointF(0, 0));
                ASSERT_EQ(picture.Zoom(), zoom);
                for (const double scroll : scrolls) {
                    for (QScrollBar* bar :
                         {Frame(*window).horizontalScrollBar(), Frame(*window).verticalScrollBar()})
                        bar->setValue(bar->minimum()
                                      + int(std::lround((bar->maximum() - bar->minimum()) * scroll)));
                    EXPECT_EQ(FirstMismatch(*window, whole.Picture(), palette), "")
                            << kind.pixelSize << "-byte " << width << " x " << height << ", levels " << lower
                            << " " << upper << ", zoom " << zoom << ", scrolled " << scroll;
                }
            }
            delete window;
        }
    }
}

}  // namespace
