// Automatic levels and histograms of images with undefined pixels against astropy and
// numpy: float images with NaN and integer images with a BLANK value, loaded as the viewer
// loads them, with what make_undefined_fixtures.py computed in undefined.json.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <string>
#include <vector>

#include "core/imagefile.h"
#include "display/autolevels.h"
#include "display/floathistogram.h"
#include "display/histogram.h"

namespace {

// The fixture images and undefined.json share this folder, and the trailing slash lets a file name
// be appended directly.
const std::string kLevelsDir = std::string(VELMORA_TEST_DATA_DIR) + "/levels/";

// Reads undefined.json afresh on each call and returns the object under kind, whose keys are image
// file names. A file that cannot be opened gives an empty object, so no fixtures are made.
QJsonObject Expected(const char* kind)
{
    QFile file(QString::fromStdString(kLevelsDir + "undefined.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object()[kind].toObject();
}

// One image of a kind: its file name in kLevelsDir and the values the fixture script computed for
// it.
struct Fixture {
    std::string name;
    QJsonObject expected;
};

// Lets gtest print a fixture parameter by its file name instead of as raw bytes.
void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }

std::vector<Fixture> Fixtures(const char* kind)
{
    std::vector<Fixture> fixtures;
    const QJsonObject images = Expected(kind);
    for (auto it = images.begin(); it != images.end(); ++it)
        fixtures.push_back({it.key().toStdString(), it->toObject()});
    return fixtures;
}

// Test names may hold only letters, digits and underscores, so every other character of the file
// name is dropped; a name like "nan_rows.fits" becomes "nanrowsfits". Two names differing only in
// punctuation would then collide.
std::string TestName(const testing::TestParamInfo<Fixture>& info)
{
    std::string name;
    for (const char c : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// Each automatic choice paired with its key in the fixture's "levels" object; ZScale is left out
// because it is compared within a tolerance or under its own key.
const std::pair<AutoContrast, const char*> kPercentileChoices[] = {
        {AutoContrast::MinMax, "minmax"},   {AutoContrast::Central999, "99.9"},
        {AutoContrast::Central995, "99.5"}, {AutoContrast::Central99, "99"},
        {AutoContrast::Central98, "98"},
};

class UndefinedPixels : public testing::TestWithParam<Fixture> {
protected:
    // An ASSERT failing here stops the test before its body, so a missing file or a size other
    // than the fixture's never reaches the level comparisons.
    void SetUp() override
    {
        ASSERT_TRUE(LoadImageFile(image, kLevelsDir + GetParam().name).ok);
        ASSERT_EQ(image.Width, Want()["width"].toInt());
        ASSERT_EQ(image.Height, Want()["height"].toInt());
    }

    const QJsonObject& Want() const { return GetParam().expected; }

    // Loaded anew for each test; the ZScale loops flip it in place.
    Timgbuffer image;
};

class FloatImageLevels : public UndefinedPixels { };

// Min/Max is the defined range; the central shares are numpy's percentiles to the last
// bit, from the load's levels and from a choice made alone alike.
TEST_P(FloatImageLevels, PercentileChoicesEqualNumpyExactly)
{
    // Integer images belong to BlankImageLevels; this suite is for float formats only.
    ASSERT_NE(image.Format, PixelFormat::Integer);
    // Built once and asked for every choice, then compared with AutomaticLevelsInUnits, which
    // computes a single choice on its own. Both must give numpy's numbers exactly.
    const AutoLevels levels(image);
    const QJsonObject want = Want()["levels"].toObject();
    for (const auto& [choice, key] : kPercentileChoices) {
        const QJsonArray numpy = want[key].toArray();
        for (const PhysicalLevels ours :
             {levels.LevelsInUnits(choice, image, BufferRowOrder::LastFileRowFirst),
              AutomaticLevelsInUnits(image, choice, BufferRowOrder::LastFileRowFirst)}) {
            // EXPECT_EQ on doubles: an exact match, not a tolerance.
            EXPECT_EQ(ours.lower, numpy[0].toDouble()) << key;
            EXPECT_EQ(ours.upper, numpy[1].toDouble()) << key;
        }
    }
}

// zscale of the finite pixels in file row order, the stride counting defined pixels only:
// to a part in 10^12 of astropy's, told the row order the buffer has.
TEST_P(FloatImageLevels, ZScaleEqualsAstropyInEitherRowOrder)
{
    const QJsonArray astropy = Want()["zscale"].toArray();
    for (const BufferRowOrder order : {BufferRowOrder::LastFileRowFirst, BufferRowOrder::FirstFileRowFirst}) {
        SCOPED_TRACE(order == BufferRowOrder::LastFileRowFirst ? "as loaded" : "flipped");
        // The second pass runs on the buffer flipped at the end of the first and is told the
        // opposite order, so both passes describe the same file rows and must give the same
        // zscale.
        const PhysicalLevels levels = AutoLevels(image).LevelsInUnits(AutoContrast::ZScale, image, order);
        // The tolerance is relative with an absolute floor: an expected 5000 allows 5e-9, an
        // expected 0.3 allows 1e-12.
        for (const auto& [ours, theirs] : {std::pair {levels.lower, astropy[0].toDouble()},
                                           std::pair {levels.upper, astropy[1].toDouble()}})
            EXPECT_NEAR(ours, theirs, 1e-12 * std::max(1.0, std::abs(theirs)));
        // The standalone call must agree with AutoLevels exactly, checked on the lower level.
        EXPECT_EQ(AutomaticLevelsInUnits(image, AutoContrast::ZScale, order).lower, levels.lower);
        image.FlipVertical();
    }
}

TEST_P(FloatImageLevels, HistogramEqualsNumpy)
{
    const AutoLevels levels(image);
    const FloatHistogram& histogram = levels.FloatCounts();
    const QJsonObject want = Want()["histogram"].toObject();
    EXPECT_EQ(histogram.first, want["first"].toDouble());
    EXPECT_EQ(histogram.last, want["last"].toDouble());
    std::vector<std::uint64_t> counts;
    // toInteger keeps 64-bit counts that would not fit in an int.
    for (const QJsonValue& count : want["counts"].toArray())
        counts.push_back(static_cast<std::uint64_t>(count.toInteger()));
    EXPECT_EQ(histogram.counts, counts);
}

// The parameter list is read from undefined.json when the tests are registered, before any test
// runs.
INSTANTIATE_TEST_SUITE_P(Fixtures, FloatImageLevels, testing::ValuesIn(Fixtures("floats")), TestName);

class BlankImageLevels : public UndefinedPixels { };

TEST_P(BlankImageLevels, AutomaticLevelsLeaveBlankPixelsOut)
{
    // Without a BLANK value, the image would not test leaving blank pixels out.
    ASSERT_TRUE(image.BlankPixel.has_value());
    const AutoLevels levels(image);
    const QJsonObject want = Want()["levels"].toObject();
    for (const auto& [choice, key] : kPercentileChoices) {
        const QJsonArray numpy = want[key].toArray();
        for (const DisplayLevels ours : {levels.Levels(choice, image, BufferRowOrder::LastFileRowFirst),
                                         AutomaticLevels(image, choice, BufferRowOrder::LastFileRowFirst)}) {
            EXPECT_EQ(ours.lower, numpy[0].toInt()) << key;
            EXPECT_EQ(ours.upper, numpy[1].toInt()) << key;
        }
    }
    // ZScale of integer images is compared exactly, in display units, in both row orders, with the
    // same flip between passes as the float test.
    const QJsonArray zscale = Want()["zscale_levels"].toArray();
    for (const BufferRowOrder order : {BufferRowOrder::LastFileRowFirst, BufferRowOrder::FirstFileRowFirst}) {
        const DisplayLevels ours = levels.Levels(AutoContrast::ZScale, image, order);
        EXPECT_EQ(ours.lower, zscale[0].toInt());
        EXPECT_EQ(ours.upper, zscale[1].toInt());
        image.FlipVertical();
    }
}

TEST_P(BlankImageLevels, HistogramLeavesBlankPixelsOut)
{
    const AutoLevels levels(image);
    const PixelCounts& counts = levels.Counts();
    // Only pixels other than BLANK are counted, so this must equal the fixture's count of defined
    // pixels.
    EXPECT_EQ(counts.count, Want()["defined"].toInteger());
    const ValueHistogram histogram = MakeValueHistogram(counts);
    const QJsonObject want = Want()["histogram"].toObject();
    // The histogram starts at the lowest defined value, which is the fixture's Min/Max lower
    // level.
    EXPECT_EQ(histogram.first, Want()["levels"].toObject()["minmax"].toArray()[0].toInt());
    EXPECT_EQ(histogram.shift, want["shift"].toInt());
    std::vector<std::uint64_t> expected;
    for (const QJsonValue& count : want["counts"].toArray())
        expected.push_back(static_cast<std::uint64_t>(count.toInteger()));
    EXPECT_EQ(histogram.counts, expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BlankImageLevels, testing::ValuesIn(Fixtures("blanks")), TestName);

// An empty fixture list instantiates no cases, so a missing json file or kind would otherwise pass
// silently; this test fails instead.
TEST(UndefinedFixtures, EachKindIsThere)
{
    EXPECT_FALSE(Fixtures("floats").empty());
    EXPECT_FALSE(Fixtures("blanks").empty());
}

}  // namespace
