// LoadFits against astropy: the fixtures of tests/data/fits (written by make_fixtures.py)
// and three real images, with what astropy read from them in fixtures.json.
#include <gtest/gtest.h>

#include <QJsonObject>

#include <algorithm>

#include "core/headerrows.h"
#include "core/imgbuffer.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/fitsfixtures.h"

namespace {

// Read once, when the tests start; every test appends its file names to this string directly.
const std::string kFitsDir = FitsFixtureDir();

TEST(FitsFixtures, TheTableIsThere)
{
    const QJsonObject table = FitsFixtureTable();
    EXPECT_GE(table.size(), 15);
    EXPECT_TRUE(table.contains("real/sip-wcs.fits"));
}

// Every integer fixture loads as astropy reads it, whatever the length of its header.
TEST(FitsFixtures, IntegerImagesMatchAstropy)
{
    const QJsonObject table = FitsFixtureTable();
    int compared = 0;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QJsonObject entry = it->toObject();
        // A negative BITPIX marks the floating-point fixtures, which the reader refuses; those are
        // checked in their own test.
        if (entry["bitpix"].toInt() < 0)
            continue;
        const std::string name = it.key().toStdString();
        SCOPED_TRACE(name);
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadFits(kFitsDir + name));
        ++compared;
        const double bzero = entry["bzero"].toDouble(0.0);
        // A 16-bit file with BZERO 32768 loads as unsigned with the offset folded into the pixels,
        // so the buffer reports BZero 0; any other BZERO stays as the file states it.
        const bool unsigned16 = entry["bitpix"].toInt() == 16 && bzero == 32768.0;
        EXPECT_EQ(buffer.Width, entry["width"].toInt());
        EXPECT_EQ(buffer.Height, entry["height"].toInt());
        EXPECT_EQ(buffer.BytesPerPixel, entry["bitpix"].toInt() / 8);
        EXPECT_EQ(buffer.DataOffset, entry["data_offset"].toInt());
        EXPECT_EQ(buffer.CardIndex, entry["end_card"].toInt());
        EXPECT_EQ(buffer.IsUnsigned, unsigned16);
        EXPECT_EQ(buffer.BZero, unsigned16 ? 0.0 : bzero);
        EXPECT_EQ(buffer.BScale, entry["bscale"].toDouble(1.0));
        // Max and min come from astropy's pixels, so the reader's range must agree with the values
        // themselves.
        const std::vector<std::int64_t> expected = ExpectedPixels(entry);
        EXPECT_EQ(PixelValues(buffer), expected);
        EXPECT_EQ(buffer.MaxValue, *std::max_element(expected.begin(), expected.end()));
        EXPECT_EQ(buffer.MinValue, *std::min_element(expected.begin(), expected.end()));
    }
    // The count fails the test if the table lists fewer integer fixtures than expected, where the
    // loop alone would pass without checking anything.
    EXPECT_EQ(compared, 16);
}

TEST(FitsFixtures, FloatingPointImagesAreRefused)
{
    for (const char* name : {"float32.fits", "float64.fits"}) {
        Timgbuffer buffer;
        EXPECT_FALSE(buffer.LoadFits(kFitsDir + name)) << name;
        EXPECT_EQ(buffer.CardIndex, 2) << name;  // BITPIX is the second card
    }
}

TEST(FitsFixtures, ObservationTimeFromDateObsWithTimeObsOrUtStart)
{
    // Both fixtures carry the same date and time, given by one time card or the other; JD
    // 2452918.0 is noon UT of 2003-10-05, and 21:07:30 lies 9.125 hours after it.
    for (const char* name : {"uint16_bzero32768.fits", "int16.fits"}) {
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadFits(kFitsDir + name));
        EXPECT_EQ(buffer.ObsText, "2003-10-5 21:7") << name;
        EXPECT_DOUBLE_EQ(buffer.ObsJD, 2452918.0 + 9.125 / 24) << name;  // 2003-10-05 21:07:30 UT
    }
    Timgbuffer real;
    ASSERT_TRUE(real.LoadFits(kFitsDir + "real/sip-wcs.fits"));
    EXPECT_EQ(real.ObsText, "2011-9-1 0:0");  // the time after the T is not read
    // 2455805.5 is the midnight that starts 2011-09-01, since only the date part is taken.
    EXPECT_EQ(real.ObsJD, 2455805.5);
}

// END as card 145 is beyond the card area: the header's fifth block is read too, and
// the data unit starts after it, as astropy reads it.
TEST(FitsFixtures, HeaderLongerThanFourBlocks)
{
    const QJsonObject entry = FitsFixtureEntry("header145.fits");
    Timgbuffer buffer;
    // 145 cards need five blocks of 36 cards, so the data unit starts at 5 x 2880 = 14400.
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "header145.fits"));
    EXPECT_EQ(buffer.DataOffset, 14400);
    EXPECT_EQ(buffer.CardIndex, 145);
    EXPECT_EQ(PixelValues(buffer), ExpectedPixels(entry));
}

TEST(FitsFixtures, ThreeDimensionalFileGivesItsFirstPlane)
{
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "cube_int16.fits"));
    // Rows come out reversed, so the first buffer value is the last file row of plane 1.
    EXPECT_EQ(PixelValues(buffer).front(), -4);   // plane 1, file row 5, column 1
    EXPECT_EQ(PixelValues(buffer).back(), -158);  // plane 1, file row 1, column 7
}

TEST(FitsFixtures, HeaderCardsAreStoredAsTheFileHasThem)
{
    const std::string file = ReadWholeFile(kFitsDir + "real/sip-wcs.fits");
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "real/sip-wcs.fits"));
    // The stored header area is compared byte for byte with the file's first kHeaderSize bytes,
    // blank padding included.
    EXPECT_EQ(std::string(buffer.Header.begin(), buffer.Header.end()), file.substr(0, kHeaderSize));
}

TEST(FitsFixtures, RealHeadersListedAsTheHeaderWindowShowsThem)
{
    struct Case {
        const char* name;
        std::size_t rows;
    };
    // Each count includes the END row, which every list ends with.
    for (const Case c :
         {Case {"real/sip-wcs.fits", 129}, Case {"real/scale.fits", 37}, Case {"real/checksum.fits", 29}}) {
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadFits(kFitsDir + c.name));
        const std::vector<HeaderRow> rows = HeaderRows(buffer.Header);
        EXPECT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_EQ(rows.back().keyword, "END     ") << c.name;
    }

    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(kFitsDir + "real/sip-wcs.fits"));
    const std::vector<HeaderRow> rows = HeaderRows(buffer.Header);
    // The value keeps its quotes and the blank before the slash; the comment keeps its leading
    // blank and trailing padding.
    EXPECT_EQ(rows[6].keyword, "DATE-OBS");
    EXPECT_EQ(rows[6].value, "'2011-09-01T02:09:05' ");
    EXPECT_EQ(rows[6].comment, " YYYY-MM-DDThh:mm:ss observation start, UT     ");
    EXPECT_EQ(rows[49].keyword, "HISTORY ");  // a "/" in a history text splits it
    EXPECT_EQ(rows[49].value, "tcraig");
    EXPECT_EQ(rows[49].comment, "ast390/raw/2011/2011-08-31/sa110sf2-001std_b.fit because of Val");
}

}  // namespace
