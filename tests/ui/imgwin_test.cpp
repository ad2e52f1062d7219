// The image window inside a frame's client area: caption, size, the first paint,
// repaints and what closing it does.
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/display/display_scopes.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/imgwin.h"

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts when the counter is made, so tests create it after the paints they should
    // not count.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes every event on, so the widget paints just as it would without the
        // counter.
        return false;
    }
};

// 8-bit pixels whose value is 10 × column + 50 × row (0-based), with MaxValue 255 so that
// the full level range shows every value as its own grey.
void FillRamp(Timgbuffer& image, int width, int height)
{
    ASSERT_EQ(image.Allocate(width, height, 1), 0);
    // SetPixel takes a 1-based column and row; column 12, row 5 gives 10 × 11 + 50 × 4 = 310,
    // stored as 54 after the % 256.
    for (int row = 1; row <= height; ++row)
        for (int column = 1; column <= width; ++column)
            image.SetPixel(column, row, (10 * (column - 1) + 50 * (row - 1)) % 256);
    image.MaxValue = 255;
}

class ImageWindow : public ::testing::Test {
protected:
    // The area is shown and exposed before each test, so windows created in it can paint at once.
    void SetUp() override
    {
        palette = display_test::GreyPalette(0);
        area.resize(900, 700);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        image.FileName = "/data/deep sky/m31.fit";
        image.ObsText = "2003-10-5 21:7";
        FillRamp(image, 12, 5);
    }

    PictureTiles picture;
    Palette palette;
    QMdiArea area;
    ImageDocument document;
    // A reference into the document's buffer, declared after document so that it binds to a
    // constructed one; filling image changes what ShowImage is given.
    Timgbuffer& image = document.Edit();
};

TEST_F(ImageWindow, IsAVisibleChildOfTheFrameWithMinimiseAndMaximiseButtons)
{
    auto* window = new Timgform1(&area, picture);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "imgform1");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The user cannot drag its border: the system menu offers no sizing.
    bool sizeOffered = false;
    // The '&' of a mnemonic is stripped before the text is compared.
    for (QAction* action : window->systemMenu()->actions())
        if (action->text().remove('&') == "Size")
            sizeOffered = action->isEnabled();
    EXPECT_FALSE(sizeOffered);
}

TEST_F(ImageWindow, ShowImagePaintsBeforeItReturns)
{
    auto* window = new Timgform1(&area, picture);
    // Pending events from creating the window are let through before the counter starts, so a
    // counted paint comes from ShowImage.
    QTest::qWait(20);
    PaintCounter paints(window->PaintBox1);
    window->ShowImage(document, 0, 255, palette);
    EXPECT_GE(paints.count, 1) << "no paint event arrived inside ShowImage";
}

// The caption is the file's base name, a space and the observation text, with the space kept when
// that text is empty; a dot in a directory name does not cut the name.
TEST_F(ImageWindow, CaptionNamesTheBareFileAndTheObservationTime)
{
    struct {
        std::string fileName;
        std::string obsText;
        QString caption;
    } cases[] = {
            {"/data/deep sky/m31.fit", "2003-10-5 21:7", "m31.fit 2003-10-5 21:7"},
            {"/home/user/m31.fit", "", "m31.fit "},
            {"m31.fit", "1999-1-2 3:4", "m31.fit 1999-1-2 3:4"},
            {"/images.d/nebula", "", "nebula "},
    };
    auto* window = new Timgform1(&area, picture);
    for (const auto& c : cases) {
        image.FileName = c.fileName;
        image.ObsText = c.obsText;
        window->ShowImage(document, 0, 255, palette);
        EXPECT_EQ(window->windowTitle(), c.caption);
    }
}

TEST_F(ImageWindow, ClientAreaTakesTheBitmapSizeAndShowsItUnscaled)
{
    FillRamp(image, 200, 30);
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    ASSERT_EQ(window->PaintBox1->size(), QSize(200, 30));
    ASSERT_EQ(picture.PictureWidth(), 200);

    const QImage shot = Grab(*window->PaintBox1);
    // Each grab point follows the ramp: (24, 4) gives 240 + 200 = 440, which wraps to 184.
    for (QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(3, 2), QPoint(24, 4), QPoint(199, 29)})
        EXPECT_EQ(GreyAt(shot, p.x(), p.y()), (10 * p.x() + 50 * p.y()) % 256) << p.x() << "," << p.y();
}

TEST_F(ImageWindow, NarrowPictureSitsAtTheLeftOnTheBackground)
{
    FillRamp(image, 5, 4);  // stride 8: three padding columns of index 0
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    const QImage shot = Grab(*window->PaintBox1);
    ASSERT_GT(shot.width(), 8) << "the caption bar keeps the window wider than the picture";
    EXPECT_EQ(GreyAt(shot, 4, 3), 190);
    EXPECT_EQ(GreyAt(shot, 6, 1), 0) << "padding column";
    const QColor background = window->PaintBox1->palette().color(QPalette::Window);
    // Right of the picture's stride the widget shows its palette's window colour.
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, 1), background);
}

TEST_F(ImageWindow, RepaintDrawsTheSameBitmapWithoutRenderingAgain)
{
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    // Renderings counts colourings; if it is unchanged after a repaint and a minimise and restore,
    // the stored bitmap was drawn again as it was.
    const std::uint64_t shown = picture.Renderings();
    const QImage before = Grab(*window->PaintBox1);

    PaintCounter paints(window->PaintBox1);
    window->PaintBox1->repaint();
    window->showMinimized();
    window->showNormal();
    QTest::qWait(20);
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(picture.Renderings(), shown);
    EXPECT_EQ(Grab(*window->PaintBox1), before);
}

TEST_F(ImageWindow, ClosingMinimisesAndKeepsTheWindow)
{
    QPointer<Timgform1> window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    const QSize clientSize = window->PaintBox1->size();
    // close() reports that the window did not close; the QPointer would become null if the window
    // were deleted, so the next check shows it was kept.
    EXPECT_FALSE(window->close());
    QTest::qWait(20);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isMinimized());

    // Shown again while minimised: a new picture, the state kept; restoring shows it.
    window->ShowImage(document, 0, 0, palette);
    EXPECT_TRUE(window->isMinimized());
    window->showNormal();
    EXPECT_EQ(window->PaintBox1->size(), clientSize);
    // Pixel (3, 0) holds 30, which lies above both levels of 0.
    EXPECT_EQ(GreyAt(Grab(*window->PaintBox1), 3, 0), 255)
            << "equal levels make every value above them white";
}

TEST_F(ImageWindow, MaximisedPictureStaysAtTheTopLeft)
{
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    window->showMaximized();
    QTest::qWait(20);
    const QImage shot = Grab(*window->PaintBox1);
    ASSERT_GT(shot.width(), 100);
    // Pixel (11, 4) is the last of the 12 × 5 ramp, 310 % 256; (50, 50) lies past the picture and
    // shows the background.
    EXPECT_EQ(GreyAt(shot, 11, 4), (110 + 200) % 256);
    EXPECT_EQ(shot.pixelColor(50, 50), window->PaintBox1->palette().color(QPalette::Window));
}

TEST_F(ImageWindow, MouseButtonsOnThePictureChangeNothing)
{
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    const QRect geometry = window->geometry();
    const std::uint64_t shown = picture.Renderings();
    QTest::mousePress(window->PaintBox1, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(window->PaintBox1, QPoint(40, 40));
    QTest::mouseRelease(window->PaintBox1, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(window->geometry(), geometry);
    EXPECT_EQ(picture.Renderings(), shown);
    EXPECT_FALSE(window->isMinimized());
}

// Deleting the window leaves the tiles and their picture height of 5 rows in place, with nothing
// rendered again.
TEST_F(ImageWindow, ShownPictureOutlivesTheWindow)
{
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    const std::uint64_t shown = picture.Renderings();
    delete window;
    EXPECT_EQ(picture.Renderings(), shown);
    EXPECT_EQ(picture.PictureHeight(), 5);
}

// How many tiles meet the part of the window's picture that the window's frame shows in area.
int TilesShown(const Timgform1& window, const QMdiArea& area)
{
    const QWidget* box = window.PaintBox1;
    const QWidget* frame = Control<QScrollArea>(window, "PictureScroller")->viewport();
    // The visible part is where the area's viewport, the scroller's viewport and the box itself
    // overlap, all mapped into the box's coordinates.
    const QRect shown = QRect(box->mapFrom(area.viewport(), QPoint(0, 0)), area.viewport()->size())
            & QRect(box->mapFrom(frame, QPoint(0, 0)), frame->size()) & box->rect();
    const int tile = PictureTiles::kTileSize;
    // Counts the tile columns and rows touched: with tiles of 128, visible x from 0 to 300 spans 0
    // / 128 to 300 / 128, three columns.
    return (shown.right() / tile - shown.left() / tile + 1)
            * (shown.bottom() / tile - shown.top() / tile + 1);
}

TEST_F(ImageWindow, RendersOnlyThePartTheAreaShows)
{
    FillRamp(image, 3000, 2000);
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    const int shown = TilesShown(*window, area);
    // 3000 × 2000 / (128 × 128) / 4 is 91 in integer arithmetic, so fewer than 91 tiles may be
    // visible.
    ASSERT_LT(shown, 3000 * 2000 / (128 * 128) / 4) << "a small part of the picture is shown";
    EXPECT_EQ(picture.Renderings(), shown);

    window->ShowLevels(10, 200, palette);  // a contrast step colours the same part anew
    EXPECT_EQ(picture.Renderings(), 2 * shown);
    const QImage corner = window->PaintBox1->grab(QRect(0, 0, 16, 4)).toImage();  // a part kept
    // Pixel (3, 0) holds 30; with levels 10 and 200 it becomes (30 − 10) × 255 / 190 ≈ 26.8,
    // rounded to 27.
    EXPECT_EQ(GreyAt(corner, 3, 0), std::lround((30 - 10) * float(255.0L / 190)));

    // A repaint draws the kept tiles without colouring any of them again.
    window->PaintBox1->repaint();
    EXPECT_EQ(picture.Renderings(), 2 * shown);
}

TEST_F(ImageWindow, ZoomWhileMinimisedOrMaximisedSizesTheRestoredWindow)
{
    auto* window = new Timgform1(&area, picture);
    window->ShowImage(document, 0, 255, palette);
    for (const bool minimised : {true, false}) {
        // Each pass starts at zoom 1, changes to 4 while minimised or maximised, and expects the
        // restored box to be 5 × 4 = 20 rows high and at least 12 × 4 = 48 wide.
        window->ZoomAtViewCentre(1);
        if (minimised)
            window->showMinimized();
        else
            window->showMaximized();
        window->ZoomAtViewCentre(4);
        window->showNormal();
        QTest::qWait(20);
        EXPECT_EQ(window->PaintBox1->height(), 20) << (minimised ? "minimised" : "maximised");
        EXPECT_GE(window->PaintBox1->width(), 48);
    }
}
}  // namespace
