// Real files from Debian packages and astropy-made files of every kind, through the one
// entry point, against what astropy reads from them (FILE.json beside each file): which
// HDU opens, the image list, sizes, every stored pixel's physical value through the
// readout, the range of the defined values and sky positions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/imagefile.h"
#include "core/pixelreadout.h"
#include "tests/common/case_names.h"

namespace {

// The folders of kCases lie below this, and each file's reading lies beside it under the file's
// name plus ".json".
const std::string kDataDir = std::string(VELMORA_TEST_DATA_DIR) + "/";

// Where this program knowingly reads a file otherwise than astropy.
enum class Difference {
    None,
    // A tile-compressed image is listed under its table's EXTNAME, COMPRESSED_IMAGE (as
    // astropy's HDU name has it); the reading holds the image header's EXTNAME, which
    // astropy leaves empty.
    CompressedImageName,
    // LoadFits's integer range counts the BLANK pixels: MinValue is the BLANK value.
    BlankInIntegerRange,
    // wcslib rejects CRDER1/CRDER2 = 'nan' (a string for a number); a header with a rejected
    // WCS keyword gives no sky position, where astropy warns and goes on.
    NoSkyAfterRejectedKeyword,
};

struct Case {
    // The folder below the test data directory; EveryFileIsListed matches it against the folders
    // it scans.
    const char* folder;
    const char* file;
    const char* reason = nullptr;  // how a file the program refuses says why: the beginning
    // Only ExpectImageList, ExpectPlane and ExpectSky read this, each acting only on its own kind
    // of difference.
    Difference difference = Difference::None;
};

// Every image file of both folders; a file added there without a line here fails
// EveryFileIsListed.
const Case kCases[] = {
        {"otherimages", "bad_ztile_large.fits", "HDU 1 ist beschädigt (cfitsio: "},
        {"otherimages", "bad_ztile_zero.fits",
         "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
        {"otherimages", "blank_ext.fits"},
        {"otherimages", "blank_primary.fits", nullptr, Difference::BlankInIntegerRange},
        {"otherimages", "bscale_bzero_ext.fits"},
        {"otherimages", "cube_float32.fits"},
        {"otherimages", "cube_int16.fits"},
        {"otherimages", "empty_primary_one_ext.fits"},
        {"otherimages", "empty_primary_several_ext.fits"},
        {"otherimages", "float32.fits.gz"},
        {"otherimages", "float32_nan.fits"},
        {"otherimages", "float64_nan.fits"},
        {"otherimages", "inherit_wcs.fits"},
        {"otherimages", "int64.fits"},
        {"otherimages", "one_dimensional.fits", "Die Datei enthält kein Bild"},
        {"otherimages", "short_ext_data.fits",
         "Die Bilddaten sind unvollständig: 2244 Bytes erwartet, 1000 gefunden"},
        {"otherimages", "table_only.fits", "Die Datei enthält kein Bild"},
        {"otherimages", "tiled_gzip_1_float32.fits", nullptr, Difference::CompressedImageName},
        {"otherimages", "tiled_gzip_2.fits", nullptr, Difference::CompressedImageName},
        {"otherimages", "tiled_hcompress_1.fits", nullptr, Difference::CompressedImageName},
        {"otherimages", "tiled_plio_1.fits", nullptr, Difference::CompressedImageName},
        {"otherimages", "tiled_rice_1.fits", nullptr, Difference::CompressedImageName},
        {"otherimages", "truncated.fits.gz", "Die gzip-Datei ist beschädigt"},
        {"realfiles", "comp.fits", nullptr, Difference::CompressedImageName},
        {"realfiles", "compressed_image.fits", nullptr, Difference::CompressedImageName},
        {"realfiles", "dss.14.29.56-62.41.05.fits.gz"},
        {"realfiles", "equatorial_3d.fits"},
        {"realfiles", "fermi_counts.fits.gz"},
        {"realfiles", "flat-mef.fits"},
        {"realfiles", "galactic_2d.fits"},
        {"realfiles", "gzip_test.fit.gz"},
        {"realfiles", "o4sp040b0_raw.fits"},
        {"realfiles", "resampled_hmi.fits", nullptr, Difference::NoSkyAfterRejectedKeyword},
        {"realfiles", "scale.fits"},
        {"realfiles", "tst0009.fits"},
};

std::string PathOf(const Case& c) { return kDataDir + c.folder + "/" + c.file; }

QJsonObject Reading(const Case& c)
{
    QFile file(QString::fromStdString(PathOf(c) + ".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// How close a physical value must be to astropy's: float64 pixels and whole numbers from
// integer images exactly, float32 pixels to float precision, other values of scaled
// integer images (which astropy computes in float32) within two float steps.
bool SameValue(double got, double want, std::int32_t bitpix)
{
    // For float32, a double result and astropy's value pass when both round to the same float. A
    // non-whole scaled value such as 1.5 passes within 1.5 × 2 × FLT_EPSILON.
    if (bitpix == -32)
        return static_cast<float>(got) == static_cast<float>(want);
    // Expected values that are whole numbers are compared exactly, whatever the scaling.
    if (bitpix == -64 || std::floor(want) == want)
        return got == want;
    return std::abs(got - want) <= 2 * FLT_EPSILON * std::abs(want);
}

// The physical value of an integer image's held range end (MinValue or MaxValue).
PixelValue PhysicalOfHeld(const PixelScaling& scaling, std::int32_t held)
{
    // The held value is cut to the pixel size and laid out in the host's byte order, as a buffer
    // pixel is, before PhysicalValue applies the scaling; a held 65535 with 2-byte pixels becomes
    // the bytes of the uint16 65535.
    std::uint8_t bytes[4] = {};
    if (scaling.bytesPerPixel == 1) {
        bytes[0] = static_cast<std::uint8_t>(held);
    } else if (scaling.bytesPerPixel == 2) {
        const auto value = static_cast<std::uint16_t>(held);
        std::memcpy(bytes, &value, sizeof value);
    } else {
        std::memcpy(bytes, &held, sizeof held);
    }
    return PhysicalValue(scaling, bytes);
}

// One plane as astropy read it: every value (row-major from the first file row) or, for
// large planes, samples with the count and sum of the defined values.
struct PlaneReading {
    QJsonArray values;
    QJsonArray samples;
    QJsonObject totals;  // defined_count, defined_sum, min, max
};

PlaneReading PlaneOf(const QJsonObject& hdu, int plane)
{
    // A cube's reading lists its planes in plane_values, with plane 1 at index 0. A single plane's
    // reading holds the same keys in the HDU object itself, and the chosen source also serves as
    // the totals.
    const QJsonObject source
            = hdu.contains("plane_values") ? hdu["plane_values"].toArray()[plane - 1].toObject() : hdu;
    return {source["values"].toArray(), source["samples"].toArray(), source};
}

class AstropyReadings : public testing::TestWithParam<Case> { };

void ExpectImageList(const std::vector<ImageHdu>& images, const QJsonArray& expected, Difference difference)
{
    // The sizes must match first, because the loop indexes both lists with k.
    ASSERT_EQ(images.size(), static_cast<std::size_t>(expected.size()));
    for (std::size_t k = 0; k < images.size(); ++k) {
        const QJsonObject want = expected[static_cast<int>(k)].toObject();
        EXPECT_EQ(images[k].index, want["hdu"].toInt());
        // Astropy's name must be empty here and the image must be tile-compressed, so this
        // difference cannot hide an ordinary name mismatch.
        if (difference == Difference::CompressedImageName) {
            EXPECT_TRUE(images[k].tileCompressed);
            EXPECT_EQ(want["name"].toString(), "");
            EXPECT_EQ(images[k].name, "COMPRESSED_IMAGE");
        } else {
            EXPECT_EQ(images[k].name, want["name"].toString().toStdString());
        }
        EXPECT_EQ(images[k].bitpix, want["bitpix"].toInt());
        std::vector<std::int64_t> axes;
        for (const QJsonValue& axis : want["naxis"].toArray())
            axes.push_back(axis.toInteger());
        EXPECT_EQ(images[k].axes, axes) << "HDU " << images[k].index;
    }
}

// The plane in buffer against astropy's reading of it.
void ExpectPlane(const Timgbuffer& buffer, const PlaneReading& want, std::int32_t bitpix,
                 Difference difference)
{
    // One readout serves every read of the plane. Reads use the row order LoadImageFile was given,
    // so coordinates worked out from astropy's row-major list address the same pixel.
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    const auto read = [&](std::int32_t x, std::int32_t y) {
        const PixelReadout pixel = readout.Read(buffer, BufferRowOrder::LastFileRowFirst, x, y);
        // Every read must succeed, undefined pixels included: they must come back with status Ok
        // and defined false.
        EXPECT_EQ(pixel.status, ReadoutStatus::Ok) << x << "," << y;
        return pixel.value;
    };
    const auto expectValue
            = [&](const PixelValue& got, const QJsonValue& value, std::int32_t x, std::int32_t y) {
                  // A null in the reading stands for an undefined pixel, which the reader must
                  // report as undefined rather than as any number.
                  if (value.isNull()) {
                      EXPECT_FALSE(got.defined) << "pixel " << x << "," << y << " holds " << got.physical;
                      return;
                  }
                  EXPECT_TRUE(got.defined) << "pixel " << x << "," << y;
                  EXPECT_TRUE(SameValue(got.physical, value.toDouble(), bitpix))
                          << "pixel " << x << "," << y << ": " << got.physical << " for " << value.toDouble();
              };
    const std::int32_t width = buffer.Width;
    if (!want.values.isEmpty()) {
        ASSERT_EQ(want.values.size(), static_cast<qsizetype>(width) * buffer.Height);
        for (qsizetype k = 0; k < want.values.size(); ++k) {
            // Coordinates are 1-based: width 3 and k = 4 give x = 2 and y = 2.
            const auto x = static_cast<std::int32_t>(k % width + 1),
                       y = static_cast<std::int32_t>(k / width + 1);
            expectValue(read(x, y), want.values[k], x, y);
        }
    } else {
        // Large planes list only samples, so the count and sum of all defined pixels are checked
        // against the totals to cover the rest.
        ASSERT_FALSE(want.samples.isEmpty());
        for (const QJsonValue& item : want.samples) {
            const QJsonObject sample = item.toObject();
            const std::int32_t x = sample["x"].toInt(), y = sample["y"].toInt();
            expectValue(read(x, y), sample["value"], x, y);
        }
        std::int64_t count = 0;
        double sum = 0.0;
        for (std::int32_t y = 1; y <= buffer.Height; ++y)
            for (std::int32_t x = 1; x <= width; ++x)
                if (const PixelValue value = read(x, y); value.defined) {
                    ++count;
                    sum += value.physical;
                }
        EXPECT_EQ(count, want.totals["defined_count"].toInteger());
        const double wantSum = want.totals["defined_sum"].toDouble();
        // The tolerance is relative to the expected sum, so an expected sum of 0 must be met
        // exactly.
        EXPECT_NEAR(sum, wantSum, 1e-9 * std::abs(wantSum));
    }
    const double low = want.totals["min"].toDouble(), high = want.totals["max"].toDouble();
    // Float buffers have their range compared directly. Integer buffers hold raw MinValue and
    // MaxValue, which are turned into physical values first.
    if (buffer.Format != PixelFormat::Integer) {
        EXPECT_TRUE(SameValue(buffer.FloatMinValue, low, bitpix)) << buffer.FloatMinValue << " for " << low;
        EXPECT_TRUE(SameValue(buffer.FloatMaxValue, high, bitpix)) << buffer.FloatMaxValue << " for " << high;
        return;
    }
    const PixelScaling scaling = ScalingAfterLoad(buffer, ImageOrigin::Fits);
    const PixelValue min = PhysicalOfHeld(scaling, buffer.MinValue),
                     max = PhysicalOfHeld(scaling, buffer.MaxValue);
    // With BLANK counted in the range, the minimum is the BLANK value itself, so it is not
    // compared with astropy's minimum.
    if (difference == Difference::BlankInIntegerRange) {
        ASSERT_TRUE(buffer.BlankPixel);
        EXPECT_EQ(buffer.MinValue, *buffer.BlankPixel);
    } else {
        EXPECT_TRUE(min.defined && SameValue(min.physical, low, bitpix)) << min.physical << " for " << low;
    }
    EXPECT_TRUE(max.defined && SameValue(max.physical, high, bitpix)) << max.physical << " for " << high;
}

void ExpectSky(const Timgbuffer& buffer, const QJsonArray& sky, Difference difference)
{
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    // No sky position at all is expected here, so the listed points are not checked.
    if (difference == Difference::NoSkyAfterRejectedKeyword) {
        EXPECT_FALSE(readout.Wcs().HasSky());
        return;
    }
    for (const QJsonValue& item : sky) {
        const QJsonArray pixel = item["pixel"].toArray(), world = item["world"].toArray();
        const double x = pixel[0].toDouble(), y = pixel[1].toDouble();
        const std::optional<SkyPosition> got = readout.Wcs().PixelToSky(x, y);
        ASSERT_TRUE(got) << "no sky position at " << x << "," << y;
        // remainder brings the difference into -180 to 180, so 359.9999999 against 0 counts as
        // -0.0000001.
        const double longitude = std::remainder(got->longitude - world[0].toDouble(), 360.0);
        EXPECT_NEAR(longitude, 0.0, 1e-6) << "longitude at " << x << "," << y;
        EXPECT_NEAR(got->latitude, world[1].toDouble(), 1e-6) << "latitude at " << x << "," << y;
    }
}

TEST_P(AstropyReadings, LoadsAsAstropyReads)
{
    const Case& c = GetParam();
    const QJsonObject reading = Reading(c);
    ASSERT_FALSE(reading.isEmpty()) << "no reading beside " << c.file;
    Timgbuffer buffer;
    const ImageLoadResult result = LoadImageFile(buffer, PathOf(c));
    // A file astropy marks broken, or one without an image HDU, must be refused with the general
    // message, and the reason must begin with the text kept in the case.
    if (reading["broken"].toBool() || reading["first_image_hdu"].isNull()) {
        EXPECT_FALSE(result.ok);
        EXPECT_STREQ(result.failureMessage, kFitsLoadFailedMessage);
        ASSERT_NE(c.reason, nullptr) << "astropy refuses it too: the table says why this program does";
        EXPECT_EQ(result.reason.substr(0, std::strlen(c.reason)), c.reason);
        return;
    }
    ASSERT_TRUE(result.ok) << result.reason;
    // A loadable file must have no refusal text in its case, so a reason left in the table after a
    // file starts loading fails the test.
    EXPECT_EQ(c.reason, nullptr);
    EXPECT_EQ(result.image.hdu, reading["first_image_hdu"].toInt());
    ExpectImageList(result.image.images, reading["images"].toArray(), c.difference);

    const QJsonObject hdus = reading["hdus"].toObject();
    for (const QString& key : hdus.keys()) {
        const QJsonObject hdu = hdus[key].toObject();
        // bitpix stays 0 when no listed image has this HDU number, and SameValue then uses its
        // whole-number and float-step checks.
        std::int32_t bitpix = 0;
        for (const QJsonValue& image : reading["images"].toArray())
            if (image["hdu"].toInt() == key.toInt())
                bitpix = image["bitpix"].toInt();
        const int planes = hdu["planes"].toInt();
        for (int plane = 1; plane <= planes; ++plane) {
            SCOPED_TRACE("HDU " + key.toStdString() + " plane " + std::to_string(plane));
            // Each HDU and plane is loaded explicitly into the same buffer, and the returned HDU,
            // plane and plane count are checked before the pixels.
            const ImageLoadResult load = LoadImageFile(buffer, PathOf(c), BufferRowOrder::LastFileRowFirst,
                                                       {key.toInt(), plane});
            ASSERT_TRUE(load.ok) << load.reason;
            EXPECT_EQ(load.image.hdu, key.toInt());
            EXPECT_EQ(load.image.plane, plane);
            EXPECT_EQ(load.image.planeCount, planes);
            ASSERT_EQ(buffer.Width, hdu["width"].toInt());
            ASSERT_EQ(buffer.Height, hdu["height"].toInt());
            ExpectPlane(buffer, PlaneOf(hdu, plane), bitpix, c.difference);
            // Sky positions are checked only for HDUs whose reading has a sky entry.
            if (hdu.contains("sky"))
                ExpectSky(buffer, hdu["sky"].toArray(), c.difference);
        }
    }
}

TEST(AstropyReadingsTable, EveryFileIsListed)
{
    for (const char* folder : {"otherimages", "realfiles"}) {
        const QDir dir(QString::fromStdString(kDataDir + folder));
        const QStringList readings = dir.entryList({"*.json"}, QDir::Files);
        ASSERT_FALSE(readings.isEmpty()) << folder;
        for (const QString& reading : readings) {
            // chopped(5) drops ".json", so "scale.fits.json" gives "scale.fits". Only readings
            // without a case are caught here; a case without a reading fails LoadsAsAstropyReads.
            const std::string file = reading.chopped(5).toStdString();
            bool listed = false;
            for (const Case& c : kCases)
                listed = listed || (folder == std::string(c.folder) && file == c.file);
            EXPECT_TRUE(listed) << folder << "/" << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AstropyReadings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return CaseName(std::string(info.param.folder) + "_" + info.param.file);
                         });

}  // namespace
