// The histogram window's value axis: ticks at round values, drawn below the plot.
#include "ui/histogramwindow.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Ticks = std::vector<std::int64_t>;

// Each case expects ticks at the multiples of one step of 1, 2 or 5 times a power of ten inside
// first..last, with no more than most of them: 0 to 255 at most 6 gives step 50 and the six ticks
// 0 to 250, where step 20 would give thirteen.
TEST(AxisTicks, RoundStepsOfOneTwoOrFiveTimesAPowerOfTen)
{
    // first and last bound the range inclusively, most caps the number of ticks, and ticks is the
    // exact list expected.
    const struct {
        std::int64_t first, last;
        int most;
        Ticks ticks;
    } cases[] = {
            {0, 10, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
            {0, 10, 5, {0, 5, 10}},
            {0, 255, 6, {0, 50, 100, 150, 200, 250}},
            {894, 30000, 4, {10000, 20000, 30000}},
            {894, 30000, 8, {5000, 10000, 15000, 20000, 25000, 30000}},
            {-7, 12, 4, {-5, 0, 5, 10}},
            {-32768, 32767, 3, {-20000, 0, 20000}},
            {-2147483648LL, 2147483647LL, 4, {-2000000000, 0, 2000000000}},
            {7, 7, 3, {7}},
            {1001, 1009, 1, {1005}},
            {1001, 1004, 1, {}},  // no multiple of 5 in the range: none numbered
            {5, 4, 3, {}},
    };
    for (const auto& c : cases) {
        const Ticks ticks = AxisTicks(c.first, c.last, c.most);
        EXPECT_EQ(ticks, c.ticks) << c.first << " to " << c.last << ", at most " << c.most;
        // The cap is checked on its own as well, so a case that lists too many ticks fails here
        // too.
        EXPECT_LE(int(ticks.size()), c.most);
    }
}

TEST(HistogramWindow, DrawsTheTicksBelowThePlot)
{
    THistogramWindow window(nullptr);
    window.resize(300, 200);
    ValueHistogram histogram;
    histogram.first = 0;
    histogram.last = 999;
    histogram.shift = 1;
    histogram.counts.assign(500, 1);
    window.ShowHistogram(histogram);
    const QImage shot = window.grab().toImage();
    const QRect plot = window.PlotArea();
    EXPECT_LT(plot.bottom() + window.fontMetrics().height(), window.height()) << "room for the numbers";
    const HistogramAxis axis = window.Axis();
    // The ticks the window is expected to number: at most one per 56 pixels of plot width, and at
    // least two must fit for the check to mean anything.
    const Ticks ticks = AxisTicks(0, 999, plot.width() / 56);
    ASSERT_GE(ticks.size(), 2u);
    for (const std::int64_t value : ticks) {
        const int x = axis.LineAt(value);
        // A tick mark two pixels below the plot makes its column differ from the column two pixels
        // to the right.
        EXPECT_NE(shot.pixel(x, plot.bottom() + 2), shot.pixel(x + 2, plot.bottom() + 2))
                << "tick at " << value;
    }
}

// Zooming widens the levels and clips them to the histogram's range: 400..600 becomes 349..651, 51
// past each level, while 950..990 becomes 939..999, held at the top.
TEST(HistogramWindow, ZoomsAroundTheLevelsAndBackToTheWholeRange)
{
    THistogramWindow window(nullptr);
    window.resize(300, 200);
    ValueHistogram histogram;
    histogram.last = 999;
    histogram.shift = 1;
    histogram.counts.assign(500, 1);
    window.ShowHistogram(histogram);
    QAction* zoom = window.findChild<QAction*>(QStringLiteral("HistogrammZoom"));
    QAction* full = window.findChild<QAction*>(QStringLiteral("HistogrammGanz"));
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(zoom->text(), "Um die Grenzen vergrößern");
    EXPECT_EQ(full->text(), "Ganzer Wertebereich");
    const auto range = [&] { return std::make_pair(window.Axis().first, window.Axis().last); };

    const struct {
        DisplayLevels levels;
        std::pair<std::int64_t, std::int64_t> zoomed;
    } cases[] = {
            {{400, 600}, {349, 651}},
            {{500, 500}, {499, 501}},
            {{0, 999}, {0, 999}},  // held within the histogram's range
            {{950, 990}, {939, 999}},
    };
    for (const auto& c : cases) {
        window.ShowLevels(c.levels);
        zoom->trigger();
        EXPECT_EQ(range(), c.zoomed) << c.levels.lower << " " << c.levels.upper;
        // The zoomed axis maps the lower level to a line and back to the same value.
        EXPECT_EQ(window.Axis().ValueAt(window.Axis().LineAt(c.levels.lower)), c.levels.lower);
        full->trigger();
        EXPECT_EQ(range(), std::make_pair(std::int64_t(0), std::int64_t(999)));
    }
    window.ShowLevels({400, 600});
    zoom->trigger();
    // Showing a histogram while zoomed in resets the axis to its whole range.
    window.ShowHistogram(histogram);
    EXPECT_EQ(range(), std::make_pair(std::int64_t(0), std::int64_t(999)))
            << "a new histogram shows it whole";
}

}  // namespace
