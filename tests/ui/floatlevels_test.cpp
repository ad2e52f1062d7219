// A float image's automatic levels and histogram in the viewer: the levels are set in
// physical units (the labels show astropy's and numpy's values), the histogram window
// counts the physical values and its drag sets physical levels.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "display/levels.h"
#include "tests/ui/mainform_fixture.h"
#include "ui/histogramwindow.h"
#include "tests/common/undefined_levels.h"

namespace {
const std::string& kLevels = kLevelFixtures;
const std::string kSky = kLevels + "sky_float32_nan.fits";
const std::string kSmall = std::string(VELMORA_TEST_DATA_DIR) + "/otherimages/float32_nan.fits";

PhysicalLevels Pair(const QJsonValue& value)
{
    return {value.toArray()[0].toDouble(std::nan("")), value.toArray()[1].toDouble(std::nan(""))};
}

double Number(const QString& text)
{
    const std::string bytes = text.toStdString();
    double value = std::nan("");
    std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    return value;
}

class FloatLevels : public MainFormTest {
protected:
    PhysicalLevels Labels() const { return {Number(LabelText("LblLower")), Number(LabelText("LblUpper"))}; }
    THistogramWindow& Histogram() const { return form->HistogramWindow(); }
};

// Each choice gives numpy's percentiles and Min/Max exactly and astropy's zscale to a part
// in 10^12; the bars go near them without taking over, until one is moved.
TEST_F(FloatLevels, AutomaticChoicesSetAstropysLevels)
{
    const QJsonObject expected = ExpectedFloatReadings("sky_float32_nan.fits");
    ASSERT_FALSE(expected.isEmpty());
    const struct {
        const char* command;
        PhysicalLevels levels;
        double tolerance;  // relative
    } cases[] = {
            {"Auto_zscale", Pair(expected["zscale"]), 1e-12},
            {"Auto_minmax", Pair(expected["levels"]["minmax"]), 0},
            {"Auto_p99.9", Pair(expected["levels"]["99.9"]), 0},
            {"Auto_p99.5", Pair(expected["levels"]["99.5"]), 0},
            {"Auto_p99", Pair(expected["levels"]["99"]), 0},
            {"Auto_p98", Pair(expected["levels"]["98"]), 0},
    };
    Load(kSky);
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    const QImage before = Grab(*form->ImageWindow()->PaintBox1);
    for (const auto& c : cases) {
        Command(c.command)->trigger();
        const PhysicalLevels shown = Labels();
        EXPECT_NEAR(shown.lower, c.levels.lower, std::abs(c.levels.lower) * c.tolerance) << c.command;
        EXPECT_NEAR(shown.upper, c.levels.upper, std::abs(c.levels.upper) * c.tolerance) << c.command;
        const Timgbuffer& image = form->ImageBuffer();
        const LevelPositions nearest
                = NearestPhysicalPositions(image.FloatMinValue, image.FloatMaxValue, shown);
        EXPECT_EQ(Bar("LowerScrollBar")->value(), nearest.lower) << c.command;
        EXPECT_EQ(Bar("Upperscrollbar")->value(), nearest.upper) << c.command;
    }
    EXPECT_NE(Grab(*form->ImageWindow()->PaintBox1), before) << "the picture follows the levels";

    Bar("Upperscrollbar")->setValue(100);
    Bar("LowerScrollBar")->setValue(0);
    EXPECT_EQ(Labels().lower, Pair(expected["levels"]["minmax"]).lower) << "the bars rule again";
    EXPECT_EQ(Labels().upper, Pair(expected["levels"]["minmax"]).upper);
}

// "Bei jedem Laden anwenden" repeats the choice on the next float image with its levels.
TEST_F(FloatLevels, ChoiceAppliedOnLoadUsesThatImagesLevels)
{
    Load(kSky);
    Command("Auto_p99.5")->trigger();
    Command("BeiJedemLaden1")->trigger();
    Load(kSmall);
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    const QJsonObject small = ExpectedFloatReadings("../otherimages/float32_nan.fits");
    const PhysicalLevels expected = Pair(small["levels"]["99.5"]);
    EXPECT_EQ(Labels().lower, expected.lower);
    EXPECT_EQ(Labels().upper, expected.upper);
}

// The histogram of a float image spans numpy's range in physical units with the lines at
// the levels; dragging a line sets that level to the value under the mouse.
TEST_F(FloatLevels, HistogramShowsPhysicalValuesAndItsDragSetsLevels)
{
    Command("Histogramm1")->trigger();
    Load(kSky);
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    const QJsonObject histogram = ExpectedFloatReadings("sky_float32_nan.fits")["histogram"].toObject();
    ASSERT_TRUE(Histogram().HasHistogram());
    ASSERT_TRUE(Histogram().ShowsPhysicalValues());
    const PhysicalHistogramAxis axis = Histogram().PhysicalAxis();
    EXPECT_EQ(axis.first, histogram["first"].toDouble());
    EXPECT_EQ(axis.last, histogram["last"].toDouble());

    Command("Auto_p99")->trigger();
    const PhysicalLevels levels = Labels();
    const int y = Histogram().PlotArea().center().y();
    const int from = axis.LineAt(levels.upper);
    const int to = axis.LineAt(levels.lower) + 40;
    QTest::mousePress(&Histogram(), Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
    QTest::mouseMove(&Histogram(), QPoint(to, y));
    QTest::mouseRelease(&Histogram(), Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    EXPECT_EQ(Labels().lower, levels.lower) << "the other level stays";
    EXPECT_EQ(Labels().upper, axis.ValueAt(to));
    EXPECT_LT(Labels().upper, levels.upper);

    // An integer image again: the histogram counts its values as before.
    Load(kLevels + "stars_uint16.fits");
    EXPECT_FALSE(Histogram().ShowsPhysicalValues());
    EXPECT_TRUE(Histogram().HasHistogram());
}

TEST(PhysicalAxisTicks, RoundStepsOfOneTwoOrFiveTimesAPowerOfTen)
{
    const struct {
        double first, last;
        int most;
        std::vector<double> ticks;
    } cases[] = {
            {0, 1, 5, {0, 0.5, 1}},
            {92.68, 997.53, 4, {200, 400, 600, 800}},
            {1141.08, 27236.47, 8, {5000, 10000, 15000, 20000, 25000}},
            {-0.003, 0.0021, 5, {-0.002, 0, 0.002}},
            {7.5, 7.5, 3, {7.5}},
            {5, 4, 3, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = PhysicalAxisTicks(c.first, c.last, c.most);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.first << " to " << c.last;
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], c.ticks[k], 1e-12) << c.first << " to " << c.last << ", tick " << k;
    }
}

// A column's value lies in that column, and lines stay inside the plot.
TEST(PhysicalHistogramAxis, ValuesAndColumnsAgree)
{
    const PhysicalHistogramAxis axis {-2.5, 7.5, 10, 100};
    for (const int x : {10, 11, 55, 109})
        EXPECT_EQ(axis.LineAt(axis.ValueAt(x)), x) << x;
    EXPECT_EQ(axis.LineAt(-1e9), 10);
    EXPECT_EQ(axis.LineAt(1e9), 109);
    EXPECT_EQ(axis.LineAt(7.5), 109);
    EXPECT_DOUBLE_EQ(axis.ValueAt(10), -2.5 + 0.05);
}
}  // namespace
