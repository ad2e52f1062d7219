// Seeing a large picture whole through the main window's real widgets: the client area's
// scroll bars and wheel, the "Ansicht" menu and its keys, "Ganzes Bild", Ctrl+wheel, and
// the zoom kept from picture to picture.
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/zoom.h"
#include "tests/ui/mainform_fixture.h"

namespace {

// 8-bit pixels (column + 2 × row) % 200 (file row and column from 0), the last pixel of
// the last file row 255: the one white pixel marks the picture's bottom-right corner.
FitsImage Pattern(int width, int height)
{
    FitsImage image {8, width, height, {}, {}, std::nullopt};
    // Pixels are appended row after row, so file row r, column c sits at index r × width + c:
    // column 5 of row 0 is 5, column 2398 of row 2999 is (2398 + 5998) % 200 = 196. The % 200
    // keeps every other pixel below 255, so the corner is the only white one.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.pixels.push_back(row == height - 1 && column == width - 1 ? 255 : (column + 2 * row) % 200);
    return image;
}

// Adds helpers over MainFormTest that load a pattern, read the zoom, reach the image window's
// paint box and its frame's scroll bars, scroll with the wheel and step the zoom through the menu
// commands.
class Navigation : public MainFormTest {
protected:
    void LoadPicture(const FitsImage& image, const std::string& name = "picture.fit")
    {
        Load(WriteFits(name, image));
        // The streamed text is built only when the assertion fails, so front() is read only when a
        // message exists; a fatal assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        ASSERT_NE(form->ImageWindow(), nullptr);
        QApplication::processEvents();  // the area shows or hides its scroll bars
    }

    double Zoom() const { return form->Picture().Zoom(); }
    Timgform1& Window() const { return *form->ImageWindow(); }
    TPaintBox& Box() const { return *form->ImageWindow()->PaintBox1; }
    // A picture larger than the client area scrolls inside the image window's frame.
    QWidget* Viewport() const { return PictureFrame()->viewport(); }
    // Across is the horizontal bar and Down the vertical one, both belonging to the frame inside
    // the image window, not to the client area.
    QScrollBar* Across() const { return PictureFrame()->horizontalScrollBar(); }
    QScrollBar* Down() const { return PictureFrame()->verticalScrollBar(); }
    // The image window lies wholly in the client area, which shows no scroll bars.
    void ExpectWindowInTheArea(const std::string& when) const
    {
        // The window's geometry must fit a rectangle at (0, 0) with the size of the client area's
        // viewport, so a window pushed left or up, or grown past the area, fails.
        EXPECT_TRUE(QRect(QPoint(0, 0), ClientArea()->viewport()->size()).contains(Window().geometry()))
                << when;
        EXPECT_FALSE(ClientArea()->horizontalScrollBar()->isVisible()) << when;
        EXPECT_FALSE(ClientArea()->verticalScrollBar()->isVisible()) << when;
    }
    // The picture's top-left corner in the viewport.
    QPoint PictureOrigin() const { return Box().mapTo(Viewport(), QPoint(0, 0)); }

    // What the client area shows, as the screen has it.
    QImage Shown() const
    {
        // The short wait lets pending paints run, so the grab shows the current scroll and zoom
        // rather than the last frame drawn.
        QTest::qWait(10);
        return Grab(*Viewport());
    }

    void Wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers)
    {
        WheelOver(*Viewport(), at, angle, modifiers);
    }

    // The zoom step by step from 1 to zoom through the "Ansicht" commands.
    void StepTo(double zoom)
    {
        // Starting from 1:1, each command doubles or halves the zoom, so only powers of two
        // between the limits are reached; for any other value a loop overshoots and the final
        // assertion fails.
        Command("Originalgroesse1")->trigger();
        while (Zoom() < zoom)
            Command("Vergroessern1")->trigger();
        while (Zoom() > zoom)
            Command("Verkleinern1")->trigger();
        ASSERT_EQ(Zoom(), zoom);
    }
};

// A 60 × 40 picture fits without bars, while a 2400 × 3000 one needs both; scrolling both bars to
// their maximum must bring the white corner pixel into the viewport at 1:1.
TEST_F(Navigation, ScrollBarsAppearForALargePictureAndReachItsBottomRightPixel)
{
    LoadPicture(Pattern(60, 40));
    EXPECT_FALSE(Across()->isVisible());
    EXPECT_FALSE(Down()->isVisible());

    LoadPicture(Pattern(2400, 3000), "large.fit");
    ASSERT_TRUE(Across()->isVisible());
    ASSERT_TRUE(Down()->isVisible());
    EXPECT_EQ(Window().pos(), QPoint(0, 0)) << "the window starts at the area's top-left";
    const QImage start = Shown();
    // Pixel 5 of the first file row is (5 + 0) % 200 = 5; were the last row on top it would read
    // (5 + 5998) % 200 = 3, so this checks both the row order and the scale.
    EXPECT_EQ(GreyAt(start, PictureOrigin().x() + 5, PictureOrigin().y()), 5)
            << "the first file row on top, 1:1";

    Across()->setValue(Across()->maximum());
    Down()->setValue(Down()->maximum());
    // At 1:1 the picture's last pixel lies 2399 to the right of its origin and 2999 below it.
    const QPoint corner = PictureOrigin() + QPoint(2399, 2999);
    ASSERT_TRUE(Viewport()->rect().contains(corner)) << corner.x() << "," << corner.y();
    const QImage end = Shown();
    EXPECT_EQ(GreyAt(end, corner.x(), corner.y()), 255);
    // The left neighbour (2398 + 5998) % 200 = 196 and the upper neighbour (2399 + 5996) % 200 =
    // 195 differ, so a mirrored or shifted view would not pass.
    EXPECT_EQ(GreyAt(end, corner.x() - 1, corner.y()), (2398 + 2 * 2999) % 200);
    EXPECT_EQ(GreyAt(end, corner.x(), corner.y() - 1), (2399 + 2 * 2998) % 200);
}

// The caption bar and its buttons stay in view however large the picture, however zoomed
// and scrolled; a smaller picture gives the window its own size again.
TEST_F(Navigation, CaptionAndCloseButtonStayInViewOfALargePicture)
{
    LoadPicture(Pattern(2400, 3000), "large.fit");
    ExpectWindowInTheArea("loaded");
    EXPECT_EQ(Window().pos(), QPoint(0, 0));
    Across()->setValue(Across()->maximum());
    Down()->setValue(Down()->maximum());
    ExpectWindowInTheArea("scrolled to the bottom-right");
    // Zooming and the wheel each resize or scroll the picture; after each, the window must stay
    // put inside the area.
    Command("Vergroessern1")->trigger();
    ExpectWindowInTheArea("zoomed in");
    Wheel(Viewport()->rect().center(), -120, Qt::NoModifier);
    ExpectWindowInTheArea("wheel");
    EXPECT_EQ(Window().pos(), QPoint(0, 0));

    LoadPicture(Pattern(60, 40), "small.fit");
    // Originalgroesse1 undoes the doubling kept from the large picture, so the box height equals
    // the 40 file rows.
    Command("Originalgroesse1")->trigger();
    EXPECT_EQ(Box().height(), 40) << "the window takes the picture's size";
    EXPECT_FALSE(Across()->isVisible());
    EXPECT_FALSE(Down()->isVisible());
}

TEST_F(Navigation, WheelScrollsDownAndShiftWheelAcross)
{
    LoadPicture(Pattern(2400, 3000));
    // The centre lies over the picture, since at 1:1 the 2400 × 3000 picture is larger than the
    // viewport.
    const QPoint middle = Viewport()->rect().center();  // over the picture
    const QPoint origin = PictureOrigin();
    // A negative angle moves the picture up: the origin's y shrinks and its x stays.
    Wheel(middle, -120, Qt::NoModifier);
    EXPECT_EQ(PictureOrigin().x(), origin.x());
    EXPECT_LT(PictureOrigin().y(), origin.y()) << "the picture moves up";
    const int down = PictureOrigin().y();

    // With Shift the same turn scrolls across instead and leaves the vertical position reached
    // above.
    Wheel(middle, -120, Qt::ShiftModifier);
    EXPECT_LT(PictureOrigin().x(), origin.x());
    EXPECT_EQ(PictureOrigin().y(), down);

    // One notch back up undoes the first notch exactly and returns the vertical bar to its
    // minimum, where it began.
    Wheel(middle, 120, Qt::NoModifier);
    EXPECT_EQ(PictureOrigin().y(), origin.y());
    EXPECT_EQ(Down()->value(), Down()->minimum());
}

TEST_F(Navigation, AScrollStepRendersOnlyWhatComesIntoView)
{
    LoadPicture(Pattern(2400, 3000));
    const std::uint64_t before = form->Picture().Renderings();
    // A row of tiles across the viewport covers at most the viewport width over the tile size,
    // rounded down, plus one partly shown tile at each side.
    const int across = Viewport()->width() / PictureTiles::kTileSize + 2;
    Wheel(Viewport()->rect().center(), -120, Qt::NoModifier);
    // The origin lying above the viewport's top shows that the step did scroll, so the count below
    // is not trivially zero.
    ASSERT_LT(PictureOrigin().y(), 0);
    EXPECT_LE(form->Picture().Renderings() - before, std::uint64_t(across)) << "one row of tiles at most";
    const QImage shown = Shown();
    const QPoint bottom(PictureOrigin().x() + 10, Viewport()->height() - 1);
    // The viewport's bottom line shows picture row bottom.y − origin.y; its pixel in column 10
    // must be (10 + 2 × row) % 200, which checks that the strip newly shown holds the right
    // content.
    const int row = bottom.y() - PictureOrigin().y();
    EXPECT_EQ(GreyAt(shown, bottom.x(), bottom.y()), (10 + 2 * row) % 200);
}

TEST_F(Navigation, AnsichtFollowsDateiWithTheZoomCommandsAndTheirKeys)
{
    // There are three menus, Datei first and Ansicht second, and Ansicht's QMenu is the object
    // named View1.
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);  // "Bild" follows
    EXPECT_EQ(menus[0]->text(), "Datei");
    EXPECT_EQ(menus[1]->text(), "Ansicht");
    EXPECT_EQ(menus[1]->menu(), Control<QMenu>(*form, "View1"));

    // Each zoom entry gives the action name, its shown German text and its shortcuts; Ctrl+= is a
    // second key for zooming in, next to Ctrl++.
    struct {
        const char* name;
        QString text;
        QList<QKeySequence> keys;
    } entries[] = {
            {"Vergroessern1", "Vergrößern", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}},
            {"Verkleinern1", "Verkleinern", {QKeySequence("Ctrl+-")}},
            {"Originalgroesse1", "Originalgröße", {QKeySequence("Ctrl+0")}},
            {"GanzesBild1", "Ganzes Bild", {QKeySequence("F")}},
    };
    const QList<QAction*> items = Control<QMenu>(*form, "View1")->actions();
    // The zoom entries come first; the contrast entries follow after a separator.
    ASSERT_GT(items.size(), int(std::size(entries)));
    // The entry right after the four zoom entries must be a separator, so no other item sits among
    // them.
    EXPECT_TRUE(items[int(std::size(entries))]->isSeparator());
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        EXPECT_EQ(items[int(k)], Command(entries[k].name));
        EXPECT_EQ(items[int(k)]->text(), entries[k].text);
        EXPECT_EQ(items[int(k)]->shortcuts(), entries[k].keys) << entries[k].name;
        // An application-wide shortcut context is what lets these keys act from the info window
        // too, as ZoomKeysWorkInEveryWindowOfTheProgram checks.
        EXPECT_EQ(items[int(k)]->shortcutContext(), Qt::ApplicationShortcut) << entries[k].name;
    }
}

TEST_F(Navigation, ZoomCommandsStepByTwoBetweenOneSixtyFourthAndThirtyTwo)
{
    // The width of 64 is a multiple of four, so the shown width is exactly 64 × zoom: 16 at 0.25
    // and 256 at 4.
    LoadPicture(Pattern(64, 48));
    const QString caption = Caption();
    struct {
        const char* command;
        double zoom;
        QSize client;
    } steps[] = {
            {"Vergroessern1", 2, {128, 96}},   {"Vergroessern1", 4, {256, 192}},
            {"Originalgroesse1", 1, {64, 48}}, {"Verkleinern1", 0.5, {32, 24}},
            {"Verkleinern1", 0.25, {16, 12}},  {"Vergroessern1", 0.5, {32, 24}},
            {"Originalgroesse1", 1, {64, 48}},
    };
    for (const auto& step : steps) {
        Command(step.command)->trigger();
        EXPECT_EQ(Zoom(), step.zoom) << step.command;
        EXPECT_EQ(Box().height(), step.client.height()) << step.command;
        EXPECT_GE(Box().width(), step.client.width()) << step.command;  // the caption bar may widen it
        EXPECT_EQ(form->Picture().PictureWidth(), step.client.width()) << step.command;
    }
    // Zooming leaves the caption as it was after the load.
    EXPECT_EQ(Caption(), caption);

    // Twelve presses from 1:1 run past the largest zoom, which shows that the command stops there;
    // at that zoom 48 rows give 48 × 32 = 1536.
    for (int k = 0; k < 12; ++k)
        Command("Vergroessern1")->trigger();
    EXPECT_EQ(Zoom(), kLargestZoom);
    EXPECT_EQ(Box().height(), 48 * 32);
    // Sixteen presses down run past the smallest step, and the box then keeps at least one pixel
    // of height.
    for (int k = 0; k < 16; ++k)
        Command("Verkleinern1")->trigger();
    EXPECT_EQ(Zoom(), kSmallestZoomStep);
    EXPECT_EQ(Box().height(), 1);
}

TEST_F(Navigation, ZoomKeysWorkInEveryWindowOfTheProgram)
{
    LoadPicture(Pattern(64, 48));
    struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    } presses[] = {
            {Qt::Key_Plus, Qt::ControlModifier, 2},  {Qt::Key_Equal, Qt::ControlModifier, 4},
            {Qt::Key_Minus, Qt::ControlModifier, 2}, {Qt::Key_0, Qt::ControlModifier, 1},
            {Qt::Key_F, Qt::NoModifier, -1},         {Qt::Key_0, Qt::ControlModifier, 1},
    };
    // The same presses go first to the main form, then to the info form; the last Ctrl+0 returns
    // to 1:1, so the second window begins where the first did.
    for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(infoform.get())}) {
        window->show();
        window->activateWindow();
        // Shortcuts are handled for the active window, so the test waits until this one is active
        // before pressing keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        for (const auto& press : presses) {
            QTest::keyClick(window, Qt::Key(press.key), press.modifiers);
            // A zoom of −1 marks the F key, whose zoom depends on the area's size; a 64 × 48
            // picture must be blown up past 4.
            if (press.zoom > 0)
                EXPECT_EQ(Zoom(), press.zoom) << window->objectName().toStdString() << " key " << press.key;
            else
                EXPECT_GT(Zoom(), 4) << "the small picture fits the area many times over";
        }
    }
}

TEST_F(Navigation, WholePictureFitsTheAreaAtTheLargestZoom)
{
    // The four shapes are one limited by height, one limited by width, one larger both ways and
    // one smaller than the area that must be enlarged.
    struct {
        const char* what;
        int width;
        int height;
    } pictures[] = {
            {"tall", 300, 5000},
            {"wide", 6000, 200},
            {"large", 5000, 4000},
            {"small", 40, 30},
    };
    for (const auto& picture : pictures) {
        LoadPicture(Pattern(picture.width, picture.height), std::string(picture.what) + ".fit");
        Down()->setValue(Down()->maximum());  // a scrolled area goes back to the top-left
        Command("GanzesBild1")->trigger();
        QApplication::processEvents();
        // The room for the picture is the client area's viewport without scroll bars, less the
        // image window's frame margins.
        const QSize available = ClientArea()->maximumViewportSize().shrunkBy(Window().contentsMargins());
        const QSize shown(int(form->Picture().PictureWidth()), int(form->Picture().PictureHeight()));
        EXPECT_TRUE(QRect(QPoint(0, 0), available).contains(QRect(QPoint(0, 0), shown))) << picture.what;
        // One side must fill its room exactly, so the zoom is the largest that fits rather than a
        // rounded step.
        EXPECT_TRUE(shown.width() == available.width() || shown.height() == available.height())
                << picture.what;
        EXPECT_EQ(Window().pos(), QPoint(0, 0)) << picture.what;
        EXPECT_FALSE(Across()->isVisible()) << picture.what;
        EXPECT_FALSE(Down()->isVisible()) << picture.what;
        // The largest such zoom: one more device pixel across or down would not fit.
        const double across = double(available.width()) / std::ceil(picture.width / 4.0) / 4.0;
        const double down = double(available.height()) / picture.height;
        EXPECT_DOUBLE_EQ(Zoom(), std::min(across, down)) << picture.what;
    }
}

// The largest zoom keeps the single pixel from filling the area; it is drawn 32 device pixels
// square.
TEST_F(Navigation, TinyPictureFitsAtThirtyTwo)
{
    LoadPicture(Pattern(1, 1));
    Command("GanzesBild1")->trigger();
    EXPECT_EQ(Zoom(), kLargestZoom);
    EXPECT_EQ(Box().height(), 32);
    EXPECT_EQ(form->Picture().PictureWidth(), 4 * 32) << "with its three padding columns";
    const QImage shot = Grab(Box());
    // The only pixel is the last pixel, so it is white up to (31, 31), and column 32 begins the
    // black padding.
    EXPECT_EQ(GreyAt(shot, 31, 31), 255);
    EXPECT_EQ(GreyAt(shot, 32, 0), 0) << "padding";
}

TEST_F(Navigation, ZoomIsKeptAcrossLoadsFlipsAndLevels)
{
    LoadPicture(Pattern(64, 48));
    // Zoom 4 is reached by two doublings, and the next load must keep it rather than reset to 1:1.
    StepTo(4);
    LoadPicture(Pattern(30, 20), "second.fit");
    EXPECT_EQ(Zoom(), 4);
    // 20 rows × 4 = 80; the 30 columns are padded to 32, so the width is 32 × 4 = 128.
    EXPECT_EQ(Box().height(), 80);
    EXPECT_EQ(form->Picture().PictureWidth(), 32 * 4);

    Flip()->click();
    // Moving the upper level must re-render at the kept zoom without changing it.
    Bar("Upperscrollbar")->setValue(70);
    EXPECT_EQ(Zoom(), 4);
    EXPECT_EQ(Box().height(), 80);
    // The first file row (0, 2, 4 ...) at the bottom now, each pixel 4 × 4.
    const QImage shot = Grab(Box());
    // The upper level is read back rather than taken to be 70.
    const int upper = form->Getlevels().upper;
    for (int x : {0, 3, 4, 7, 8})
        EXPECT_EQ(GreyAt(shot, x, 79), std::min(255, int(std::nearbyint((x / 4) * 255.0 / upper)))) << x;
}

TEST_F(Navigation, CtrlWheelZoomsAboutThePixelUnderTheMouse)
{
    // Large enough that the window outgrows the area at every zoom turned to below.
    LoadPicture(Pattern(4400, 2800));
    // Scrolling to the middle leaves room on every side, so zooming about an anchor need not be
    // held at an edge.
    Across()->setValue(Across()->maximum() / 2);
    Down()->setValue(Down()->maximum() / 2);
    const QPoint anchors[] = {{300, 200}, {517, 333}, {123, 456}};
    struct {
        int angle;
        double zoom;
    } turns[] = {{120, 2}, {120, 4}, {-120, 2}, {-120, 1}, {-120, 0.5}, {120, 1}};
    for (const QPoint anchor : anchors) {
        for (const auto& turn : turns) {
            // PixelAt takes paint-box coordinates and is empty off the picture; asserting that it
            // holds keeps the anchor over the picture.
            const std::optional<QPoint> before = form->Picture().PixelAt(Box().mapFrom(Viewport(), anchor));
            ASSERT_TRUE(before) << anchor.x() << "," << anchor.y();
            Wheel(anchor, turn.angle, Qt::ControlModifier);
            ASSERT_EQ(Zoom(), turn.zoom);
            const std::optional<QPoint> after = form->Picture().PixelAt(Box().mapFrom(Viewport(), anchor));
            ASSERT_TRUE(after);
            // Zoomed out, not every pixel is shown: one within the pixels a screen pixel
            // stands for is.
            const int slack = turn.zoom >= 1 ? 0 : int(std::lround(1 / turn.zoom));
            EXPECT_LE(std::abs(after->x() - before->x()), slack) << anchor.x() << " at " << turn.zoom;
            EXPECT_LE(std::abs(after->y() - before->y()), slack) << anchor.y() << " at " << turn.zoom;
        }
    }
}

TEST_F(Navigation, CtrlWheelOutsideThePictureLeavesZoomAndScrollAlone)
{
    LoadPicture(Pattern(64, 48));
    // At 1:1, (600, 400) lies beyond the 64 × 48 picture, so neither the zoom nor the window
    // position may change.
    Wheel(QPoint(600, 400), 120, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 1);
    EXPECT_EQ(Window().pos(), QPoint(0, 0));
}

TEST_F(Navigation, OnePixelAndEmptyPicturesAtEveryZoom)
{
    std::vector<double> zooms;
    // Doubling from the smallest step lists every power-of-two zoom that StepTo can reach.
    for (double zoom = kSmallestZoomStep; zoom <= kLargestZoom; zoom *= 2)
        zooms.push_back(zoom);
    LoadPicture(Pattern(1, 1), "one.fit");
    for (const double zoom : zooms) {
        StepTo(zoom);
        // When zoomed out, the one pixel keeps at least one device pixel of height.
        EXPECT_EQ(Box().height(), zoom >= 1 ? int(zoom) : 1) << zoom;
        // The row is padded to four columns and is 4 × zoom wide, so 2 at 0.5 and 1 at 0.25;
        // further out it stays one pixel wide.
        EXPECT_EQ(form->Picture().PictureWidth(), zoom >= 0.25 ? int(4 * zoom) : 1) << zoom;
        const QImage shot = Grab(Box());
        // Zoomed out, the first screen pixel's middle lies in a padding column.
        EXPECT_EQ(GreyAt(shot, 0, 0), zoom >= 1 ? 255 : 0) << zoom;
        if (zoom >= 1) {
            // At zoom z the picture pixel fills z × z device pixels, so (z − 1, z − 1) is still
            // white and (z, 0) is the first padding column.
            EXPECT_EQ(GreyAt(shot, int(zoom) - 1, int(zoom) - 1), 255) << zoom;
            EXPECT_EQ(GreyAt(shot, int(zoom), 0), 0) << zoom;
        }
    }
    Command("GanzesBild1")->trigger();
    // Ganzes Bild enlarges the single pixel, so the top-left device pixel is white again.
    EXPECT_EQ(GreyAt(Grab(Box()), 0, 0), 255);

    // With no columns, five rows and no pixels, the box and the rendered width must be 0 at every
    // zoom, and neither the load nor the fit may raise a message or an error.
    FitsImage empty {8, 0, 5, {}, {}, std::nullopt};
    LoadPicture(empty, "empty.fit");
    for (const double zoom : zooms) {
        StepTo(zoom);
        EXPECT_EQ(Box().height(), 0) << zoom;
        EXPECT_EQ(form->Picture().PictureWidth(), 0) << zoom;
    }
    Command("GanzesBild1")->trigger();
    EXPECT_EQ(Box().height(), 0);
    EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
}

}  // namespace
