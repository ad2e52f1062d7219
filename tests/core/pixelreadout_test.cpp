// Pixel readout: FITS pixel positions in either row order, physical values against
// astropy's reading of the same pixels, the status text, and positions without a pixel.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "core/readouttext.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/readoutfixtures.h"

namespace {

// Folder of the BMP fixtures, taken from the VELMORA_TEST_DATA_DIR macro.
const std::string kBmpDir = std::string(VELMORA_TEST_DATA_DIR) + "/bmp/";

// Every value and status text of the fixtures table as LoadFits leaves the buffer (last
// file row first), and again after one FlipVertical (first file row first).
TEST(PixelReadout, ValuesAndStatusTextMatchAstropyInBothRowOrders)
{
    // Keyed by file name. Each entry lists pixels with x, y, the expected physical value and
    // status text, and holds a sky object only for files whose readout has celestial coordinates.
    const QJsonObject table = ReadoutFixtures();
    ASSERT_FALSE(table.isEmpty());
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string name = it.key().toStdString();
        SCOPED_TRACE(name);
        const QJsonObject entry = it->toObject();
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadFits(ReadoutFixturePath(name)));
        // The readout is built once after the load and reused after the flip. Each Read is told
        // the buffer's current row order, so the same x and y must name the same pixel in both
        // passes.
        const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
        // LastFileRowFirst is the layout LoadFits leaves. The FlipVertical at the end of the first
        // pass makes FirstFileRowFirst true for the second.
        for (const BufferRowOrder order :
             {BufferRowOrder::LastFileRowFirst, BufferRowOrder::FirstFileRowFirst}) {
            for (const QJsonValue& pixel : entry["values"].toArray()) {
                const int x = pixel["x"].toInt();
                const int y = pixel["y"].toInt();
                const PixelReadout read = readout.Read(buffer, order, x, y);
                ASSERT_EQ(read.status, ReadoutStatus::Ok) << x << ", " << y;
                EXPECT_EQ(read.x, x);
                EXPECT_EQ(read.y, y);
                EXPECT_EQ(read.value.physical, pixel["value"].toDouble()) << x << ", " << y;
                // A sky position is expected exactly when the fixture entry has a sky object.
                EXPECT_EQ(read.sky.has_value(), entry["sky"].isObject());
                EXPECT_EQ(StatusText(read), pixel["status"].toString().toStdString());
            }
            buffer.FlipVertical();
        }
    }
}

// A 1 × 1 image of the given BITPIX holding one stored value, the scaling cards written into its
// header, and the physical value the readout must show.
struct ScalingCase {
    std::string name;
    int bitpix;
    std::vector<std::string> scalingCards;
    std::int32_t stored;
    double physical;
};

// GoogleTest calls this to name a case in failure output by its name field.
void PrintTo(const ScalingCase& c, std::ostream* out) { *out << c.name; }

class ScaledPixel : public ::testing::TestWithParam<ScalingCase> { };

// The amount the reader added is taken off again exactly, whatever BZERO was.
TEST_P(ScaledPixel, IsBzeroPlusBscaleTimesTheStoredValue)
{
    const ScalingCase& c = GetParam();
    TempFolder folder;
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(folder.Write(
            "pixel.fits", FitsBytes({c.bitpix, 1, 1, {c.stored}, c.scalingCards, std::nullopt}))));
    // The only pixel is at 1, 1, so the row order cannot change which pixel is read.
    const PixelReadout read = ReadoutAfterLoad(buffer, ImageOrigin::Fits)
                                      .Read(buffer, BufferRowOrder::LastFileRowFirst, 1, 1);
    ASSERT_EQ(read.status, ReadoutStatus::Ok);
    EXPECT_EQ(read.value.physical, c.physical);
    // No WCS cards are written, so no sky position is expected.
    EXPECT_FALSE(read.sky);
}

// Each expected value is BZERO + BSCALE × stored. For example, 255 + (−1) × 200 = 55, 32768 + 2 ×
// (−32768) = −32768, 32768 + 0.5 × 3 = 32769.5 and 2147483648 + (−2147483648) = 0.
INSTANTIATE_TEST_SUITE_P(
        Cases, ScaledPixel,
        ::testing::Values(
                ScalingCase {"8-bit BSCALE -1 BZERO 255", 8, {"BSCALE  = -1", "BZERO   = 255"}, 200, 55.0},
                ScalingCase {"16-bit BZERO 32768 BSCALE 2",
                             16,
                             {"BSCALE  = 2", "BZERO   = 32768"},
                             -32768,
                             -32768.0},
                ScalingCase {"16-bit BZERO 32768 BSCALE 0.5",
                             16,
                             {"BSCALE  = 0.5", "BZERO   = 32768"},
                             3,
                             32769.5},
                ScalingCase {"16-bit BZERO -32768", 16, {"BZERO   = -32768"}, 5, -32763.0},
                ScalingCase {"32-bit BZERO 0.5", 32, {"BZERO   = 0.5"}, 7, 7.5},
                ScalingCase {"32-bit BZERO -1.5", 32, {"BZERO   = -1.5"}, -3, -4.5},
                ScalingCase {"32-bit BZERO 2^31", 32, {"BZERO   = 2147483648"}, -2147483647 - 1, 0.0},
                ScalingCase {"32-bit BZERO -2^32 (the amount wraps)",
                             32,
                             {"BZERO   = -4294967296"},
                             5,
                             -4294967291.0},
                ScalingCase {"32-bit BZERO above 2^31 (nothing added)",
                             32,
                             {"BZERO   = 3000000000"},
                             5,
                             3000000005.0},
                ScalingCase {
                        "32-bit BZERO 1000 BSCALE 0.5", 32, {"BSCALE  = 0.5", "BZERO   = 1000"}, 3, 1001.5}));

// The 2 x 2 BMP's top row is blue 1, 2 and its bottom row 3, 4; y counts from the top
// row, as from the first file row of a FITS file. The buffer keeps the FITS file's
// scaling and header through the BMP load, but neither applies.
TEST(PixelReadout, BmpPixelsAreUnscaledAndHaveNoSky)
{
    TempFolder folder;
    // One pixel stored as 10 with BSCALE 2.5, BZERO 1500 and a TAN projection. Under FITS rules it
    // would read 1525 and have a sky position.
    const std::string fits
            = HeaderBlocks({"SIMPLE  =                    T", "BITPIX  =                   16",
                            "NAXIS   =                    2", "NAXIS1  =                    1",
                            "NAXIS2  =                    1", "BSCALE  =                  2.5",
                            "BZERO   =                 1500", "CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'",
                            "CDELT1  = -0.01", "CDELT2  = 0.01", "END"})
            + BigEndian16({10});
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(folder.Write("scaled.fits", fits)));
    // Confirms the sky position exists while the FITS load is current, so its absence after the
    // BMP load is owed to the origin.
    ASSERT_TRUE(ReadoutAfterLoad(buffer, ImageOrigin::Fits)
                        .Read(buffer, BufferRowOrder::LastFileRowFirst, 1, 1)
                        .sky);
    ASSERT_TRUE(buffer.LoadBmp(kBmpDir + "rows_2x2.bmp"));
    // The BMP load leaves BScale at the FITS value, so a readout that applied it would show 2.5 ×
    // blue + 1500 instead of blue.
    ASSERT_EQ(buffer.BScale, 2.5);

    // ImageOrigin::Bmp is what makes the readout ignore the kept scaling and WCS.
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Bmp);
    BufferRowOrder order = BufferRowOrder::LastFileRowFirst;
    // Each flip is matched by Flipped on the order, so the expected blue for every x, y stays the
    // same in both passes.
    for (int flips = 0; flips < 2; ++flips) {
        for (const auto& [x, y, blue] :
             {std::tuple {1, 1, 1}, std::tuple {2, 1, 2}, std::tuple {1, 2, 3}, std::tuple {2, 2, 4}}) {
            const PixelReadout read = readout.Read(buffer, order, x, y);
            ASSERT_EQ(read.status, ReadoutStatus::Ok);
            // y 1 is the top row, so 1, 1 is blue 1 and 1, 2 is blue 3.
            EXPECT_EQ(read.value.physical, blue) << x << ", " << y;
            EXPECT_FALSE(read.value.scaled);
            EXPECT_FALSE(read.sky);
        }
        buffer.FlipVertical();
        order = Flipped(order);
    }
}

// tan.fits is 40 pixels wide and 30 high: 0 and 41 fall outside in x, 0 and 31 in y. The int32
// extremes must also report OutsideImage.
TEST(PixelReadout, PositionsOutsideTheImage)
{
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(ReadoutFixturePath("tan.fits")));
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    for (const auto& [x, y] : {std::pair {0, 1}, std::pair {1, 0}, std::pair {41, 1}, std::pair {1, 31},
                               std::pair {-1, -1}, std::pair {kMin, kMax}, std::pair {kMax, kMin}}) {
        for (const BufferRowOrder order :
             {BufferRowOrder::LastFileRowFirst, BufferRowOrder::FirstFileRowFirst}) {
            const PixelReadout read = readout.Read(buffer, order, x, y);
            EXPECT_EQ(read.status, ReadoutStatus::OutsideImage) << x << ", " << y;
            // The asked position is echoed back even when it is outside, while the status text
            // stays empty.
            EXPECT_EQ(read.x, x);
            EXPECT_EQ(read.y, y);
            EXPECT_FALSE(read.sky);
            EXPECT_EQ(StatusText(read), "");
        }
    }
}

// Nothing loaded, sizes that describe more than the memory, or a pixel size other than
// the load's: no value, and no read outside the pixels.
TEST(PixelReadout, NoImageWhenTheBufferDoesNotMatchTheLoad)
{
    Timgbuffer buffer;
    ASSERT_TRUE(buffer.LoadFits(ReadoutFixturePath("tan.fits")));
    // A default ImageReadout that was never built from a load reports NoImage, although the buffer
    // holds pixels.
    EXPECT_EQ(ImageReadout().Read(buffer, BufferRowOrder::LastFileRowFirst, 1, 1).status,
              ReadoutStatus::NoImage);

    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    // Height now claims more rows than the memory holds, so with this order every y maps past the
    // loaded rows.
    buffer.Height = 1000;  // y 1 is now buffer row 1000
    EXPECT_EQ(readout.Read(buffer, BufferRowOrder::LastFileRowFirst, 1, 1).status, ReadoutStatus::NoImage);
    // In first-row-first order y counts buffer rows directly: y 31 lies beyond the 30 loaded rows,
    // while y 30 still reads.
    EXPECT_EQ(readout.Read(buffer, BufferRowOrder::FirstFileRowFirst, 1, 31).status, ReadoutStatus::NoImage);
    EXPECT_EQ(readout.Read(buffer, BufferRowOrder::FirstFileRowFirst, 1, 30).status, ReadoutStatus::Ok);
    buffer.Height = 30;
    // A pixel size other than the one the readout was built with refuses every read.
    buffer.BytesPerPixel = 4;
    EXPECT_EQ(readout.Read(buffer, BufferRowOrder::LastFileRowFirst, 1, 1).status, ReadoutStatus::NoImage);
}

}  // namespace
