#include "core/bmpimport.h"
#include "core/imgbuffer.h"
#include "core/roworder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/common/case_names.h"
#include "tests/common/files.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(VELMORA_TEST_DATA_DIR) + "/bmp/" + name; }

std::vector<std::uint16_t> BufferRow(const Timgbuffer& buffer, std::int32_t row)
{
    std::vector<std::uint16_t> values(static_cast<std::size_t>(buffer.Width));
    buffer.GetRow(row, values.data());
    return values;
}

// Buffer rows from row 1 on. After the import row 1 holds the picture's bottom row.
using Rows = std::vector<std::vector<std::uint16_t>>;

struct PictureCase {
    std::string file;
    Rows bufferRows;
    std::int32_t maxValue, minValue;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.file; }

class BmpLoad : public ::testing::TestWithParam<PictureCase> { };

TEST_P(BmpLoad, BlueOfEachPixelWithTheBottomRowFirst)
{
    const PictureCase& c = GetParam();
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadBmp(Fixture(c.file)));
    EXPECT_EQ(buffer.FileName, Fixture(c.file));
    ASSERT_EQ(buffer.Height, static_cast<std::int32_t>(c.bufferRows.size()));
    ASSERT_EQ(buffer.Width, static_cast<std::int32_t>(c.bufferRows[0].size()));
    EXPECT_EQ(buffer.BytesPerPixel, 2);
    for (std::size_t row = 0; row < c.bufferRows.size(); ++row)
        EXPECT_EQ(BufferRow(buffer, static_cast<std::int32_t>(row + 1)), c.bufferRows[row])
                << "row " << row + 1;
    EXPECT_EQ(buffer.MaxValue, c.maxValue);
    EXPECT_EQ(buffer.MinValue, c.minValue);
}

// Asked for the file's first row first, the same pixels come with the picture's top row
// first: the rows above reversed, whichever path (own rows or the decoder) read them.
TEST_P(BmpLoad, BlueOfEachPixelWithTheTopRowFirstWhenAsked)
{
    const PictureCase& c = GetParam();
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadBmp(Fixture(c.file), BufferRowOrder::FirstFileRowFirst));
    ASSERT_EQ(buffer.Height, static_cast<std::int32_t>(c.bufferRows.size()));
    ASSERT_EQ(buffer.Width, static_cast<std::int32_t>(c.bufferRows[0].size()));
    EXPECT_EQ(buffer.BytesPerPixel, 2);
    for (std::size_t row = 0; row < c.bufferRows.size(); ++row)
        EXPECT_EQ(BufferRow(buffer, static_cast<std::int32_t>(row + 1)),
                  c.bufferRows[c.bufferRows.size() - 1 - row])
                << "row " << row + 1;
    EXPECT_EQ(buffer.MaxValue, c.maxValue);
    EXPECT_EQ(buffer.MinValue, c.minValue);
}

INSTANTIATE_TEST_SUITE_P(
        Fixtures, BmpLoad,
        ::testing::Values(
                // Blue 10 green 20 red 30, white, black.
                PictureCase {"bgr_10_20_30.bmp", {{10, 255, 0}}, 255, 0},
                // Top row blue 1, 2 and bottom row 3, 4, whatever the row order or header of the file.
                PictureCase {"rows_2x2.bmp", {{3, 4}, {1, 2}}, 4, 1},
                PictureCase {"rows_2x2_topdown.bmp", {{3, 4}, {1, 2}}, 4, 1},
                PictureCase {"rows_2x2_v5.bmp", {{3, 4}, {1, 2}}, 4, 1},
                // Rows of 15 bytes padded to 16: the padding is never taken as a pixel.
                PictureCase {"padded_5x3.bmp",
                             {{20, 21, 22, 23, 24}, {10, 11, 12, 13, 14}, {0, 1, 2, 3, 4}},
                             24,
                             0},
                // Other depths: the blue of each pixel's colour.
                PictureCase {"palette8_4x2.bmp", {{160, 200, 240, 255}, {0, 40, 80, 120}}, 255, 0},
                // Qt widens a 5-bit channel by shifting it: full blue 31 becomes 248.
                PictureCase {"rgb555_2x2.bmp", {{0, 248}, {248, 0}}, 248, 0},
                // Run-length coded 8 bits per pixel: blue 10 * row + 3 * column from the top.
                PictureCase {"rle8_4x3.bmp", {{20, 23, 26, 29}, {10, 13, 16, 19}, {0, 3, 6, 9}}, 29, 0}),
        [](const auto& info) { return CaseName(info.param.file.substr(0, info.param.file.find('.'))); });

// A buffer holding an earlier picture, to see that a refused file leaves it alone.
void FillEarlierPicture(Timgbuffer& buffer)
{
    ASSERT_EQ(buffer.Allocate(2, 1, 2), 0);
    buffer.SetPixel(1, 1, 77);
    buffer.SetPixel(2, 1, 99);
    buffer.ComputeRange();
    buffer.FileName = "/images/earlier.fit";
    buffer.ObsText = "2020-1-2 3:4:6";
    buffer.ObsJD = 2458850.5;
}

TEST(BmpLoadRefused, LeavesTheBufferAsItWas)
{
    const std::string refused[] = {
            Fixture("missing.bmp"),
            Fixture("png_named.bmp"),  // a PNG is not decoded as one
            Fixture("text_named.bmp"),
            Fixture("truncated_5x3.bmp"),  // cut off inside its pixels
            Fixture("zero_width.bmp"),     // no pixels
            Fixture(""),                   // a directory
    };
    for (const std::string& name : refused) {
        Timgbuffer buffer;
        FillEarlierPicture(buffer);
        const std::uint8_t* pixels = buffer.Data.get();
        EXPECT_FALSE(buffer.LoadBmp(name)) << name;
        EXPECT_EQ(buffer.Data.get(), pixels) << name;
        EXPECT_EQ(buffer.Width, 2) << name;
        EXPECT_EQ(buffer.Height, 1) << name;
        EXPECT_EQ(BufferRow(buffer, 1), (std::vector<std::uint16_t> {77, 99})) << name;
        EXPECT_EQ(buffer.MaxValue, 99) << name;
        EXPECT_EQ(buffer.MinValue, 77) << name;
        EXPECT_EQ(buffer.FileName, "/images/earlier.fit") << name;
        EXPECT_EQ(buffer.ObsText, "2020-1-2 3:4:6") << name;
        EXPECT_EQ(buffer.ObsJD, 2458850.5) << name;
    }
}

TEST(BmpLoadRefused, QtAloneWouldAcceptTheTruncatedFile)
{
    // Why the import measures the file itself: the decoder fills the missing bytes.
    QImageReader reader(QString::fromStdString(Fixture("truncated_5x3.bmp")), "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    EXPECT_FALSE(reader.read().isNull());
    EXPECT_FALSE(BmpFileIsComplete(Fixture("truncated_5x3.bmp")));
    EXPECT_TRUE(BmpFileIsComplete(Fixture("padded_5x3.bmp")));
}

TEST(BmpLoad, WorksWithoutAnyQtApplicationObject)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Timgbuffer buffer;
    EXPECT_TRUE(buffer.LoadBmp(Fixture("rows_2x2.bmp")));
}

TEST(BmpLoad, KeepsTheFitsFieldsOfTheBuffer)
{
    Timgbuffer buffer;
    SetHeaderCard(buffer.Header, "OBJECT", "'M31     '");
    SetHeaderCard(buffer.Header, "BITPIX", "-32");
    buffer.BZero = 32768.0;
    buffer.BScale = 2.5;
    buffer.IsUnsigned = false;
    buffer.DataOffset = 5760;
    buffer.CardIndex = 11;
    const HeaderCardArea header = buffer.Header;
    ASSERT_TRUE(buffer.LoadBmp(Fixture("rows_2x2.bmp")));
    EXPECT_EQ(buffer.Header, header);
    EXPECT_EQ(buffer.BZero, 32768.0);
    EXPECT_EQ(buffer.BScale, 2.5);
    EXPECT_FALSE(buffer.IsUnsigned);
    EXPECT_EQ(buffer.DataOffset, 5760);
    EXPECT_EQ(buffer.CardIndex, 11);
    EXPECT_EQ(buffer.MaxValue, 4);
    EXPECT_EQ(buffer.MinValue, 1);
}

class BmpObservationTime : public ::testing::Test {
protected:
    // Sets the copy's modification time to a local date and time.
    void Touch(int year, int month, int day, int hour, int minute, int second, long nanoseconds)
    {
        std::tm local {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&local), nanoseconds}, {std::mktime(&local), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, copy_.c_str(), times, 0), 0);
    }

    TempFolder folder_;
    const std::string copy_ = folder_.Write("picture.bmp", ReadWholeFile(Fixture("rows_2x2.bmp")));
};

TEST_F(BmpObservationTime, ComesFromTheModificationTimeInTwoSecondSteps)
{
    struct Case {
        int year, month, day, hour, minute, second;
        long nanoseconds;
        std::string text;
        double jd;  // from exact rational arithmetic with the same roundings
    };
    const Case cases[] = {
            {2001, 3, 7, 9, 5, 4, 0, "2001-3-7 9:5:4", 0x1.2b503f0734b79p+21},
            {2001, 3, 7, 9, 5, 5, 700000000, "2001-3-7 9:5:4",
             0x1.2b503f0734b79p+21},  // odd second truncated
            {2023, 12, 31, 23, 59, 59, 999999999, "2023-12-31 23:59:58", 0x1.2c54b3fff3dd2p+21},
            {1999, 12, 31, 0, 0, 1, 0, "1999-12-31 0:0:0", 2451543.5},
    };
    for (const Case& c : cases) {
        Touch(c.year, c.month, c.day, c.hour, c.minute, c.second, c.nanoseconds);
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadBmp(copy_));
        EXPECT_EQ(buffer.ObsText, c.text);
        EXPECT_EQ(buffer.ObsJD, c.jd) << c.text;
    }
}

TEST_F(BmpObservationTime, AnUnreadableTimeIsReported)
{
    FileStamp stamp;
    stamp.year = 1234;
    EXPECT_FALSE(FileModificationStamp(folder_.PathOf("missing.bmp"), stamp));
    Touch(2001, 3, 7, 9, 5, 4, 0);
    ASSERT_TRUE(FileModificationStamp(copy_, stamp));
    EXPECT_EQ(StampText(stamp), "2001-3-7 9:5:4");
    EXPECT_EQ(stamp.millisecond, 0);
}

}  // namespace
