// The JSON lines of a batch: text escaping and one record read back by Qt's JSON parser.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "tools/json_lines.h"

namespace {
TEST(JsonText, EscapesAndKeepsEveryByteReadable)
{
    struct Case {
        std::string bytes;
        std::string json;
    };
    for (const Case& c :
         {Case {"plain", "\"plain\""}, Case {"a\"b\\c", "\"a\\\"b\\\\c\""},
          Case {"tab\tnl\n", "\"tab\\u0009nl\\u000a\""}, Case {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
          Case {"latin\xE9", "\"latin\xC3\xA9\""},             // not UTF-8: the Latin-1 é
          Case {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},           // overlong form: two Latin-1 bytes
          Case {"\xF0\x9F\x94\xAD", "\"\xF0\x9F\x94\xAD\""}})  // a 4-byte character
        EXPECT_EQ(JsonText(c.bytes), c.json);
}

TEST(RecordJson, ReadsBackWithEveryField)
{
    FileRecord r;
    r.input = "in/\xE9.fits";
    r.output = "out/\xE9.png";
    r.ok = false;
    r.error = "Kann FITS Datei nicht laden";
    r.hasSize = true;
    r.width = 7;
    r.height = 5;
    r.milliseconds = 1.25;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(RecordJson(r))).object();
    EXPECT_EQ(o.value("input").toString(), QString::fromUtf8("in/\xC3\xA9.fits"));
    EXPECT_EQ(o.value("output").toString(), QString::fromUtf8("out/\xC3\xA9.png"));
    EXPECT_EQ(o.value("ok"), QJsonValue(false));
    EXPECT_EQ(o.value("skipped"), QJsonValue(false));
    EXPECT_EQ(o.value("error").toString(), "Kann FITS Datei nicht laden");
    EXPECT_EQ(o.value("width").toInt(), 7);
    EXPECT_EQ(o.value("height").toInt(), 5);
    EXPECT_TRUE(o.value("lower").isNull());
    EXPECT_TRUE(o.value("upper").isNull());
    EXPECT_DOUBLE_EQ(o.value("milliseconds").toDouble(), 1.25);

    r.ok = true;
    r.hasLevels = true;
    r.lower = -3;
    r.upper = 2147483647;
    const QJsonObject ok = QJsonDocument::fromJson(QByteArray::fromStdString(RecordJson(r))).object();
    EXPECT_TRUE(ok.value("error").isNull());
    EXPECT_EQ(ok.value("lower").toInt(), -3);
    EXPECT_EQ(ok.value("upper").toDouble(), 2147483647.0);
}
}  // namespace
