// DisplayMapping: the linear stretch is today's mapping bit for bit; the other stretches
// lie within one index of the formula and equal it except next to a rounding tie; whole
// images, runs and single values always agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "display/displaymapping.h"
#include "display/indextable.h"
#include "display/pixelvalues.h"
#include "render_reference.h"

namespace {
using display_test::FillImage;
using display_test::ReferenceRows;

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
// Linear is left out here because the tests below check it bit for bit against the reference.
constexpr Stretch kCurves[] = {Stretch::SquareRoot, Stretch::Logarithmic, Stretch::Asinh};

// top × y for the exact curve, x taken between the levels MakeLevelMapping settled.
double ExactIndex(const LevelMapping& levels, Stretch stretch, std::int64_t value)
{
    // x is the value's share of the span between the levels as MakeLevelMapping stored them. With
    // lower 100 and divisor 100, the value 125 gives x = 0.25.
    const double x = (static_cast<double>(value) - levels.lower) / static_cast<double>(levels.divisor);
    return levels.top * StretchedShare(stretch, x);
}

// Within one index of the rounded formula, and equal to it unless the formula lies
// within 0.01 of a half; never above top.
void ExpectNearFormula(const DisplayMapping& mapping, std::int64_t value, std::uint8_t index)
{
    const double exact = ExactIndex(mapping.Levels(), mapping.GetStretch(), value);
    // Under the default rounding mode, nearbyint sends a half to the even neighbour; 127.5 becomes
    // 128.
    const double rounded = std::nearbyint(exact);
    ASSERT_LE(index, mapping.Levels().top) << "value " << value;
    if (index != rounded) {
        ASSERT_LE(std::abs(index - rounded), 1.0) << "value " << value << " exact " << exact;
        // exact - floor(exact) is the fractional part in [0, 1), so a mismatch passes only when
        // that part lies between 0.49 and 0.51, as it does for 127.5.
        ASSERT_LT(std::abs(std::abs(exact - std::floor(exact)) - 0.5), 0.01)
                << "value " << value << " exact " << exact << " index " << int {index};
    }
}

std::vector<std::uint8_t> MappedRows(const DisplayMapping& mapping, const Timgbuffer& image)
{
    // The buffer is zero-filled and holds height rows of IndexRowStride(width) bytes each, which
    // is the stride MapRows is told to use.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(IndexRowStride(image.Width) * image.Height), 0);
    mapping.MapRows(image, rows.data(), IndexRowStride(image.Width));
    return rows;
}

struct LevelPair {
    const char* what;
    std::int32_t lower;
    std::int32_t upper;
};

// The pairs include equal levels, upper below lower, levels beyond every pixel value, and the two
// ends of the 32-bit range.
const LevelPair kSmallValueLevels[] = {
        {"whole range", 0, 65535},       {"sky", 1000, 1400},
        {"narrow", 30000, 30003},        {"upper equal to lower", 500, 500},
        {"upper below lower", 600, 100}, {"beyond the values", -5000, 70000},
        {"32-bit ends", kMin32, kMax32}, {"8-bit range", 20, 200},
};

// Every 8- and 16-bit value (and a pixel size of 0; 16-bit both unsigned and signed)
// through each curve, both top indices; looked up in a table or computed, the same
// indices.
TEST(DisplayMappingCurves, EveryEightAndSixteenBitValue)
{
    // Pixel size 0 is run over the same 65536 values as size 2.
    for (const std::int32_t size : {1, 2, 0})
        for (const bool isUnsigned : {false, true}) {
            const std::int64_t values = size == 1 ? 256 : 65536;
            std::vector<std::int64_t> ramp(static_cast<std::size_t>(values));
            for (std::size_t v = 0; v < ramp.size(); ++v)
                ramp[v] = static_cast<std::int64_t>(v);
            Timgbuffer image;
            // Width 256 puts value v at row v / 256 and column v % 256. That is 1 row for 8-bit
            // pixels and 256 rows for 16-bit pixels.
            FillImage(image, 256, static_cast<std::int32_t>(values / 256), size, ramp);
            image.IsUnsigned = isUnsigned;
            const auto read = [&](std::int64_t bits) {
                // 8-bit pixels read as 0 to 255 whatever IsUnsigned says. Signed 16-bit pixels
                // take the bits as int16_t, so 40000 reads as -25536.
                return size == 1 || isUnsigned ? bits : std::int64_t {static_cast<std::int16_t>(bits)};
            };
            for (const LevelPair& levels : kSmallValueLevels)
                for (const Stretch stretch : kCurves)
                    for (const std::int32_t top : {255, 127}) {
                        SCOPED_TRACE(std::string(levels.what) + ", " + StretchName(stretch) + ", top "
                                     + std::to_string(top) + ", pixel size " + std::to_string(size)
                                     + (isUnsigned ? " unsigned" : " signed"));
                        const DisplayMapping mapping(image, levels.lower, levels.upper, top, stretch);
                        const std::vector<std::uint8_t> rows = MappedRows(mapping, image);
                        for (std::int64_t v = 0; v < values; ++v) {
                            const std::uint8_t index = rows[static_cast<std::size_t>(v)];  // stride 256
                            ExpectNearFormula(mapping, read(v), index);
                            // IndexOf on a single value must give the same index that MapRows
                            // wrote for that value.
                            ASSERT_EQ(mapping.IndexOf(read(v)), index) << "value " << read(v);
                        }
                        // Forcing Arithmetic or forcing Table must give the same rows as the
                        // default method.
                        for (const MappingMethod method : {MappingMethod::Arithmetic, MappingMethod::Table}) {
                            const DisplayMapping by(image, levels.lower, levels.upper, top, stretch, method);
                            ASSERT_EQ(MappedRows(by, image), rows) << "method " << static_cast<int>(method);
                        }
                    }
        }
}

// 32-bit values: random ones, both ends of the type, and those at and next to the levels.
TEST(DisplayMappingCurves, ThirtyTwoBitValuesAroundTheLevels)
{
    std::mt19937_64 rng(41);
    std::uniform_int_distribution<std::int32_t> any(kMin32, kMax32);
    for (int trial = 0; trial < 60; ++trial) {
        std::int32_t lower = any(rng);
        std::int32_t upper = trial % 5 == 0 ? lower : any(rng);
        // Trial 0 is a multiple of both 5 and 7, and the full 32-bit range overrides the equal
        // levels. Every third trial with lower < upper gets a span of at most 3000.
        if (trial % 7 == 0) {
            lower = kMin32;
            upper = kMax32;
        } else if (trial % 3 == 0 && lower < upper) {
            upper = static_cast<std::int32_t>(
                    std::min<std::int64_t>(kMax32, lower + std::uniform_int_distribution<int>(1, 3000)(rng)));
        }
        std::vector<std::int64_t> values = {kMin32, kMax32, 0, -1, 1};
        for (const std::int64_t level : {std::int64_t {lower}, std::int64_t {upper}})
            for (std::int64_t step = -2; step <= 2; ++step)
                values.push_back(std::clamp<std::int64_t>(level + step, kMin32, kMax32));
        const std::int64_t low = std::min(lower, upper);
        const std::int64_t high = std::max(lower, upper);
        for (int k = 0; k < 200; ++k)
            values.push_back(std::uniform_int_distribution<std::int64_t>(low, high)(rng));
        Timgbuffer image;
        FillImage(image, static_cast<std::int32_t>(values.size()), 1, 4, values);
        image.IsUnsigned = false;
        for (const Stretch stretch : kCurves)
            for (const std::int32_t top : {255, 127}) {
                const DisplayMapping mapping(image, lower, upper, top, stretch);
                const std::vector<std::uint8_t> rows = MappedRows(mapping, image);
                for (std::size_t k = 0; k < values.size(); ++k) {
                    SCOPED_TRACE("lower " + std::to_string(lower) + " upper " + std::to_string(upper) + " "
                                 + StretchName(stretch));
                    ExpectNearFormula(mapping, values[k], rows[k]);
                    ASSERT_EQ(mapping.IndexOf(values[k]), rows[k]) << "value " << values[k];
                }
            }
    }
}

// The linear stretch against the extended-precision reference and MapIndexRows, on random
// images and levels of each pixel size; runs of any length and single values agree.
TEST(DisplayMappingLinear, IsTodaysMappingBitForBit)
{
    std::mt19937_64 rng(43);
    const auto uniform = [&rng](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
    };
    for (const std::int32_t size : {1, 2, 0, 4}) {
        const std::int64_t range = size == 1 ? 255 : size == 4 ? kMax32 : 65535;
        for (int trial = 0; trial < 150; ++trial) {
            // Every tenth trial has a lower level from -150 to -1.
            const auto lower = static_cast<std::int32_t>(trial % 10 == 0 ? -uniform(1, 150)
                                                                         : uniform(-range / 4, range));
            // Every fourth trial sets upper = lower + 255 × 2^(trial % 8); trial 4 gives lower +
            // 4080.
            const auto upper = static_cast<std::int32_t>(trial % 4 == 0 ? lower + 255 * (1 << (trial % 8))
                                                                        : uniform(-range / 4, range));
            const auto width = static_cast<std::int32_t>(uniform(1, 70));
            std::vector<std::int64_t> values;
            for (int k = 0; k < width * 3; ++k)
                values.push_back(size == 4 ? uniform(kMin32, kMax32) : uniform(0, range));
            Timgbuffer image;
            FillImage(image, width, 3, size, values);
            image.IsUnsigned = trial % 2 == 0;
            // A random MaxValue sometimes falls below lower + 2, which makes the linear mapping
            // send every pixel to 0, as the CurvesIgnoreMaxValue test shows.
            image.MaxValue = static_cast<std::int32_t>(uniform(0, range));
            const std::int32_t top = trial % 3 == 0 ? 127 : 255;
            // Top 127 is paired with a hardware palette size of 256 and top 255 with 0, in line
            // with the 128-level grey palette for 256-entry screens.
            const std::int32_t screen = top == 127 ? 256 : 0;
            const std::vector<std::uint8_t> reference = ReferenceRows(image, lower, upper, screen);
            for (const MappingMethod method :
                 {MappingMethod::Fastest, MappingMethod::Arithmetic, MappingMethod::Table}) {
                const DisplayMapping mapping(image, lower, upper, top, Stretch::Linear, method);
                const std::vector<std::uint8_t> rows = MappedRows(mapping, image);
                ASSERT_EQ(rows, reference)
                        << "pixel size " << size << " lower " << lower << " upper " << upper;
                for (std::int32_t c = 0; c < width; ++c)
                    ASSERT_EQ(mapping.IndexOf(pixelvalues::ValueAt(image, c)),
                              rows[static_cast<std::size_t>(c)]);
                const std::int64_t stride = IndexRowStride(width);
                for (std::int64_t r = 0; r < 3; ++r) {
                    std::vector<std::uint8_t> run(static_cast<std::size_t>(width));
                    // Row r starts r × width × PixelSize() bytes into the pixels, but in the
                    // reference it starts r × stride bytes in, because the index rows are padded
                    // to IndexRowStride.
                    mapping.MapRun(image.Data.get() + r * width * image.PixelSize(), width, run.data());
                    ASSERT_TRUE(std::equal(run.begin(), run.end(), reference.begin() + r * stride))
                            << "row " << r;
                }
            }
        }
    }
}

// A row mapped in pieces of every length gives the row mapped at once.
TEST(DisplayMapping, RunsOfAnyLengthAgreeWithTheWholeRow)
{
    std::vector<std::int64_t> values;
    for (int k = 0; k < 97; ++k)
        values.push_back(900 + 7 * k);
    for (const std::int32_t size : {1, 2, 4})
        for (const Stretch stretch : kStretches) {
            Timgbuffer image;
            FillImage(image, static_cast<std::int32_t>(values.size()), 1, size, values);
            const DisplayMapping mapping(image, 950, 1500, 255, stretch);
            std::vector<std::uint8_t> whole(values.size());
            mapping.MapRun(image.Data.get(), static_cast<std::int64_t>(values.size()), whole.data());
            for (std::size_t length = 1; length <= 33; ++length) {
                // The 0xEE fill reveals any position that no piece wrote.
                std::vector<std::uint8_t> pieces(values.size(), 0xEE);
                for (std::size_t at = 0; at < values.size(); at += length) {
                    const std::size_t n = std::min(length, values.size() - at);
                    // at counts pixels, so it is scaled by size to give a byte offset into the
                    // pixels.
                    mapping.MapRun(image.Data.get() + at * size, static_cast<std::int64_t>(n),
                                   pieces.data() + at);
                }
                ASSERT_EQ(pieces, whole)
                        << StretchName(stretch) << " size " << size << " pieces of " << length;
            }
        }
}

// The linear rule that maps everything to 0 when MaxValue is less than lower + 2 belongs
// to the linear mapping alone.
TEST(DisplayMapping, CurvesIgnoreMaxValue)
{
    Timgbuffer image;
    FillImage(image, 3, 1, 2, {100, 150, 200});
    image.MaxValue = 101;
    // MaxValue 101 is below lower + 2 = 102, so the linear mapping sends even 200 to 0.
    EXPECT_EQ(DisplayMapping(image, 100, 200, 255, Stretch::Linear).IndexOf(200), 0);
    EXPECT_EQ(DisplayMapping(image, 100, 200, 255, Stretch::SquareRoot).IndexOf(200), 255);
    // (125 - 100) / 100 = 0.25, and 127.5 is a tie that comes out as 128.
    EXPECT_EQ(DisplayMapping(image, 100, 200, 255, Stretch::SquareRoot).IndexOf(125),
              128);  // √¼ × 255 = 127.5
}

// Rows of an image the mapping cannot read, or of another pixel size, stay as they were.
TEST(DisplayMapping, WritesNothingForPixelsItCannotRead)
{
    Timgbuffer odd;
    // No reader handles a pixel size of 3.
    FillImage(odd, 4, 2, 3, {});
    Timgbuffer wide;
    FillImage(wide, 4, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    Timgbuffer narrow;
    FillImage(narrow, 4, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    for (const Stretch stretch : kStretches) {
        std::vector<std::uint8_t> rows(8, 0xEE);
        DisplayMapping(odd, 0, 8, 255, stretch).MapRows(odd, rows.data(), 4);
        // A mapping made for 2-byte pixels is handed an image of 4-byte pixels, and it must leave
        // the rows unchanged.
        DisplayMapping(narrow, 0, 8, 255, stretch).MapRows(wide, rows.data(), 4);
        EXPECT_EQ(rows, std::vector<std::uint8_t>(8, 0xEE)) << StretchName(stretch);
    }
}

// Table lookups by byte permutes and one by one, on every tail length past whole blocks.
TEST(LookUpIndices, EveryWayGivesTheTableEntries)
{
    std::mt19937 rng(47);
    for (const std::int32_t size : {1, 2}) {
        // The table has 256 entries for 8-bit pixels and 65536 for 16-bit pixels, filled with
        // random bytes.
        std::vector<std::uint8_t> table(std::size_t {1} << (8 * size));
        for (std::uint8_t& entry : table)
            entry = static_cast<std::uint8_t>(rng());
        // Counts from 0 to 200 cover the empty run and every tail length after the whole blocks.
        for (std::int64_t count = 0; count <= 200; ++count) {
            std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(count * size) + 64);
            for (std::int64_t k = 0; k < count; ++k) {
                values[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(rng() % table.size());
                std::memcpy(pixels.data() + k * size, &values[static_cast<std::size_t>(k)],
                            static_cast<std::size_t>(size));
            }
            for (const TableLookup how : {TableLookup::Fastest, TableLookup::Scalar}) {
                // The 64 spare bytes of out keep 0xEE unless a lookup writes past count, which the
                // second loop checks.
                std::vector<std::uint8_t> out(static_cast<std::size_t>(count) + 64, 0xEE);
                LookUpIndices(table, pixels.data(), count, size, out.data(), how);
                for (std::int64_t k = 0; k < count; ++k)
                    ASSERT_EQ(out[static_cast<std::size_t>(k)], table[values[static_cast<std::size_t>(k)]])
                            << "size " << size << " count " << count << " pixel " << k;
                for (std::size_t k = static_cast<std::size_t>(count); k < out.size(); ++k)
                    ASSERT_EQ(out[k], 0xEE) << "written past the run, count " << count;
            }
        }
    }
}

TEST(Stretch, NamesAndLabels)
{
    const std::pair<const char*, const char*> expected[]
            = {{"linear", "Linear"}, {"sqrt", "Quadratwurzel"}, {"log", "Logarithmisch"}, {"asinh", "Asinh"}};
    for (std::size_t k = 0; k < std::size(kStretches); ++k) {
        EXPECT_STREQ(StretchName(kStretches[k]), expected[k].first);
        EXPECT_STREQ(StretchLabel(kStretches[k]), expected[k].second);
        EXPECT_EQ(StretchFromName(expected[k].first), kStretches[k]);
    }
    // Names are matched exactly, so the label-like "Linear" and the empty name give no stretch.
    EXPECT_EQ(StretchFromName("Linear"), std::nullopt);
    EXPECT_EQ(StretchFromName(""), std::nullopt);
}

}  // namespace
