// Float images in the display: levels in physical units, NaN in its own colour, the same
// index from single values, runs, whole images and the rendered picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "display/bitmap256.h"
#include "display/displaymapping.h"
#include "display/floatmap.h"
#include "display/levels.h"
#include "display_scopes.h"
#include "render_reference.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FloatCase {
    const char* what;
    double lower, upper;
    std::int32_t top;  // the palette's
    Stretch stretch;
    std::vector<double> values;
    std::vector<int> indices;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.what; }

// Scales of exactly 1 or 2 make the halves exact, where rounding half to even decides.
const FloatCase kCases[] = {
        {"linear, scale 1: halves to even, ends held",
         0.0,
         254.0,
         255,
         Stretch::Linear,
         {kNaN, -kInf, -1.0, 0.0, 0.5, 1.5, 2.5, 100.4, 253.5, 254.0, 1e300, kInf},
         {255, 0, 0, 0, 0, 2, 2, 100, 254, 254, 254, 254}},
        {"linear, negative levels, top 127, scale 2",
         -63.5,
         0.0,
         127,
         Stretch::Linear,
         {-100.0, -63.5, -63.25, -62.75, -0.25, 0.0, 3.0, kNaN},
         {0, 0, 0, 2, 126, 127, 127, 255}},
        {"upper at lower: above it is top",
         5.0,
         5.0,
         255,
         Stretch::Linear,
         {4.0, 5.0, 5.000001, kNaN},
         {0, 0, 254, 255}},
        {"upper below lower: above lower is top",
         5.0,
         -5.0,
         255,
         Stretch::Linear,
         {-5.0, 5.0, 6.0},
         {0, 0, 254}},
        {"square root: x = 0.25 is half way",
         1.0,
         5.0,
         255,
         Stretch::SquareRoot,
         {1.0, 2.0, 5.0, kNaN},
         {0, 127, 254, 255}},
        {"logarithm and asinh at the ends",
         0.0,
         1.0,
         255,
         Stretch::Logarithmic,
         {0.0, 1.0, kNaN},
         {0, 254, 255}},
        {"asinh at a known share",
         0.0,
         1.0,
         255,
         Stretch::Asinh,
         {0.1, 0.0, 1.0},
         {static_cast<int>(std::nearbyint(254 * std::asinh(1.0) / std::asinh(10.0))), 0, 254}},
};

class FloatMappingCase : public testing::TestWithParam<FloatCase> { };

TEST_P(FloatMappingCase, GivesTheDocumentedIndices)
{
    const FloatCase& c = GetParam();
    const FloatMapping mapping(c.lower, c.upper, c.top, c.stretch);
    for (std::size_t k = 0; k < c.values.size(); ++k)
        EXPECT_EQ(mapping.IndexOf(c.values[k]), c.indices[k]) << "value " << c.values[k];
}

INSTANTIATE_TEST_SUITE_P(Examples, FloatMappingCase, testing::ValuesIn(kCases));

// A float image of the given format from values (row-major from buffer row 1).
void FillFloatImage(Timgbuffer& image, std::int32_t width, std::int32_t height, PixelFormat format,
                    const std::vector<double>& values)
{
    const std::int32_t size = format == PixelFormat::Float32 ? 4 : 8;
    ASSERT_EQ(image.Allocate(width, height, size), 0);
    image.Format = format;
    image.IsUnsigned = false;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < values.size() && k < count; ++k) {
        if (format == PixelFormat::Float32) {
            const auto value = static_cast<float>(values[k]);
            std::memcpy(image.Data.get() + 4 * k, &value, 4);
        } else {
            std::memcpy(image.Data.get() + 8 * k, &values[k], 8);
        }
    }
}

const std::vector<double> kSky = {kNaN, -3.25, 0.0, 1.5, 2.5, 17.0, 1e9, -kInf, 3.75, kNaN, 100.0, 0.125};

// Whole images, runs and single values agree, for both float formats, every stretch and
// levels ordinary, equal, reversed, infinite and a tiny span apart.
TEST(FloatImages, MapRowsRunsAndValuesAgree)
{
    const PhysicalLevels levels[] = {{-1.0, 20.0}, {1.5, 1.5},          {20.0, -1.0},  {-kInf, 3.0},
                                     {0.0, kInf},  {1.5, 1.5 + 1e-300}, {-3.25, 100.0}};
    for (const PixelFormat format : {PixelFormat::Float32, PixelFormat::Float64})
        for (const Stretch stretch : kStretches)
            for (const PhysicalLevels& level : levels) {
                SCOPED_TRACE(std::to_string(level.lower) + " to " + std::to_string(level.upper) + " "
                             + StretchName(stretch));
                Timgbuffer image;
                FillFloatImage(image, 5, 2, format, kSky);  // the last two values lie outside 5 × 2
                const DisplayMapping mapping
                        = DisplayMapping::ForLevels(image, level.lower, level.upper, 255, stretch);
                ASSERT_TRUE(mapping.MapsFloats());
                ASSERT_TRUE(mapping.ReadsPixels());
                std::vector<std::uint8_t> rows(2 * 8, 77);
                mapping.MapRows(image, rows.data(), 8);
                std::vector<std::uint8_t> run(10);
                mapping.MapRun(image.Data.get(), 10, run.data());
                for (std::size_t k = 0; k < 10; ++k) {
                    const std::uint8_t index = rows[k / 5 * 8 + k % 5];
                    EXPECT_EQ(index, mapping.IndexOfValue(kSky[k])) << "pixel " << k;
                    EXPECT_EQ(run[k], index) << "pixel " << k;
                }
                EXPECT_EQ(rows[5], 77) << "padding untouched";
                EXPECT_EQ(rows[0], kUndefinedIndex);
                EXPECT_EQ(rows[8 + 4], kUndefinedIndex);
            }
}

// A mapping made for one format reads nothing of another, nor of a buffer whose pixel
// size does not fit its format.
TEST(FloatImages, MismatchedBuffersAreNotRead)
{
    Timgbuffer single;
    FillFloatImage(single, 3, 1, PixelFormat::Float32, {1.0, 2.0, 3.0});
    Timgbuffer wrongSize;
    FillFloatImage(wrongSize, 3, 1, PixelFormat::Float32, {1.0, 2.0, 3.0});
    wrongSize.Format = PixelFormat::Float64;  // 4-byte pixels said to hold doubles
    const DisplayMapping forWrong = DisplayMapping::ForLevels(wrongSize, 0.0, 3.0, 255, Stretch::Linear);
    EXPECT_FALSE(forWrong.ReadsPixels());
    std::vector<std::uint8_t> out(4, 77);
    forWrong.MapRows(wrongSize, out.data(), 4);
    forWrong.MapRun(wrongSize.Data.get(), 3, out.data());
    EXPECT_EQ(out, std::vector<std::uint8_t>(4, 77));
    const DisplayMapping forSingle = DisplayMapping::ForLevels(single, 0.0, 3.0, 255, Stretch::Linear);
    forSingle.MapRows(wrongSize, out.data(), 4);
    EXPECT_EQ(out, std::vector<std::uint8_t>(4, 77));
}

// The picture: defined pixels as the mapping says in the palette's colours, undefined
// ones in the one fixed colour, with the grey ramp and with a colour table.
TEST(FloatImages, RenderPaintsUndefinedPixelsInTheirColour)
{
    for (const bool colourTable : {false, true}) {
        Palette palette = display_test::GreyPalette(0);
        if (colourTable) {
            PaletteColours table {};
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = qRgb(static_cast<int>(i), 255 - static_cast<int>(i), 40);
            palette = MakeDisplayPalette(table, 0);
        }
        Timgbuffer image;
        FillFloatImage(image, 5, 2, PixelFormat::Float32, kSky);
        TBitmap256 bitmap;
        ASSERT_TRUE(bitmap.RenderFloatImage(image, -1.0, 20.0, palette));
        const QImage& picture = bitmap.Picture();
        ASSERT_EQ(picture.width(), 8);
        const DisplayMapping mapping = DisplayMapping::ForLevels(image, -1.0, 20.0, 255, Stretch::Linear);
        for (int k = 0; k < 10; ++k) {
            const QRgb shown = picture.pixel(k % 5, k / 5);
            const std::uint8_t index = mapping.IndexOfValue(kSky[static_cast<std::size_t>(k)]);
            EXPECT_EQ(shown,
                      std::isnan(kSky[static_cast<std::size_t>(k)]) ? kUndefinedColour
                                                                    : palette.colours[index])
                    << "pixel " << k << (colourTable ? " colours" : " grey");
        }
    }
}

// An integer image through the float entry is the picture Render makes between the
// levels rounded.
TEST(FloatImages, IntegerImagesRenderAsBefore)
{
    Timgbuffer image;
    display_test::FillImage(image, 4, 1, 2, {-5, 0, 7, 300});
    image.IsUnsigned = false;
    image.ComputeRange();
    TBitmap256 before;
    TBitmap256 through;
    ASSERT_TRUE(before.Render(image, -2, 10, display_test::GreyPalette(0)));
    ASSERT_TRUE(through.RenderFloatImage(image, -2.4, 9.6, display_test::GreyPalette(0)));
    EXPECT_EQ(display_test::PictureIndices(through), display_test::PictureIndices(before));
}

}  // namespace
