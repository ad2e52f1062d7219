// Every kind of FITS image beyond LoadFits's integer primaries, through the one entry
// point, against what astropy read from the same files (tests/data/fitskinds/kinds.json,
// written by make_fitskinds.py); and broken files of each kind.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/cfitsioreader.h"
#include "core/imagefile.h"
#include "core/pixelreadout.h"
#include "core/readouttext.h"

namespace {

const std::string kDir = std::string(VELMORA_TEST_DATA_DIR) + "/fitskinds/";

QJsonObject Kinds()
{
    QFile file(QString::fromStdString(kDir + "kinds.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The buffer's pixel at FITS position (x, y) as a double, with rows as the load left them.
double PixelAt(const Timgbuffer& buffer, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* pixel = buffer.PixelAddress(x, buffer.Height - y + 1);
    if (buffer.Format == PixelFormat::Float32) {
        float value;
        std::memcpy(&value, pixel, sizeof value);
        return value;
    }
    double value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

void ExpectImageList(const std::vector<ImageHdu>& images, const QJsonArray& expected)
{
    ASSERT_EQ(images.size(), static_cast<std::size_t>(expected.size()));
    for (std::size_t k = 0; k < images.size(); ++k) {
        const QJsonObject want = expected[static_cast<int>(k)].toObject();
        EXPECT_EQ(images[k].index, want["index"].toInt());
        EXPECT_EQ(images[k].name, want["name"].toString().toStdString());
        EXPECT_EQ(images[k].bitpix, want["bitpix"].toInt());
        std::vector<std::int64_t> axes;
        for (const QJsonValue& axis : want["axes"].toArray())
            axes.push_back(axis.toInteger());
        EXPECT_EQ(images[k].axes, axes);
    }
}

// Each file loads the image astropy shows for the choice, pixel for pixel, with its range
// and its place among the file's images.
TEST(SecondReader, EveryKindMatchesAstropy)
{
    const QJsonArray loads = Kinds()["loads"].toArray();
    ASSERT_GE(loads.size(), 16);
    for (const QJsonValue& item : loads) {
        const QJsonObject load = item.toObject();
        const std::string file = load["file"].toString().toStdString();
        SCOPED_TRACE(file + " hdu " + std::to_string(load["hdu"].toInt()) + " plane "
                     + std::to_string(load["plane"].toInt()));
        ImageChoice choice;
        if (load["ask"].toBool())
            choice = {load["hdu"].toInt(), load["plane"].toInt()};
        Timgbuffer buffer;
        const ImageLoadResult result
                = LoadImageFile(buffer, kDir + file, BufferRowOrder::LastFileRowFirst, choice);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.image.hdu, load["hdu"].toInt());
        EXPECT_EQ(result.image.plane, load["plane"].toInt());
        EXPECT_EQ(result.image.planeCount, load["planeCount"].toInt());
        ExpectImageList(result.image.images, load["images"].toArray());
        for (const ImageHdu& image : result.image.images)
            EXPECT_EQ(image.tileCompressed, file.starts_with("tile_"));
        const int width = load["width"].toInt();
        ASSERT_EQ(buffer.Width, width);
        ASSERT_EQ(buffer.Height, load["height"].toInt());
        const QJsonArray values = load["values"].toArray();
        const bool integerPath = buffer.Format == PixelFormat::Integer;
        if (integerPath)
            continue;  // an integer cube's plane 1 goes through LoadFits, checked with its fixtures
        EXPECT_EQ(buffer.BytesPerPixel, buffer.Format == PixelFormat::Float32 ? 4 : 8);
        double low = INFINITY, high = -INFINITY;
        for (int k = 0; k < values.size(); ++k) {
            const double got = PixelAt(buffer, k % width + 1, k / width + 1);
            if (values[k].isNull()) {
                EXPECT_TRUE(std::isnan(got)) << "pixel " << k;
                continue;
            }
            const double want = values[k].toDouble();
            if (buffer.Format == PixelFormat::Float32)
                EXPECT_EQ(static_cast<float>(got), static_cast<float>(want)) << "pixel " << k;
            else
                EXPECT_EQ(got, want) << "pixel " << k;
            low = std::min(low, want);
            high = std::max(high, want);
        }
        EXPECT_DOUBLE_EQ(buffer.FloatMinValue, low);
        EXPECT_DOUBLE_EQ(buffer.FloatMaxValue, high);
        // The float range rounded outward and held to what an int32 holds.
        EXPECT_EQ(buffer.MinValue,
                  static_cast<std::int32_t>(std::clamp(std::floor(low), -2147483648.0, 2147483647.0)));
        EXPECT_EQ(buffer.MaxValue,
                  static_cast<std::int32_t>(std::clamp(std::ceil(high), -2147483648.0, 2147483647.0)));
        EXPECT_EQ(buffer.BZero, 0.0);
        EXPECT_EQ(buffer.BScale, 1.0);
        EXPECT_FALSE(buffer.IsUnsigned);
        EXPECT_EQ(buffer.FileName, kDir + file);
    }
}

TEST(SecondReader, FirstFileRowFirstOrderAndTheKindOfEachFile)
{
    Timgbuffer last, first;
    ASSERT_TRUE(LoadImageFile(last, kDir + "float64_nan.fits").ok);
    ASSERT_TRUE(LoadImageFile(first, kDir + "float64_nan.fits", BufferRowOrder::FirstFileRowFirst).ok);
    EXPECT_EQ(last.Format, PixelFormat::Float64);
    for (std::int32_t y = 1; y <= last.Height; ++y)
        EXPECT_EQ(std::memcmp(last.PixelAddress(1, y), first.PixelAddress(1, last.Height - y + 1), 7 * 8), 0);
    // DATE-OBS through the rule of LoadFits: the date part only, without TIME-OBS no time.
    EXPECT_EQ(last.ObsText, "2003-10-5 0:0");
    EXPECT_DOUBLE_EQ(last.ObsJD, 2452917.5);

    struct Case {
        const char* file;
        PixelFormat format;
    };
    for (const Case& c :
         {Case {"float32_nan.fits", PixelFormat::Float32}, Case {"int64.fits", PixelFormat::Float64},
          Case {"scaled_ext.fits", PixelFormat::Float32}, Case {"several_ext.fits", PixelFormat::Float32},
          Case {"tile_gzip_2.fits", PixelFormat::Float64},
          Case {"gzip_int16.fits.gz", PixelFormat::Float32}}) {
        Timgbuffer buffer;
        ASSERT_TRUE(LoadImageFile(buffer, kDir + c.file).ok) << c.file;
        EXPECT_EQ(buffer.Format, c.format) << c.file;
    }
}

// The header of the HDU shown: an extension's own cards, with the primary's WCS where it
// says INHERIT = T, so the readout gives sky positions.
TEST(SecondReader, ExtensionHeaderWithInheritedCards)
{
    Timgbuffer buffer;
    const ImageLoadResult result = LoadImageFile(buffer, kDir + "several_ext.fits");
    ASSERT_TRUE(result.ok) << result.reason;
    const std::string cards = buffer.HeaderCards();
    EXPECT_EQ(cards.substr(0, 20), "XTENSION= 'IMAGE   '");
    EXPECT_NE(cards.find("EXTNAME = 'SCI"), std::string::npos);
    EXPECT_NE(cards.find("CTYPE1  = 'RA---TAN'"), std::string::npos);
    EXPECT_EQ(cards.substr(cards.size() - 80, 3), "END");
    EXPECT_EQ(buffer.CardIndex, static_cast<std::int32_t>(cards.size() / 80));
    EXPECT_EQ(buffer.ObsText, "2001-2-3 0:0");
    const PixelReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits)
                                         .Read(buffer, BufferRowOrder::LastFileRowFirst, 4, 3);
    ASSERT_EQ(readout.status, ReadoutStatus::Ok);
    ASSERT_TRUE(readout.sky);
    EXPECT_NEAR(readout.sky->longitude, 150.0, 1e-9);
    EXPECT_NEAR(readout.sky->latitude, 2.0, 1e-9);

    Timgbuffer err;  // ERR has no INHERIT: its own cards only
    ASSERT_TRUE(LoadImageFile(err, kDir + "several_ext.fits", BufferRowOrder::LastFileRowFirst, {3, 1}).ok);
    EXPECT_EQ(err.HeaderCards().find("CTYPE1"), std::string::npos);
}

// Undefined pixels (NaN, and BLANK on either path) read out as NaN.
TEST(SecondReader, UndefinedPixelsReadOutAsNaN)
{
    struct Case {
        const char* file;
        std::int32_t x, y;
        std::string defined;  // the text of a defined neighbour
    };
    const Case cases[] = {
            {"float32_nan.fits", 1, 1, "-794.118"},
            {"float64_nan.fits", 4, 3, "3.77077"},
            {"scaled_ext.fits", 2, 2, "165"},   // BLANK through cfitsio
            {"blank_int16.fits", 7, 5, "282"},  // BLANK through LoadFits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Timgbuffer buffer;
        ASSERT_TRUE(LoadImageFile(buffer, kDir + c.file).ok);
        const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
        const PixelReadout undefined = readout.Read(buffer, BufferRowOrder::LastFileRowFirst, c.x, c.y);
        ASSERT_EQ(undefined.status, ReadoutStatus::Ok);
        EXPECT_FALSE(undefined.value.defined);
        EXPECT_EQ(FormatPixelValue(undefined.value), "NaN");
        const PixelReadout neighbour
                = readout.Read(buffer, BufferRowOrder::LastFileRowFirst, c.x + (c.x < 7 ? 1 : -1), c.y);
        EXPECT_TRUE(neighbour.value.defined);
        EXPECT_EQ(FormatPixelValue(neighbour.value), c.defined);
    }
}

TEST(SecondReader, BlankOfLoadFitsInTheBuffersUnits)
{
    Timgbuffer buffer;
    ASSERT_TRUE(LoadImageFile(buffer, kDir + "blank_int16.fits").ok);
    EXPECT_EQ(buffer.Format, PixelFormat::Integer);
    EXPECT_EQ(buffer.BlankPixel, -99);
    ASSERT_TRUE(LoadImageFile(buffer, std::string(VELMORA_TEST_DATA_DIR) + "/fits/int16.fits").ok);
    EXPECT_FALSE(buffer.BlankPixel);  // reset on every load
}

// Files without any image, choices that name none, and broken files: a clear reason each.
TEST(SecondReader, FailuresSayWhy)
{
    struct Case {
        const char* file;
        ImageChoice choice;
        std::string reason;  // the beginning of the reason
    };
    const Case cases[] = {
            {"table_only.fits", {}, "Die Datei enthält kein Bild"},
            {"one_axis_1d.fits", {}, "Die Datei enthält kein Bild"},
            {"several_ext.fits", {1, 1}, "HDU 1 enthält kein Bild"},
            {"several_ext.fits", {9, 1}, "HDU 9 gibt es nicht (die Datei hat 4)"},
            {"cube_float32.fits", {1, 4}, "Ebene 4 gibt es nicht (das Bild hat 3)"},
            {"cube_float32.fits", {-1, 0}, "Ebene 0 gibt es nicht (das Bild hat 3)"},
            {"broken_truncated.fits.gz", {}, "Die gzip-Datei ist beschädigt: ihre Größenangabe"},
            {"broken_tiles.fits", {}, "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
            // found by fuzzing: ZTILE2 = 0 made cfitsio divide by zero
            {"broken_zero_tile.fits",
             {},
             "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
            // ... and so in a header whose last block is cut short
            {"broken_zero_tile_short.fits",
             {},
             "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
            // ... and where its first token is 0 and more follows
            {"broken_zero_tile_token.fits",
             {},
             "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
            // ... and where it is text, which cfitsio reads as 0
            {"broken_tile_text.fits",
             {},
             "HDU 1 ist beschädigt: eine Kachelgröße (ZTILEn) ist keine Zahl ab 1"},
            // found by fuzzing: cfitsio quoted an unreadable integer into a message too short
            {"broken_integer_value.fits",
             {},
             "HDU 1 ist beschädigt: der Wert von ZBITPIX ist keine lesbare ganze Zahl"},
            // found by fuzzing: cfitsio asked for the memory a tile's descriptor claims, 3.7 GB
            {"broken_tile_outside_heap.fits",
             {},
             "HDU 1 ist beschädigt: Kachel 1 liegt nicht in den Daten der HDU"},
            // found by fuzzing: cfitsio's Rice decoder read on past a damaged tile (valgrind
            // shows it on this one; the fuzzer's reached unmapped memory)
            {"broken_rice_tile.fits", {}, "HDU 1 ist beschädigt: Kachel 1 ist kein vollständiger Rice-Strom"},
            // found by fuzzing: cfitsio copied a column name into a buffer one byte too short
            {"broken_column_name.fits", {}, "HDU 1 ist beschädigt: der Spaltenname TTYPE1 ist zu lang"},
            // found by fuzzing: cfitsio divided by a Rice block size of 0
            {"broken_rice_block.fits",
             {},
             "HDU 1 ist beschädigt: die Rice-Blockgröße (ZVAL1) ist keine Zahl ab 1"},
            // found by fuzzing: cfitsio's PLIO decoder read on to the length the list claims
            {"broken_plio_list.fits", {}, "HDU 1 ist beschädigt: Kachel 1 ist keine vollständige PLIO-Liste"},
            // found by fuzzing: cfitsio's HCOMPRESS decoder cleared as many pixels as the tile's
            // own header claims, past the tile's buffer
            {"broken_hcompress_size.fits",
             {},
             "HDU 1 ist beschädigt: Kachel 1 hat keinen zur Kachel passenden HCOMPRESS-Kopf"},
            // found by fuzzing: a gzip trailer claiming 4 GiB made cfitsio ask for them
            {"broken_gzip_size.fits.gz",
             {},
             "Die gzip-Datei ist beschädigt: ihre Größenangabe passt nicht zu ihrer Länge"},
            // found by fuzzing: cfitsio grew its output without end on a gzip tile cut short
            {"broken_cut_gzip_tile.fits",
             {},
             "HDU 1 ist beschädigt: Kachel 3 ist kein vollständiger gzip-Strom"},
            {"broken_short_ext.fits",
             {3, 1},
             "Die Bilddaten sind unvollständig: 140 Bytes erwartet, 40 gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Timgbuffer buffer;
        const ImageLoadResult result
                = LoadImageFile(buffer, kDir + c.file, BufferRowOrder::LastFileRowFirst, c.choice);
        EXPECT_FALSE(result.ok);
        EXPECT_STREQ(result.failureMessage, kFitsLoadFailedMessage);
        EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason);
    }
}

// A file without an image keeps its header in the buffer for the header window.
TEST(SecondReader, NoImageKeepsTheHeader)
{
    Timgbuffer buffer;
    ASSERT_FALSE(LoadImageFile(buffer, kDir + "table_only.fits").ok);
    EXPECT_EQ(buffer.LastLoadError, kNoImageReason);
    EXPECT_EQ(buffer.HeaderCards().substr(0, 30), "SIMPLE  =                    T");
}

}  // namespace
