// The readout panel of the status line: the FITS position and value of the pixel under the
// mouse (and its sky position with a celestial WCS), at every zoom and scroll position,
// with the rows flipped or not; empty off the picture.
#include <QJsonArray>
#include <QJsonObject>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <string>

#include "tests/common/readoutfixtures.h"
#include "tests/ui/mainform_fixture.h"

namespace {

// How the rows come to be in the buffer: loaded with "Flip" checked or not, or loaded
// checked and flipped by a click on it afterwards.
enum class Rows { FlipChecked, FlipUnchecked, FlippedAfterLoad };

const char* Name(Rows rows)
{
    switch (rows) {
        case Rows::FlipChecked:
            return "Flip checked";
        case Rows::FlipUnchecked:
            return "Flip unchecked";
        case Rows::FlippedAfterLoad:
            return "flipped after the load";
    }
    return "";
}

// 16-bit pixels whose value tells their FITS position: 100 × y + x (both from 1), 61
// wide (three padding columns) and 40 high.
constexpr int kWidth = 61;
constexpr int kHeight = 40;
FitsImage Positions()
{
    FitsImage image {16, kWidth, kHeight, {}, {}, std::nullopt};
    for (int y = 1; y <= kHeight; ++y)
        for (int x = 1; x <= kWidth; ++x)
            image.pixels.push_back(100 * y + x);
    return image;
}

std::string Expected(int x, int y)
{
    return "x " + std::to_string(x) + "  y " + std::to_string(y) + "  Wert " + std::to_string(100 * y + x);
}

class ReadoutPanel : public MainFormTest {
protected:
    QString Panel() const { return Control<QLabel>(*form, "ReadoutPanel")->text(); }

    void LoadWith(Rows rows, const std::string& file)
    {
        if (rows == Rows::FlipUnchecked)
            Flip()->click();
        Load(file);
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        if (rows == Rows::FlippedAfterLoad)
            Flip()->click();
        QApplication::processEvents();
    }

    void ZoomTo(double zoom)
    {
        Command("Originalgroesse1")->trigger();
        while (form->Picture().Zoom() < zoom)
            Command("Vergroessern1")->trigger();
        while (form->Picture().Zoom() > zoom)
            Command("Verkleinern1")->trigger();
        ASSERT_EQ(form->Picture().Zoom(), zoom);
    }

    // The mouse onto the screen pixel at position of the picture.
    void MouseAt(QPoint position) { MouseOver(*form->ImageWindow()->PaintBox1, position); }

    // The buffer row (from 0) that holds FITS row y, the rows being as rows makes them:
    // file order with "Flip" checked at the load, else the last file row first.
    static int BufferRow(Rows rows, int y, int height)
    {
        return rows == Rows::FlipChecked ? y - 1 : height - y;
    }
};

TEST_F(ReadoutPanel, SitsRightOfTheStatusPanelEmptyUntilTheMouseIsOverAPicture)
{
    const QLabel* status = Control<QLabel>(*form, "StatusPanel");
    const QLabel* readout = Control<QLabel>(*form, "ReadoutPanel");
    EXPECT_TRUE(Control<QStatusBar>(*form, "StatusBar1")->isAncestorOf(readout));
    EXPECT_GT(readout->x(), status->x());
    EXPECT_EQ(Panel(), "");

    Load(WriteFits("positions.fit", Positions()));
    EXPECT_EQ(Panel(), "") << "the mouse has not been over the picture";
    MouseAt(QPoint(3, 2));
    EXPECT_EQ(Panel().toStdString(), Expected(4, 3));
    EXPECT_EQ(status->text(), "Status") << "nothing changes the status panel";
}

TEST_F(ReadoutPanel, TellsSkyPositionsOfTheFixtureAtEveryZoomAndRowOrder)
{
    const QJsonObject fixture = ReadoutFixtures().value("tan.fits").toObject();
    ASSERT_FALSE(fixture.isEmpty());
    const int height = fixture.value("height").toInt();
    for (const Rows rows : {Rows::FlipChecked, Rows::FlipUnchecked, Rows::FlippedAfterLoad}) {
        CreateForm();
        LoadWith(rows, ReadoutFixturePath("tan.fits"));
        for (const int zoom : {1, 4}) {
            ZoomTo(zoom);
            for (const QJsonValue point : fixture.value("values").toArray()) {
                const QJsonObject p = point.toObject();
                const int column = p.value("x").toInt() - 1;
                const int row = BufferRow(rows, p.value("y").toInt(), height);
                MouseAt(QPoint(column * zoom + zoom / 2, row * zoom + zoom / 2));
                EXPECT_EQ(Panel(), p.value("status").toString()) << Name(rows) << ", zoom " << zoom;
            }
        }
    }
}

TEST_F(ReadoutPanel, ZoomedOutTellsThePixelEachScreenPixelShows)
{
    // At 1/4 screen pixel s shows image pixel 4s + 2.
    struct {
        double zoom;
        QPoint screen;
        int column;  // from 0
        int row;     // buffer row, from 0
    } cases[] = {
            {0.25, {0, 0}, 2, 2},  {0.25, {3, 5}, 14, 22}, {0.25, {14, 9}, 58, 38},
            {1, {60, 39}, 60, 39}, {4, {7, 8}, 1, 2},      {4, {243, 159}, 60, 39},
    };
    for (const Rows rows : {Rows::FlipChecked, Rows::FlipUnchecked}) {
        CreateForm();
        LoadWith(rows, WriteFits("positions.fit", Positions()));
        for (const auto& c : cases) {
            ZoomTo(c.zoom);
            MouseAt(c.screen);
            const int y = rows == Rows::FlipChecked ? c.row + 1 : kHeight - c.row;  // FITS y
            EXPECT_EQ(Panel().toStdString(), Expected(c.column + 1, y))
                    << Name(rows) << ", zoom " << c.zoom << " at " << c.screen.x() << "," << c.screen.y();
        }
    }
}

TEST_F(ReadoutPanel, EmptyOverPaddingOffThePictureAndAfterAFailedLoad)
{
    Load(WriteFits("positions.fit", Positions()));
    MouseAt(QPoint(60, 0));
    EXPECT_EQ(Panel().toStdString(), Expected(61, 1));
    MouseAt(QPoint(61, 0));
    EXPECT_EQ(Panel(), "") << "padding column";
    MouseAt(QPoint(5, 5));
    ASSERT_NE(Panel(), "");
    MouseOver(*Control<QStatusBar>(*form, "StatusBar1"), QPoint(5, 5));
    EXPECT_EQ(Panel(), "") << "the mouse left the picture";

    MouseAt(QPoint(5, 5));
    ASSERT_NE(Panel(), "");
    Load(Path("missing.fit"));
    EXPECT_EQ(Panel(), "");
    MouseAt(QPoint(6, 5));
    EXPECT_EQ(Panel(), "") << "the buffer no longer holds the image loaded";
}

TEST_F(ReadoutPanel, FollowsThePictureUnderARestingMouse)
{
    FitsImage tall = Positions();
    tall.height = 320;  // taller than the area at zoom 4
    tall.pixels.clear();
    for (int y = 1; y <= tall.height; ++y)
        for (int x = 1; x <= kWidth; ++x)
            tall.pixels.push_back(100 * (y % 300) + x);
    Load(WriteFits("tall.fit", tall));
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    ZoomTo(4);  // about the middle of the view
    QScrollBar* down = PictureFrame()->verticalScrollBar();
    down->setValue(down->minimum());
    MouseAt(QPoint(9, 9));  // column 2, buffer row 2
    EXPECT_EQ(Panel().toStdString(), Expected(3, 3));

    down->setValue(down->value() + 40);
    QApplication::processEvents();
    EXPECT_EQ(Panel().toStdString(), Expected(3, 13)) << "40 screen pixels further down: 10 rows";

    Flip()->click();  // the last file row on top now
    EXPECT_EQ(Panel().toStdString(), "x 3  y 308  Wert " + std::to_string(100 * 8 + 3));
}

}  // namespace
