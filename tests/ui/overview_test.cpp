// Where the view is: the zoom in the status line and the overview window, whose frame
// follows the image window's view and whose mouse moves it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/zoom.h"
#include "tests/ui/mainform_fixture.h"
#include "ui/overviewwindow.h"

namespace {

// 8-bit pixels, the column and row in them, so that every part of the picture differs.
FitsImage Ramp(int width, int height)
{
    FitsImage image {8, width, height, {}, {}, std::nullopt};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.pixels.push_back((column / 8 + row / 8) % 250);
    return image;
}

class Overview : public MainFormTest {
protected:
    void LoadRamp(int width, int height)
    {
        Load(WriteFits("ramp.fit", Ramp(width, height)));
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        ASSERT_NE(form->ImageWindow(), nullptr);
        QApplication::processEvents();
    }
    TOverviewWindow& Window() const { return form->OverviewWindow(); }
    // Returns the part of the picture in view, in picture pixels.
    QRectF Visible() const { return form->ImageWindow()->VisiblePicturePart(); }
    QString ZoomShown() const { return LabelText("ZoomPanel"); }
    // The point of the overview that shows picture point.
    QPoint OverviewPointOf(QPointF point) const
    {
        // The overview's picture is drawn in device pixels, so its zoom is divided by the device
        // pixel ratio to reach widget coordinates: at zoom 0.1 and ratio 2, picture point 1500
        // maps to 75.
        const double scale = Window().Picture().Zoom() / Window().devicePixelRatioF();
        return (point * scale).toPoint();
    }
};

TEST_F(Overview, StatusLineShowsTheZoomOfEveryStep)
{
    // Before any load the zoom label is empty.
    EXPECT_EQ(ZoomShown(), "");
    LoadRamp(300, 200);
    EXPECT_EQ(ZoomShown(), "Zoom 1:1");
    const struct {
        const char* command;
        const char* shown;
    } steps[] = {{"Verkleinern1", "Zoom 1:2"},
                 {"Verkleinern1", "Zoom 1:4"},
                 {"Originalgroesse1", "Zoom 1:1"},
                 {"Vergroessern1", "Zoom 2:1"}};
    for (const auto& step : steps) {
        Command(step.command)->trigger();
        EXPECT_EQ(ZoomShown(), step.shown) << step.command;
    }
    Command("GanzesBild1")->trigger();
    // Ganzes Bild gives a zoom that need not be a power of two, and the label must read as
    // ZoomText formats it.
    EXPECT_EQ(ZoomShown().toStdString(), ZoomText(form->Picture().Zoom()));
}

TEST_F(Overview, ShowsTheWholePictureWithTheVisiblePartFramed)
{
    LoadRamp(3000, 2000);
    Command("Uebersicht1")->trigger();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_EQ(Command("Uebersicht1")->shortcut(), QKeySequence("U"));
    const PictureTiles& small = Window().Picture();
    // The overview shows the same picture, with the same column count, scaled to fit within kSide
    // logical pixels.
    EXPECT_EQ(small.Columns(), form->Picture().Columns());
    EXPECT_LE(small.PictureWidth(), TOverviewWindow::kSide * Window().devicePixelRatioF());
    // The width is 3000 picture pixels times the overview's zoom, rounded to the nearest pixel.
    EXPECT_EQ(small.PictureWidth(), std::llround(3000 * small.Zoom()));

    const QRectF visible = Visible();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.topLeft(), QPointF(0, 0));
    const double scale = small.Zoom() / Window().devicePixelRatioF();
    const QRectF frame = Window().VisibleFrame();
    // The frame is the visible part scaled into the overview's widget coordinates.
    EXPECT_NEAR(frame.width(), visible.width() * scale, 1e-9);
    EXPECT_NEAR(frame.height(), visible.height() * scale, 1e-9);

    // Scrolling the picture moves the frame with the view.
    PictureFrame()->horizontalScrollBar()->setValue(500);
    QApplication::processEvents();
    // At 1:1 a bar value of 500 is 500 picture pixels.
    EXPECT_EQ(Visible().x(), 500);
    EXPECT_NEAR(Window().VisibleFrame().x(), Visible().x() * scale, 1e-9);

    Command("Uebersicht1")->trigger();
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(Overview, PressAndDragInTheOverviewMoveTheView)
{
    LoadRamp(3000, 2000);
    Command("Uebersicht1")->trigger();
    const QRectF start = Visible();
    ASSERT_LT(start.width(), 3000);
    ASSERT_LT(start.height(), 2000);
    // One overview widget pixel covers this many picture pixels, which is the error that toPoint
    // can add.
    const double pixel = 1 / (Window().Picture().Zoom() / Window().devicePixelRatioF());

    // Pressed at the picture's middle, then dragged towards the bottom-right and to a corner
    // where the view is held at the picture's edge.
    const QPoint middle = OverviewPointOf(QPointF(1500, 1000));
    // A press centres the view on the picture point under the mouse.
    QTest::mousePress(&Window(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_NEAR(Visible().center().x(), 1500, pixel);
    EXPECT_NEAR(Visible().center().y(), 1000, pixel);
    EXPECT_EQ(Visible().size(), QSizeF(PictureFrame()->viewport()->size())) << "the view is all picture";

    const QPoint further = OverviewPointOf(QPointF(2000, 1300));
    // The move is built by hand so that its buttons carry the held left button.
    QMouseEvent drag(QEvent::MouseMove, QPointF(further), Window().mapToGlobal(QPointF(further)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &drag);
    EXPECT_NEAR(Visible().center().x(), 2000, pixel);
    EXPECT_NEAR(Visible().center().y(), 1300, pixel);
    const QRectF frame = Window().VisibleFrame();
    // The frame follows to within about one overview pixel of the drag point.
    EXPECT_NEAR(frame.center().x(), further.x(), 1.5);
    EXPECT_NEAR(frame.center().y(), further.y(), 1.5);

    const QPoint corner = OverviewPointOf(QPointF(2999, 1999));
    QMouseEvent toCorner(QEvent::MouseMove, QPointF(corner), Window().mapToGlobal(QPointF(corner)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &toCorner);
    QTest::mouseRelease(&Window(), Qt::LeftButton, Qt::NoModifier, corner);
    // Dragged to the corner, the view stops at the picture's right and bottom edges instead of
    // centring there.
    EXPECT_NEAR(Visible().right(), 3000, 1);
    EXPECT_NEAR(Visible().bottom(), 2000, 1);

    // A move without the button held leaves the view alone.
    const QRectF before = Visible();
    // After the release, a move with no button held must not shift the view.
    QTest::mouseMove(&Window(), middle);
    EXPECT_EQ(Visible(), before);
}

TEST_F(Overview, FailedLoadEmptiesTheOverview)
{
    LoadRamp(300, 200);
    Command("Uebersicht1")->trigger();
    EXPECT_GT(Window().Picture().Columns(), 0);
    // A file holding only the start of a header fails to load with one message, and the overview
    // drops the previous picture.
    Load(files.Write("broken.fit", "SIMPLE  = T"));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(Window().Picture().Columns(), 0);
}

}  // namespace
