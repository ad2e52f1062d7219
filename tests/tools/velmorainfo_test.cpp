// velmora-info's JSON: number and text forms, the object for a buffer, and the program
// run on real files.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/imgbuffer.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/readoutfixtures.h"
#include "tests/tools/program_run.h"
#include "tools/infojson.h"

namespace {

// Finite integral values keep a ".0" so they read back as reals, and negative zero keeps its sign.
// Exponents are printed with at least two digits, as in "1e+300". Infinity and NaN become JSON
// null, since JSON has no literal for them.
TEST(JsonReal, ShortestRoundTripWithPointForIntegers)
{
    struct Case {
        double value;
        const char* json;
    };
    const Case cases[] = {
            {0.0, "0.0"},
            {-0.0, "-0.0"},
            {1.0, "1.0"},
            {32768.0, "32768.0"},
            {2147483648.0, "2147483648.0"},
            {2452918.3802083335, "2452918.3802083335"},
            {0.1, "0.1"},
            {0.045777764213996, "0.045777764213996"},
            {1e300, "1e+300"},
            {-2.5e-8, "-2.5e-08"},
            {std::numeric_limits<double>::infinity(), "null"},
            {std::nan(""), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonReal(c.value), c.json) << c.json;
}

TEST(JsonReal, ReadsBackToTheSameDouble)
{
    // A xorshift generator with shifts 13, 7 and 17 gives 1000 repeatable 64-bit patterns.
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 1000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double value;
        // The bits are reused as a double, so the cases include subnormals, huge magnitudes and
        // negatives.
        std::memcpy(&value, &state, sizeof value);
        // Infinities and NaNs are skipped because they print as null, which cannot read back.
        if (!std::isfinite(value))
            continue;
        // Exact equality requires the printed text to be enough digits to restore every bit.
        EXPECT_EQ(std::strtod(JsonReal(value).c_str(), nullptr), value) << JsonReal(value);
    }
}

// A default-built buffer under the flags a BMP load passes prints every field at its initial
// value, with an empty header array.
TEST(InfoJson, NewBufferAsABmpLoadLeavesIt)
{
    const Timgbuffer buffer;
    EXPECT_EQ(InfoJson(buffer, false, true),
              "{\"ok\": false, \"FileName\": \"\", \"Width\": 0, \"Height\": 0, \"BytesPerPixel\": 0, "
              "\"MaxValue\": -1, \"MinValue\": -1, \"BZero\": 0.0, \"BScale\": 1.0, \"IsUnsigned\": true, "
              "\"DataOffset\": 0, \"CardIndex\": 0, \"ObsJD\": 0.0, \"ObsText\": \"\", \"header\": []}");
}

// Under the FITS flags, each header row is a three-string array of keyword padded to 8, value text
// with its trailing blanks kept, and comment. An absent comment becomes "".
TEST(InfoJson, FitsHeaderRowsWithEmptyAbsentComments)
{
    const Timgbuffer buffer;
    const std::string json = InfoJson(buffer, true, false);
    const std::string blanks68(68, ' ');
    EXPECT_NE(json.find("\"header\": [[\"SIMPLE  \", \"T" + blanks68 + "\", \"\"], [\"BITPIX  \", \"16"),
              std::string::npos);
    EXPECT_NE(json.find("[\"END     \", \"" + std::string(69, ' ') + "\", \"\"]]}"), std::string::npos);
}

ProgramRun RunInfo(const std::string& arguments) { return RunProgram(VELMORA_INFO_PROGRAM, arguments); }

// A parse failure is recorded without stopping the test, and an empty object is returned, so the
// checks that follow fail rather than crash.
QJsonObject Parsed(const std::string& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

const std::string kData = VELMORA_TEST_DATA_DIR;

TEST(VelmoraInfo, RealFitsFile)
{
    const ProgramRun run = RunInfo(kData + "/fits/real/sip-wcs.fits");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const QJsonObject info = Parsed(run.out);
    EXPECT_TRUE(info["ok"].toBool());
    EXPECT_EQ(info["FileName"].toString().toStdString(), kData + "/fits/real/sip-wcs.fits");
    EXPECT_EQ(info["Width"].toInt(), 100);
    EXPECT_EQ(info["Height"].toInt(), 50);
    EXPECT_EQ(info["BytesPerPixel"].toInt(), 2);
    // 11520 is four 2880-byte FITS blocks. The 129 cards of 80 bytes take 10320 bytes, which round
    // up to that.
    EXPECT_EQ(info["DataOffset"].toInt(), 11520);
    // CardIndex equals the number of header rows, END included.
    EXPECT_EQ(info["CardIndex"].toInt(), 129);
    EXPECT_EQ(info["ObsText"].toString(), "2011-9-1 0:0");
    EXPECT_EQ(info["ObsJD"].toDouble(), 2455805.5);
    EXPECT_TRUE(info["IsUnsigned"].toBool());
    const QJsonArray header = info["header"].toArray();
    ASSERT_EQ(header.size(), 129);
    EXPECT_EQ(header[6].toArray()[1].toString(), "'2011-09-01T02:09:05' ");
    EXPECT_EQ(header[128].toArray()[0].toString(), "END     ");
    // Keys in their fixed order.
    std::size_t last = 0;
    for (const char* key : {"ok", "FileName", "Width", "Height", "BytesPerPixel", "MaxValue", "MinValue",
                            "BZero", "BScale", "IsUnsigned", "DataOffset", "CardIndex", "ObsJD", "ObsText",
                            "hdu", "plane", "planeCount", "images", "header"}) {
        const std::size_t at = run.out.find(std::string("\"") + key + "\":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

TEST(VelmoraInfo, BmpFileHasNoHeader)
{
    const ProgramRun run = RunInfo(kData + "/bmp/rows_2x2.bmp");
    EXPECT_EQ(run.status, 0);
    const QJsonObject info = Parsed(run.out);
    EXPECT_TRUE(info["ok"].toBool());
    EXPECT_EQ(info["Width"].toInt(), 2);
    EXPECT_EQ(info["header"].toArray().size(), 0);
}

// A failed load prints the object with its reason, and "velmora-info: FILE: reason".
TEST(VelmoraInfo, FailedLoadsPrintTheObjectAndWhy)
{
    struct Case {
        std::string file, reason;
    };
    // Each failure prints the JSON object to stdout with "ok" false and an "error" field, and also
    // prints the reason on stderr.
    const Case cases[] = {
            {kData + "/fitskinds/table_only.fits", "Die Datei enthält kein Bild"},
            {kData + "/fits/missing.fits", "Die Datei existiert nicht"},
            {kData + "/bmp/text_named.bmp", "Keine BMP-Datei"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunInfo(c.file);
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.err, "velmora-info: " + c.file + ": " + c.reason + "\n");
        const QJsonObject info = Parsed(run.out);
        EXPECT_FALSE(info["ok"].toBool()) << c.file;
        EXPECT_EQ(info["error"].toString().toStdString(), c.reason);
    }
}

TEST(VelmoraInfo, UsageError)
{
    // The cases cover: no file, two files, --pixel with no file, incomplete or non-integer
    // coordinates, a coordinate too large for int, --hdu with no value or a negative one, plane 0,
    // and a non-number plane.
    for (const std::string& arguments :
         {std::string(), std::string("a b"), std::string("--pixel 1 2"), std::string("a --pixel 1"),
          std::string("a --pixel 1 y"), std::string("a --pixel 1.5 2"),
          std::string("a --pixel 1 99999999999"), std::string("--pixel a 1 2"), std::string("a --hdu"),
          std::string("a --hdu -1"), std::string("a --plane 0"), std::string("a --plane x")}) {
        const ProgramRun run = RunInfo(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        // Unlike a failed load, a usage error prints no JSON at all.
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, "usage: velmora-info FILE [--hdu N] [--plane K] [--pixel X Y]...\n") << arguments;
    }
}

// The image asked for by HDU and plane, the file's image list, and undefined pixels as null.
TEST(VelmoraInfo, ChosenImageAndItsPlace)
{
    const std::string dir = kData + "/fitskinds/";
    // Planes and pixel coordinates count from 1, so plane 3 at (1, 1) is the zero-based cube index
    // [2, 0, 0].
    const ProgramRun run = RunInfo(Quoted(dir + "cube_float32.fits") + " --plane 3 --hdu 1 --pixel 1 1");
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject info = Parsed(run.out);
    EXPECT_EQ(info["hdu"].toInt(), 1);
    EXPECT_EQ(info["plane"].toInt(), 3);
    EXPECT_EQ(info["planeCount"].toInt(), 3);
    const QJsonArray images = info["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].toObject()["index"].toInt(), 1);
    EXPECT_EQ(images[0].toObject()["bitpix"].toInt(), -32);
    // The axes are listed in the file's NAXIS1, NAXIS2, NAXIS3 order.
    EXPECT_EQ(images[0].toObject()["axes"].toArray(), (QJsonArray {7, 5, 3}));
    EXPECT_EQ(info["pixels"].toArray()[0].toObject()["value"].toDouble(), 70.0);  // astropy's cube[2, 0, 0]

    const ProgramRun nan = RunInfo(Quoted(dir + "float32_nan.fits") + " --pixel 1 1 --pixel 2 1");
    ASSERT_EQ(nan.status, 0) << nan.err;
    // An undefined (NaN) pixel is printed as null. The next value is matched only by its leading
    // digits, so more digits may follow.
    EXPECT_NE(nan.out.find(
                      R"("pixels": [{"x": 1, "y": 1, "value": null}, {"x": 2, "y": 1, "value": -794.1176)"),
              std::string::npos)
            << nan.out;

    const ProgramRun several = RunInfo(Quoted(dir + "several_ext.fits"));
    const QJsonObject first = Parsed(several.out);
    EXPECT_EQ(first["hdu"].toInt(), 2);  // the first image: the primary and HDU 1 hold none
    EXPECT_EQ(first["images"].toArray().size(), 2);
    // The list holds only the image HDUs, each with its extension name.
    EXPECT_EQ(first["images"].toArray()[1].toObject()["name"].toString(), "ERR");
}

// "pixels" comes last, in the order asked, with the values and positions astropy gives;
// --pixel may stand before and after the file.
TEST(VelmoraInfo, PixelReadouts)
{
    // The expected values and sky positions come from the readout fixtures, against which the
    // program's output is checked.
    const QJsonObject fixtures = ReadoutFixtures();
    struct Case {
        std::string file;
        const char* lon;
        const char* lat;
    };
    const Case cases[]
            = {{"tan.fits", "ra", "dec"}, {"galactic.fits", "lon", "lat"}, {"no_wcs.fits", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject expected = fixtures[QString::fromStdString(c.file)].toObject();
        const QJsonArray values = expected["values"].toArray();
        const ProgramRun run
                = RunInfo("--pixel 1 1 " + ReadoutFixturePath(c.file) + " --pixel 20 15 --pixel 41 1");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("\"header\": [["), std::string::npos);
        EXPECT_LT(run.out.find("\"header\": [["), run.out.find("\"pixels\": [{"));
        const QJsonArray pixels = Parsed(run.out)["pixels"].toArray();
        ASSERT_EQ(pixels.size(), 3);
        for (const int i : {0, 1}) {
            const QJsonObject pixel = pixels[i].toObject();
            // Entry 5 of the fixture values is the position (20, 15).
            const QJsonObject value = values[i == 0 ? 0 : 5].toObject();  // (1, 1) and (20, 15)
            EXPECT_EQ(pixel["x"].toInt(), value["x"].toInt());
            EXPECT_EQ(pixel["y"].toInt(), value["y"].toInt());
            EXPECT_TRUE(pixel["value"].isDouble());
            EXPECT_EQ(pixel["value"].toDouble(), value["value"].toDouble());
            EXPECT_FALSE(pixel.contains("error"));
            if (c.lon == nullptr) {
                // QJsonObject::keys() is sorted, so a file without WCS gives exactly value, x and
                // y, with no sky fields.
                EXPECT_EQ(pixel.keys(), QStringList({"value", "x", "y"}));
                continue;
            }
            const QJsonObject sky = expected["sky"].toObject();
            const QJsonObject point = sky["points"].toArray()[i == 0 ? 0 : 4].toObject();
            EXPECT_TRUE(SameLongitude(pixel[c.lon].toDouble(), point["lon"].toDouble(), 1e-6));
            EXPECT_NEAR(pixel[c.lat].toDouble(), point["lat"].toDouble(), 1e-6);
            // lonType and latType appear only for the file read as lon/lat, not for the ra/dec
            // one.
            EXPECT_EQ(pixel.contains("lonType"), std::string(c.lon) == "lon");
            if (pixel.contains("lonType")) {
                EXPECT_EQ(pixel["lonType"].toString(), sky["lonType"].toString());
                EXPECT_EQ(pixel["latType"].toString(), sky["latType"].toString());
            }
        }
        // The third position is reported with an error in place of a value.
        const QJsonObject outside = pixels[2].toObject();
        EXPECT_EQ(outside["x"].toInt(), 41);
        EXPECT_EQ(outside["error"].toString(), "outside the image");
        EXPECT_FALSE(outside.contains("value"));
    }
}

// No --pixel, no "pixels" key: the object is what it was before the option existed. A
// failed load answers every position with an error.
TEST(VelmoraInfo, PixelsOnlyWhenAskedAndErrorsForAFailedLoad)
{
    // Without --pixel the word "pixels" must not occur anywhere in the output.
    EXPECT_EQ(RunInfo(ReadoutFixturePath("tan.fits")).out.find("pixels"), std::string::npos);
    const ProgramRun failed = RunInfo(kData + "/fitskinds/table_only.fits --pixel 1 1");
    EXPECT_EQ(failed.status, 1);
    const QJsonArray pixels = Parsed(failed.out)["pixels"].toArray();
    ASSERT_EQ(pixels.size(), 1);
    // With no image, each asked position still gets an entry carrying the error.
    EXPECT_EQ(pixels[0].toObject()["error"].toString(), "no image loaded");
}

}  // namespace
