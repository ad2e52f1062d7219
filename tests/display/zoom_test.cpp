// The zoom layout: which picture pixel a screen pixel shows, zoomed lengths, the steps and
// the zoom that fits a picture into a space.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "display/zoom.h"

namespace {

// Zoomed out, the expected values follow the centre of screen pixel s, (s + 0.5) / zoom, rounded
// down and held within the picture. At zoom 0.4, screen pixel 2 gives 2.5 / 0.4 = 6.25, picture
// pixel 6; at 0.25 with length 10, screen pixel 2 gives 10, held at 9.
TEST(SampledPixel, ReplicatesZoomedInAndPicksTheMiddleSampleZoomedOut)
{
    struct {
        double zoom;
        std::int64_t length;
        std::vector<std::int64_t> screenToPicture;  // screen pixels 0, 1, 2 ...
    } cases[] = {
            {1, 5, {0, 1, 2, 3, 4}},
            {2, 3, {0, 0, 1, 1, 2, 2}},
            {4, 2, {0, 0, 0, 0, 1, 1, 1, 1}},
            {0.5, 8, {1, 3, 5, 7}},
            {0.25, 12, {2, 6, 10}},
            {0.25, 10, {2, 6, 9}},  // the last sample held at the last pixel
            {1.5, 4, {0, 1, 1, 2, 3, 3}},
            {0.4, 10, {1, 3, 6, 8}},
    };
    for (const auto& c : cases)
        for (std::size_t s = 0; s < c.screenToPicture.size(); ++s)
            EXPECT_EQ(SampledPixel(std::int64_t(s), c.zoom, c.length), c.screenToPicture[s])
                    << "zoom " << c.zoom << ", screen pixel " << s;
    // Screen pixels outside the zoomed picture clamp to its ends instead of indexing past them.
    EXPECT_EQ(SampledPixel(-3, 2, 10), 0) << "held at the first pixel";
    EXPECT_EQ(SampledPixel(1000, 1, 10), 9) << "held at the last pixel";
}

// At whole zooms, the ZoomedLength screen pixels of a 37-pixel row must cover each picture pixel
// exactly zoom times: none skipped, none doubled.
TEST(SampledPixel, ZoomedInEveryPictureColumnFillsZoomScreenPixels)
{
    for (const double zoom : {1.0, 2.0, 4.0, 8.0, 32.0}) {
        const std::int64_t length = 37;
        std::vector<int> covered(length, 0);
        for (std::int64_t s = 0; s < ZoomedLength(length, zoom); ++s)
            ++covered[std::size_t(SampledPixel(s, zoom, length))];
        for (std::int64_t p = 0; p < length; ++p)
            EXPECT_EQ(covered[std::size_t(p)], int(zoom)) << "zoom " << zoom << ", pixel " << p;
    }
}

// 4 at 1/64 is 0.0625 and is held at one screen pixel, but a length of 0 stays 0, so that floor
// holds only for non-empty lengths.
TEST(ZoomedLength, RoundsToTheNearestScreenPixelAndKeepsAtLeastOne)
{
    struct {
        std::int64_t length;
        double zoom;
        std::int64_t zoomed;
    } cases[] = {
            {100, 1, 100},    {100, 4, 400}, {100, 0.25, 25},        {10, 0.25, 3},  // 2.5 rounds up
            {4, 1.0 / 64, 1}, {0, 4, 0},     {32768, 1.0 / 64, 512}, {3, 32, 96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomedLength(c.length, c.zoom), c.zoomed) << c.length << " at " << c.zoom;
}

// Stepping in gives the next power of two above, stepping out the next below, between 1/64 and 32.
// A zoom off the steps, such as 0.3, moves to 0.5 or 0.25. At the limits, stepping past them keeps
// the zoom, and a zoom below 1/64 only steps in.
TEST(ZoomSteps, ArePowersOfTwoFromOneSixtyFourthToThirtyTwo)
{
    struct {
        double zoom;
        double in;
        double out;
    } cases[] = {
            {1, 2, 0.5},
            {2, 4, 1},
            {32, 32, 16},
            {1.0 / 64, 1.0 / 32, 1.0 / 64},
            {0.3, 0.5, 0.25},
            {3, 4, 2},
            {0.001, 1.0 / 64, 0.001},
            {17.5, 32, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomStepIn(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(ZoomStepOut(c.zoom), c.out) << c.zoom;
    }
}

// The fit zoom is the smaller of the two space-to-size ratios, held at 32. 300 x 200 into 600 x
// 600 gives 2 and 3, so 2. An empty picture gives 1, and space of 0 or -5 counts as one pixel: 1 /
// 10 = 0.1.
TEST(FitZoom, IsTheLargestZoomAtWhichThePictureFits)
{
    struct {
        std::int64_t width, height, availableWidth, availableHeight;
        double zoom;
    } cases[] = {
            {1000, 500, 500, 500, 0.5},                          // wide: the width decides
            {100, 4000, 800, 1000, 0.25},                        // tall: the height decides
            {4, 1, 900, 700, 32},                                // tiny: held at the largest zoom
            {300, 200, 600, 600, 2},      {0, 10, 100, 100, 1},  // no pixels
            {10, 10, 0, -5, 0.1},                                // no space counts as one pixel
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FitZoom(c.width, c.height, c.availableWidth, c.availableHeight), c.zoom)
                << c.width << " x " << c.height << " into " << c.availableWidth << " x " << c.availableHeight;

    // On any sizes the zoomed picture fits, and one screen pixel more would not.
    std::mt19937 random(7);
    // The fixed seed makes every run draw the same 2000 sizes.
    std::uniform_int_distribution<std::int64_t> length(1, 40000);
    std::uniform_int_distribution<std::int64_t> space(50, 3000);
    for (int k = 0; k < 2000; ++k) {
        const std::int64_t width = length(random), height = length(random);
        const std::int64_t across = space(random), down = space(random);
        const double zoom = FitZoom(width, height, across, down);
        EXPECT_LE(ZoomedLength(width, zoom), across) << width << " x " << height;
        EXPECT_LE(ZoomedLength(height, zoom), down) << width << " x " << height;
        // Below the largest zoom, one side must fill its space exactly; otherwise a larger zoom
        // would still fit.
        if (zoom < kLargestZoom) {
            EXPECT_TRUE(ZoomedLength(width, zoom) == across || ZoomedLength(height, zoom) == down)
                    << width << " x " << height << " into " << across << " x " << down;
        }
    }
}

// A whole n:1 or 1:n ratio is shown as a ratio, and 0.025 is 1:40. Otherwise percents use a
// decimal comma and one decimal for small values, as "3,0 %" for 0.03 against "37 %" for 0.37.
// 0.00041, which is 0.041 %, is shown as "0,1 %".
TEST(ZoomText, WholeRatiosAsRatiosOthersInPercent)
{
    const struct {
        double zoom;
        const char* text;
    } cases[] = {
            {1, "Zoom 1:1"},         {2, "Zoom 2:1"},       {32, "Zoom 32:1"},    {0.25, "Zoom 1:4"},
            {1.0 / 64, "Zoom 1:64"}, {1.0 / 3, "Zoom 1:3"}, {1.5, "Zoom 150 %"},  {0.37, "Zoom 37 %"},
            {0.4, "Zoom 40 %"},      {0.025, "Zoom 1:40"},  {0.03, "Zoom 3,0 %"}, {0.0123, "Zoom 1,2 %"},
            {0.00041, "Zoom 0,1 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomText(c.zoom), c.text) << c.zoom;
}

}  // namespace
