// The viewer on a screen of two device pixels per pixel: 1:1 is one image pixel per device
// pixel, widgets are sized in pixels, and the readout and "Ganzes Bild" count device
// pixels.
#include <QScreen>
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/mainform_fixture.h"

namespace {

// 8-bit pixels (3 × column + 5 × file row) % 256, from 0.
FitsImage Pattern(int width, int height)
{
    FitsImage image {8, width, height, {}, {}, std::nullopt};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.pixels.push_back((3 * column + 5 * row) % 256);
    return image;
}

class HighDensityScreen : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ASSERT_EQ(form->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 is set before the application starts";
    }

    void LoadPattern(int width, int height)
    {
        Load(WriteFits("pattern.fit", Pattern(width, height)));
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        QApplication::processEvents();
    }

    // What the client area shows, in device pixels, and where the picture starts there.
    QImage Shown() const { return Grab(*ClientArea()->viewport()); }
    QPoint DeviceOrigin() const
    {
        return 2 * form->ImageWindow()->PaintBox1->mapTo(ClientArea()->viewport(), QPoint());
    }
};

TEST_F(HighDensityScreen, OneImagePixelPerDevicePixelAtOneToOne)
{
    LoadPattern(64, 48);
    EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), 24) << "widgets are sized in pixels";
    const QImage shown = Shown();
    ASSERT_EQ(shown.devicePixelRatio(), 2.0);
    const QPoint origin = DeviceOrigin();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(GreyAt(shown, origin.x() + x, origin.y() + y), (3 * x + 5 * y) % 256) << x << "," << y;
}

TEST_F(HighDensityScreen, ZoomsCountDevicePixels)
{
    LoadPattern(64, 48);
    struct {
        const char* command;
        double zoom;
        int height;  // in pixels
        int step;    // device pixels per image pixel, or image pixels per device pixel when negative
    } steps[] = {{"Vergroessern1", 2, 48, 2}, {"Originalgroesse1", 1, 24, 1}, {"Verkleinern1", 0.5, 12, -2}};
    for (const auto& s : steps) {
        Command(s.command)->trigger();
        ASSERT_EQ(form->Picture().Zoom(), s.zoom);
        EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), s.height) << s.command;
        const QImage shown = Shown();
        const QPoint origin = DeviceOrigin();
        for (int y = 0; y < 2 * s.height; ++y)
            for (int x = 0; x < 2 * s.height; ++x) {
                // Zoomed out, device pixel s shows image pixel 2s + 1.
                const int column = s.step > 0 ? x / s.step : 2 * x + 1;
                const int row = s.step > 0 ? y / s.step : 2 * y + 1;
                ASSERT_EQ(GreyAt(shown, origin.x() + x, origin.y() + y), (3 * column + 5 * row) % 256)
                        << s.command << " at " << x << "," << y;
            }
    }
}

TEST_F(HighDensityScreen, ReadoutAndFitCountDevicePixels)
{
    FitsImage image {16, 60, 40, {}, {}, std::nullopt};
    for (int y = 1; y <= 40; ++y)
        for (int x = 1; x <= 60; ++x)
            image.pixels.push_back(100 * y + x);
    Load(WriteFits("positions.fit", image));
    MouseOver(*form->ImageWindow()->PaintBox1, QPoint(5, 3));  // device pixel 10, 6
    EXPECT_EQ(Control<QLabel>(*form, "ReadoutPanel")->text().toStdString(), "x 11  y 7  Wert 711");

    Command("GanzesBild1")->trigger();
    QApplication::processEvents();
    const QSize available
            = ClientArea()->maximumViewportSize().shrunkBy(form->ImageWindow()->contentsMargins());
    EXPECT_DOUBLE_EQ(form->Picture().Zoom(),
                     std::min(2.0 * available.width() / 60, 2.0 * available.height() / 40));
    EXPECT_FALSE(ClientArea()->verticalScrollBar()->isVisible());
}

}  // namespace
