// Headers longer than the card area: every card up to END is read and examined, the data
// unit starts after the END block, and the whole header is listed; checked against
// astropy's reading of files it wrote (tests/data/fits/make_fixtures.py).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/headerrows.h"
#include "core/imgbuffer.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/fitsfixtures.h"

namespace {

const std::string kFitsDir = FitsFixtureDir();

class LongHeader : public testing::TestWithParam<const char*> { };

TEST_P(LongHeader, LoadsAsAstropyReadsIt)
{
    const QJsonObject entry = FitsFixtureEntry(GetParam());
    ASSERT_FALSE(entry.isEmpty());
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + GetParam())) << buffer.LastLoadError;
    EXPECT_EQ(buffer.LastLoadError, "");
    EXPECT_EQ(buffer.CardIndex, entry["end_card"].toInt());
    EXPECT_EQ(buffer.DataOffset, entry["data_offset"].toInt());
    // BZERO 32768 stands beyond card 144 and is applied: the values are astropy's.
    EXPECT_TRUE(buffer.IsUnsigned);
    EXPECT_EQ(buffer.BZero, 0.0);
    const std::vector<std::int64_t> expected = ExpectedPixels(entry);
    EXPECT_EQ(PixelValues(buffer), expected);
    EXPECT_EQ(buffer.MaxValue, *std::max_element(expected.begin(), expected.end()));
    EXPECT_EQ(buffer.MinValue, *std::min_element(expected.begin(), expected.end()));
    // DATE-OBS and TIME-OBS stand beyond card 144; TIME-OBS wins over the earlier UT-START.
    EXPECT_EQ(buffer.ObsText, "2011-2-28 23:59");
    EXPECT_NEAR(buffer.ObsJD, entry["jd"].toDouble(), 1e-8);
}

TEST_P(LongHeader, ListsEveryCardUpToEnd)
{
    const QJsonObject entry = FitsFixtureEntry(GetParam());
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + GetParam()));
    const QJsonArray cards = entry["cards"].toArray();
    ASSERT_EQ(cards.size(), entry["end_card"].toInt());
    const std::string text = buffer.HeaderCards();
    EXPECT_EQ(text.size(), static_cast<std::size_t>(cards.size()) * kCardLength);
    const std::vector<HeaderRow> rows = HeaderRows(text);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(cards.size()));  // no blank cards in these headers
    for (qsizetype i = 0; i < cards.size(); ++i)
        ASSERT_EQ(rows[static_cast<std::size_t>(i)].card, cards[i].toString().toStdString())
                << "card " << i + 1;
    EXPECT_EQ(rows.back().keyword, "END     ");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LongHeader,
                         testing::Values("long145.fits", "long200.fits", "long424.fits"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A header that never ends costs one block of memory while it is read and fails as a
// header cut short does, however many blocks it has.
TEST(LongHeaderFailures, AHeaderThatNeverEndsFails)
{
    TempFolder folder;
    std::vector<std::string> cards = {"SIMPLE  =                    T", "BITPIX  =                   16",
                                      "NAXIS   =                    2", "NAXIS1  =                    2",
                                      "NAXIS2  =                    2"};
    for (int i = 0; i < 40 * kCardsPerBlock; ++i)
        cards.push_back("HISTORY never ending");
    const std::string blocks = HeaderBlocks(cards);
    const std::string path = folder.Write("endless.fits", blocks);
    Timgbuffer buffer;
    EXPECT_FALSE(buffer.LoadFits(path));
    EXPECT_EQ(buffer.LastLoadError, "Der Header endet vor der END-Karte");
    EXPECT_EQ(buffer.DataOffset, static_cast<std::int32_t>(blocks.size())) << "read to the end of the file";
    EXPECT_TRUE(buffer.ExtraHeaderCards.empty());
}

// A longer header replaces the extra cards of an earlier one; a short one leaves none.
TEST(LongHeaderFailures, ExtraCardsBelongToTheLastHeaderRead)
{
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "long424.fits"));
    EXPECT_EQ(buffer.ExtraHeaderCards.size(), static_cast<std::size_t>(12 - 4) * kFitsBlockSize);
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "long200.fits"));
    EXPECT_EQ(buffer.ExtraHeaderCards.size(), static_cast<std::size_t>(6 - 4) * kFitsBlockSize);
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "uint8.fits"));
    EXPECT_TRUE(buffer.ExtraHeaderCards.empty());
    EXPECT_EQ(HeaderRows(buffer.HeaderCards()).back().keyword, "END     ");
}

}  // namespace
