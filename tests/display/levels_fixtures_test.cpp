// Automatic levels, histogram and stretches against astropy and numpy: the FITS fixtures
// of tests/data/levels (and the real images of tests/data/fits/real), loaded as the viewer
// loads them, with what make_fixtures.py computed from them in expected.json; and zscale
// on generated sample sets.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "core/pixelvalue.h"
#include "display/bitmap256.h"
#include "display/autolevels.h"
#include "display/displaymapping.h"
#include "display/histogram.h"
#include "display/zscale.h"
#include "display_scopes.h"
#include "render_reference.h"

namespace {

const std::string kLevelsDir = std::string(VELMORA_TEST_DATA_DIR) + "/levels/";

QJsonObject Expected()
{
    QFile file(QString::fromStdString(kLevelsDir + "expected.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

DisplayLevels LevelsOf(const QJsonValue& pair)
{
    const QJsonArray array = pair.toArray();
    return {static_cast<std::int32_t>(array[0].toInteger()), static_cast<std::int32_t>(array[1].toInteger())};
}

// astropy's unrounded zscale limits, to a part in 10^12 of their size: a closer check
// than the one count the levels are allowed.
void ExpectNearAstropy(long double ours, double astropy, const std::string& what)
{
    const double tolerance = 1e-12 * std::max(1.0, std::abs(astropy));
    EXPECT_NEAR(static_cast<double>(ours), astropy, tolerance) << what;
}

void ExpectWithinOneCount(const DisplayLevels& ours, const DisplayLevels& astropy)
{
    EXPECT_LE(std::abs(std::int64_t {ours.lower} - astropy.lower), 1) << "lower " << ours.lower;
    EXPECT_LE(std::abs(std::int64_t {ours.upper} - astropy.upper), 1) << "upper " << ours.upper;
}

struct Fixture {
    std::string name;
    QJsonObject expected;
};

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    const QJsonObject images = Expected()["images"].toObject();
    for (auto it = images.begin(); it != images.end(); ++it)
        fixtures.push_back({it.key().toStdString(), it->toObject()});
    return fixtures;
}

class LevelsFixture : public testing::TestWithParam<Fixture> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(image.LoadFits(kLevelsDir + GetParam().name));
        ASSERT_EQ(image.Width, GetParam().expected["width"].toInt());
        ASSERT_EQ(image.Height, GetParam().expected["height"].toInt());
    }

    const QJsonObject& Want() const { return GetParam().expected; }

    Timgbuffer image;
};

void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }

TEST_P(LevelsFixture, PercentileChoicesEqualNumpy)
{
    const AutoLevels levels(image);
    const QJsonObject want = Want()["levels"].toObject();
    const std::pair<AutoContrast, const char*> choices[] = {
            {AutoContrast::MinMax, "minmax"},   {AutoContrast::Central999, "99.9"},
            {AutoContrast::Central995, "99.5"}, {AutoContrast::Central99, "99"},
            {AutoContrast::Central98, "98"},
    };
    for (const auto& [choice, key] : choices) {
        const DisplayLevels ours = levels.Levels(choice, image, BufferRowOrder::LastFileRowFirst);
        const DisplayLevels numpy = LevelsOf(want[key]);
        EXPECT_EQ(ours.lower, numpy.lower) << key;
        EXPECT_EQ(ours.upper, numpy.upper) << key;
    }
}

// A load leaves the last file row first; after one flip the first file row is first.
// Told which, zscale samples the same pixels either way.
TEST_P(LevelsFixture, ZScaleEqualsAstropyInEitherRowOrder)
{
    const QJsonArray raw = Want()["zscale"].toArray();
    const DisplayLevels astropy = LevelsOf(Want()["zscale_levels"]);
    for (const BufferRowOrder order : {BufferRowOrder::LastFileRowFirst, BufferRowOrder::FirstFileRowFirst}) {
        SCOPED_TRACE(order == BufferRowOrder::LastFileRowFirst ? "as loaded" : "flipped");
        const ZScaleRange range = ZScaleOfSamples(ZScaleSamples(image, order));
        ExpectNearAstropy(range.lower, raw[0].toDouble(), "lower");
        ExpectNearAstropy(range.upper, raw[1].toDouble(), "upper");
        ExpectWithinOneCount(ZScaleLevels(image, order), astropy);
        ExpectWithinOneCount(AutoLevels(image).Levels(AutoContrast::ZScale, image, order), astropy);
        image.FlipVertical();
    }
}

TEST_P(LevelsFixture, HistogramEqualsNumpyBincount)
{
    const ValueHistogram histogram = MakeValueHistogram(CountPixels(image));
    const QJsonObject want = Want()["histogram"].toObject();
    EXPECT_EQ(histogram.shift, want["shift"].toInt());
    std::vector<std::uint64_t> counts;
    for (const QJsonValue& count : want["counts"].toArray())
        counts.push_back(static_cast<std::uint64_t>(count.toInteger()));
    EXPECT_EQ(histogram.counts, counts);
}

// Every value listed, between the central 99.5 percent levels, along each stretch: within
// one index of astropy's stretch rounded.
TEST_P(LevelsFixture, StretchedIndicesWithinOneOfAstropy)
{
    const QJsonObject want = Want()["stretch"].toObject();
    const auto lower = static_cast<std::int32_t>(want["lower"].toInteger());
    const auto upper = static_cast<std::int32_t>(want["upper"].toInteger());
    const QJsonArray values = want["values"].toArray();
    const std::pair<Stretch, const char*> stretches[]
            = {{Stretch::SquareRoot, "sqrt"}, {Stretch::Logarithmic, "log"}, {Stretch::Asinh, "asinh"}};
    for (const auto& [stretch, key] : stretches) {
        for (const std::int32_t top : {255, 127}) {
            const DisplayMapping mapping(image, lower, upper, top, stretch);
            const QJsonArray indices = want[key].toObject()[QString::number(top)].toArray();
            ASSERT_EQ(indices.size(), values.size());
            for (qsizetype k = 0; k < values.size(); ++k) {
                const std::int64_t value = values[k].toInteger();
                EXPECT_LE(std::abs(mapping.IndexOf(value) - indices[k].toInt()), 1)
                        << key << " top " << top << " value " << value;
            }
        }
    }
}

// The picture between the Min/Max levels numpy found: pixels grow brighter with the value
// the readout shows (so a negative 16-bit pixel is never drawn brighter than a positive
// one), the smallest value black and the largest the top index.
TEST_P(LevelsFixture, PictureBrightensWithTheReadoutValue)
{
    const DisplayLevels minmax = LevelsOf(Want()["levels"].toObject()["minmax"]);
    TBitmap256 bitmap;
    ASSERT_TRUE(bitmap.Render(image, minmax.lower, minmax.upper, display_test::GreyPalette(0)));
    const std::vector<std::uint8_t> indices = display_test::PictureIndices(bitmap);
    const PixelScaling scaling = ScalingAfterLoad(image, ImageOrigin::Fits);
    std::vector<std::pair<double, int>> shown;                               // value, index
    const auto stride = static_cast<std::size_t>(bitmap.Picture().width());  // the index rows' padded width
    for (std::int32_t row = 1; row <= image.Height; ++row)
        for (std::int32_t column = 1; column <= image.Width; ++column)
            shown.emplace_back(PhysicalValue(scaling, image.PixelAddress(column, row)).physical,
                               indices[std::size_t(row - 1) * stride + std::size_t(column - 1)]);
    std::sort(shown.begin(), shown.end());
    const bool flat = minmax.upper <= minmax.lower;
    EXPECT_EQ(shown.front().second, 0);
    EXPECT_EQ(shown.back().second, flat ? 0 : 255);
    for (std::size_t k = 1; k < shown.size(); ++k)
        ASSERT_LE(shown[k - 1].second, shown[k].second)
                << "values " << shown[k - 1].first << " and " << shown[k].first;
}

INSTANTIATE_TEST_SUITE_P(Images, LevelsFixture, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             std::string name;
                             for (const char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST(LevelsFixtures, TheTableIsThere)
{
    const std::vector<Fixture> fixtures = Fixtures();
    EXPECT_GE(fixtures.size(), 12u);
    EXPECT_GE(Expected()["zscale_cases"].toArray().size(), 100);
}

// make_fixtures.py's generator: a 64-bit linear congruential sequence, the upper 31 bits of
// each state; base plus four draws in 0..spread less 2 × spread, and now and then a star.
std::vector<std::int32_t> GeneratedSamples(const QJsonObject& c)
{
    std::uint64_t state = static_cast<std::uint64_t>(c["seed"].toInteger());
    const auto draw = [&state](std::int64_t limit) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(limit + 1));
    };
    const std::int64_t spread = c["spread"].toInteger();
    const std::int64_t starEvery = c["star_every"].toInteger();
    std::vector<std::int32_t> samples;
    for (std::int64_t i = 0; i < c["count"].toInteger(); ++i) {
        std::int64_t value = c["base"].toInteger() - 2 * spread;
        for (int k = 0; k < 4; ++k)
            value += draw(spread);
        if (starEvery > 0 && draw(starEvery - 1) == 0)
            value += draw(c["star_peak"].toInteger());
        samples.push_back(static_cast<std::int32_t>(value));
    }
    return samples;
}

TEST(LevelsFixtures, ZScaleOfGeneratedSamplesEqualsAstropy)
{
    for (const QJsonValue& entry : Expected()["zscale_cases"].toArray()) {
        const QJsonObject c = entry.toObject();
        SCOPED_TRACE("seed " + std::to_string(c["seed"].toInteger()) + ", "
                     + std::to_string(c["count"].toInteger()) + " samples");
        const ZScaleRange range = ZScaleOfSamples(GeneratedSamples(c));
        const QJsonArray astropy = c["zscale"].toArray();
        ExpectNearAstropy(range.lower, astropy[0].toDouble(), "lower");
        ExpectNearAstropy(range.upper, astropy[1].toDouble(), "upper");
    }
}

}  // namespace
