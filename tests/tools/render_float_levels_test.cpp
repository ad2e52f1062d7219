// velmora-render on float images: automatic levels in physical units equal astropy's and
// numpy's, printed so that they read back exactly, the same texts given as --lower and
// --upper give the same picture, and the bars' rule over the defined range.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/imagefile.h"
#include "display/colortable.h"
#include "display/displaymapping.h"
#include "display/floatmap.h"
#include "display/levels.h"
#include "tests/common/files.h"
#include "tests/tools/program_run.h"
#include "tests/common/undefined_levels.h"

namespace {

const std::string& kLevels = kLevelFixtures;
const char* const kFloatFiles[] = {"sky_float32_nan.fits", "sky_float64_nan.fits"};

std::string FileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "LOWER UPPER\n" as two doubles; NaN for anything else.
PhysicalLevels ReadLevels(const std::string& line)
{
    std::istringstream in(line);
    std::string lower, upper;
    in >> lower >> upper;
    PhysicalLevels levels {std::nan(""), std::nan("")};
    std::from_chars(lower.data(), lower.data() + lower.size(), levels.lower);
    std::from_chars(upper.data(), upper.data() + upper.size(), levels.upper);
    return levels;
}

class RenderFloatLevels : public testing::TestWithParam<const char*> {
protected:
    ProgramRun Run(const std::string& output, const std::string& options) const
    {
        return RunProgram(VELMORA_RENDER_PROGRAM,
                          Quoted(kLevels + GetParam()) + " " + Quoted(folder_.PathOf(output)) + " "
                                  + options);
    }

    std::string Out(const std::string& name) const { return folder_.PathOf(name); }

    TempFolder folder_;
};

// Each central share and Min/Max printed as numpy's values exactly, and zscale within a
// part in 10^12 of astropy's; the printed texts given back as levels make the same file,
// text chunk included.
TEST_P(RenderFloatLevels, PrintedLevelsAreNumpysAndGiveTheSamePicture)
{
    const QJsonObject want = ExpectedFloatReadings(GetParam());
    ASSERT_FALSE(want.isEmpty());
    const std::pair<const char*, const char*> choices[]
            = {{"minmax", "minmax"}, {"p99.9", "99.9"}, {"p99.5", "99.5"}, {"p99", "99"}, {"p98", "98"}};
    for (const auto& [name, key] : choices) {
        SCOPED_TRACE(name);
        const ProgramRun automatic = Run("auto.png", std::string("--auto ") + name + " --print-levels");
        ASSERT_EQ(automatic.status, 0) << automatic.err;
        const QJsonArray numpy = want["levels"].toObject()[key].toArray();
        EXPECT_EQ(automatic.out,
                  LevelText(numpy[0].toDouble()) + " " + LevelText(numpy[1].toDouble()) + "\n");
        const PhysicalLevels printed = ReadLevels(automatic.out);
        const ProgramRun given = Run("given.png",
                                     "--lower " + Quoted(LevelText(printed.lower)) + " --upper "
                                             + Quoted(LevelText(printed.upper)) + " --print-levels");
        ASSERT_EQ(given.status, 0) << given.err;
        EXPECT_EQ(given.out, automatic.out);
        EXPECT_EQ(FileBytes(Out("given.png")), FileBytes(Out("auto.png")));
        EXPECT_EQ(QImage(QString::fromStdString(Out("auto.png"))).text("Velmora-Levels").toStdString() + "\n",
                  automatic.out);
    }
    const ProgramRun zscale = Run("z.png", "--auto zscale --print-levels");
    ASSERT_EQ(zscale.status, 0) << zscale.err;
    const PhysicalLevels levels = ReadLevels(zscale.out);
    const QJsonArray astropy = want["zscale"].toArray();
    EXPECT_NEAR(levels.lower, astropy[0].toDouble(), 1e-12 * std::max(1.0, std::abs(astropy[0].toDouble())));
    EXPECT_NEAR(levels.upper, astropy[1].toDouble(), 1e-12 * std::max(1.0, std::abs(astropy[1].toDouble())));
}

// The bars' positions follow Min + (Max - Min) (P/100)^2 over the defined range, and the
// picture is the float mapping of those levels: undefined pixels in their own colour,
// the rows as "Flip" (checked as the viewer starts) shows them.
TEST_P(RenderFloatLevels, PositionsSpanTheDefinedRange)
{
    const ProgramRun run = Run("pos.png", "--lower-pos 10 --upper-pos 70 --print-levels");
    ASSERT_EQ(run.status, 0) << run.err;
    Timgbuffer image;
    ASSERT_TRUE(LoadImageFile(image, kLevels + GetParam()).ok);
    const PhysicalLevels levels
            = PhysicalLevelsFromPositions(image.FloatMinValue, image.FloatMaxValue, 10, 70);
    EXPECT_EQ(run.out, LevelText(levels.lower) + " " + LevelText(levels.upper) + "\n");
    const DisplayMapping mapping
            = DisplayMapping::ForLevels(image, levels.lower, levels.upper, 255, Stretch::Linear);
    PaletteColours grey {};
    ASSERT_TRUE(GreyColorTable(grey, false));
    const Palette palette = WithUndefinedColour(MakeDisplayPalette(grey, 0));
    const QImage picture(QString::fromStdString(Out("pos.png")));
    ASSERT_EQ(picture.size(), QSize(image.Width, image.Height));
    bool anyUndefined = false;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // Buffer row y is picture row Height - 1 - y with "Flip" checked.
            const std::uint8_t* pixel
                    = image.Data.get() + (std::int64_t {y} * image.Width + x) * image.BytesPerPixel;
            double value;
            if (image.Format == PixelFormat::Float32) {
                float single;
                std::memcpy(&single, pixel, 4);
                value = single;
            } else {
                std::memcpy(&value, pixel, 8);
            }
            anyUndefined = anyUndefined || std::isnan(value);
            ASSERT_EQ(picture.pixel(x, image.Height - 1 - y), palette.colours[mapping.IndexOfValue(value)])
                    << "at " << x << ", " << y;
        }
    EXPECT_TRUE(anyUndefined);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RenderFloatLevels, testing::ValuesIn(kFloatFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(4, 7);  // float32, float64
                         });

}  // namespace
