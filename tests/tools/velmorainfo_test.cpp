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
#include "tests/tools/program_run.h"
#include "tools/infojson.h"

namespace {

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
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 1000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double value;
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value))
            continue;
        EXPECT_EQ(std::strtod(JsonReal(value).c_str(), nullptr), value) << JsonReal(value);
    }
}

TEST(JsonString, EscapesAndLatin1)
{
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
            {"plain 'text' / 1", "\"plain 'text' / 1\""},
            {"a\"b\\c", "\"a\\\"b\\\\c\""},
            {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
            {"tab\tnew\nline\r", "\"tab\\tnew\\nline\\u000d\""},
            {"M\xFC"
             "nchen \xB0",
             "\"M\xC3\xBCnchen \xC2\xB0\""},
            {"\x80\xFF", "\"\xC2\x80\xC3\xBF\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonString(c.text), c.json);
}

TEST(InfoJson, NewBufferAsABmpLoadLeavesIt)
{
    const Timgbuffer buffer;
    EXPECT_EQ(InfoJson(buffer, false, true),
              "{\"ok\": false, \"FileName\": \"\", \"Width\": 0, \"Height\": 0, \"BytesPerPixel\": 0, "
              "\"MaxValue\": -1, \"MinValue\": -1, \"BZero\": 0.0, \"BScale\": 1.0, \"IsUnsigned\": true, "
              "\"DataOffset\": 0, \"CardIndex\": 0, \"ObsJD\": 0.0, \"ObsText\": \"\", \"header\": []}");
}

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
    EXPECT_EQ(info["DataOffset"].toInt(), 11520);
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
    for (const char* key :
         {"ok", "FileName", "Width", "Height", "BytesPerPixel", "MaxValue", "MinValue", "BZero", "BScale",
          "IsUnsigned", "DataOffset", "CardIndex", "ObsJD", "ObsText", "header"}) {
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

TEST(VelmoraInfo, FailedLoadsPrintTheObjectAndTheMessage)
{
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
            {kData + "/fits/float32.fits", "Kann FITS Datei nicht laden\n"},
            {kData + "/fits/missing.fits", "Kann FITS Datei nicht laden\n"},
            {kData + "/bmp/text_named.bmp", "Kann BMP Datei nicht laden\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunInfo(c.file);
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.err, c.message) << c.file;
        EXPECT_FALSE(Parsed(run.out)["ok"].toBool()) << c.file;
    }
}

TEST(VelmoraInfo, UsageError)
{
    for (const std::string& arguments : {std::string(), std::string("a b")}) {
        const ProgramRun run = RunInfo(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "usage: velmora-info FILE\n");
    }
}

}  // namespace
