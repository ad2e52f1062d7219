// One observation-time builder for a header's DATE-OBS and TIME-OBS and for a BMP file's
// modification time: the same moment gives the same Julian date either way.
#include <gtest/gtest.h>

#include "core/bmpimport.h"
#include "core/observationtime.h"
#include "tests/common/fitsfiles.h"

namespace {

TEST(ObservationTime, AHeaderAndAFileStampOfOneMomentGiveOneJulianDate)
{
    // From exact rational arithmetic with the builder's roundings (as the BMP import's test).
    constexpr double kJd = 0x1.2b503f0734b79p+21;
    const ObservationParts header = ObservationOfCards(ValueCard("DATE-OBS", "'2001-03-07'")
                                                       + ValueCard("TIME-OBS", "'09:05:04'") + Card("END"));
    FileStamp stamp;
    stamp.year = 2001;
    stamp.month = 3;
    stamp.day = 7;
    stamp.hour = 9;
    stamp.minute = 5;
    stamp.second = 4;
    EXPECT_EQ(ObservationJD(header), kJd);
    EXPECT_EQ(ObservationJD(StampParts(stamp)), kJd);
    // Only the text differs: a header's time to the minute, a file's to the second.
    Timgbuffer fromHeader;
    SetObservationTime(fromHeader, header);
    EXPECT_EQ(fromHeader.ObsText, "2001-3-7 9:5");
    EXPECT_EQ(fromHeader.ObsJD, kJd);
    EXPECT_EQ(StampText(stamp), "2001-3-7 9:5:4");
}

TEST(ObservationTime, TheTextToTheSecondShowsWholeSeconds)
{
    struct Case {
        ObservationParts parts;
        const char* minute;
        const char* second;
    };
    const Case cases[] = {
            {{2023, 12, 31, 23, 59, 58.75f}, "2023-12-31 23:59", "2023-12-31 23:59:58"},
            {{0, 0, 0, 0, 0, 0.0f}, "0-0-0 0:0", "0-0-0 0:0:0"},  // no DATE-OBS
            {{1923, 5, 17, 0, 0, 0.5f}, "1923-5-17 0:0", "1923-5-17 0:0:0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObservationText(c.parts, ObsTextPrecision::Minute), c.minute);
        EXPECT_EQ(ObservationText(c.parts, ObsTextPrecision::Second), c.second);
    }
}

}  // namespace
