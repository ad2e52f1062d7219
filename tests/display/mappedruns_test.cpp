// The mapping as pictures made a part at a time use it, on runs of pixels copied out of the
// image: every index equals the one MapIndexRows writes for the same pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "display/displaymapping.h"
#include "display/levelmap.h"
#include "tests/display/render_reference.h"

namespace {
using display_test::FillImage;

// A value as a pixel of the size holds it and the mapping reads it: 8-bit unsigned,
// 16-bit as isUnsigned says, 32-bit signed.
std::int64_t Stored(std::int64_t value, std::int32_t bytesPerPixel, bool isUnsigned)
{
    // A 1-byte pixel keeps only the low 8 bits and reads them as unsigned; for example, 300 would
    // be stored as 44.
    if (bytesPerPixel == 1)
        return value & 0xFF;
    // A 4-byte pixel is read as signed 32-bit, so the value wraps into that range.
    if (bytesPerPixel == 4)
        return std::int32_t(value);
    // Every other size, the 0-byte kind included, follows the 16-bit rule: signed 40000 would read
    // as -25536, and unsigned -1 as 65535.
    return isUnsigned ? value & 0xFFFF : std::int16_t(value);
}

TEST(MappedRuns, EveryPixelAsMapIndexRowsMapsIt)
{
    // The fixed seed makes the sizes, values and levels the same on every run.
    std::mt19937 random(11);
    struct Kind {
        std::int32_t bytesPerPixel;
        bool isUnsigned;
        std::int64_t low, high;
    };
    const Kind kinds[] = {{1, true, 0, 255},
                          {2, true, 0, 65535},
                          {0, true, 0, 65535},
                          {2, false, -32768, 32767},
                          {4, false, INT32_MIN, INT32_MAX},
                          {4, false, -5000, 90000}};
    for (const Kind& kind : kinds)
        for (int sample = 0; sample < 20; ++sample) {
            const int width = std::uniform_int_distribution<int>(1, 300)(random);
            const int height = std::uniform_int_distribution<int>(1, 5)(random);
            std::uniform_int_distribution<std::int64_t> value(kind.low, kind.high);
            std::vector<std::int64_t> values(std::size_t(width) * height);
            for (std::int64_t& v : values)
                v = value(random);
            Timgbuffer image;
            FillImage(image, width, height, kind.bytesPerPixel, values);
            image.IsUnsigned = kind.isUnsigned;
            image.ComputeRange();
            // Unsigned kinds draw levels from -150 so that levels below zero are tried too. The
            // two levels are drawn apart, so lower may lie above upper.
            std::uniform_int_distribution<std::int32_t> level(kind.isUnsigned ? -150 : image.MinValue,
                                                              image.MaxValue);
            // Even samples map onto indices 0 to 255, odd ones onto 0 to 127.
            const std::int32_t top = sample % 2 == 0 ? 255 : 127;
            const std::int32_t lower = level(random);
            const std::int32_t upper = level(random);
            const LevelMapping mapping = MakeLevelMapping(image, lower, upper, top);

            // MapIndexRows fills height rows of stride bytes each, and the part-at-a-time mapper
            // must agree with it row by row.
            const std::int64_t stride = IndexRowStride(width);
            std::vector<std::uint8_t> rows(std::size_t(stride * height));
            MapIndexRows(image, mapping, rows.data(), stride);
            const DisplayMapping mapper(image, lower, upper, top, Stretch::Linear);
            ASSERT_TRUE(mapper.ReadsPixels());
            std::vector<std::uint8_t> run(static_cast<std::size_t>(width));
            for (int r = 0; r < height; ++r) {
                // The row start is counted in 64 bits, with rows taken as unpadded width *
                // PixelSize bytes.
                mapper.MapRun(image.Data.get() + std::int64_t {r} * width * image.PixelSize(), width,
                              run.data());
                // Only the first width bytes of each stride row are compared; the padding after
                // them is not checked.
                EXPECT_TRUE(std::equal(run.begin(), run.end(), rows.begin() + r * stride))
                        << kind.bytesPerPixel << "-byte row " << r << " of sample " << sample;
                // Each index must also equal IndexOf on the value as the pixel stores it, so drawn
                // values are first put through the pixel-size rule.
                for (int c = 0; c < width; ++c)
                    ASSERT_EQ(IndexOf(mapping,
                                      Stored(values[std::size_t(r * width + c)], kind.bytesPerPixel,
                                             kind.isUnsigned)),
                              rows[std::size_t(r * stride + c)]);
            }
        }
}

// A 3-byte pixel is read by no stretch: MapRun must leave the 77s untouched, even though every
// pixel byte is 255.
TEST(MappedRuns, NoneOfAPixelSizeRenderDoesNotRead)
{
    Timgbuffer image;
    FillImage(image, 4, 1, 3, {});
    image.MaxValue = 100;
    for (const Stretch stretch : kStretches) {
        const DisplayMapping mapper(image, -10, 10, 255, stretch);
        EXPECT_FALSE(mapper.ReadsPixels());
        std::vector<std::uint8_t> out(4, 77);
        const std::uint8_t pixels[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        mapper.MapRun(pixels, 4, out.data());
        EXPECT_EQ(out, std::vector<std::uint8_t>(4, 77)) << StretchName(stretch);
    }
}

TEST(IndexOf, HoldsValuesBeyondTheThirtyTwoBitRangeAtItsEnds)
{
    Timgbuffer image;
    image.IsUnsigned = false;
    // The top level is the int32 maximum, so values of ±2^40 lie far past both ends of the 32-bit
    // range.
    image.MaxValue = std::numeric_limits<std::int32_t>::max();
    const LevelMapping mapping = MakeLevelMapping(image, 0, 255, 255);  // scale 1
    EXPECT_EQ(IndexOf(mapping, 100), 100);
    EXPECT_EQ(IndexOf(mapping, std::int64_t {1} << 40), 255);
    EXPECT_EQ(IndexOf(mapping, -(std::int64_t {1} << 40)), 0);
}

}  // namespace
