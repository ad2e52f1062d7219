// The JSON lines of a batch: one record read back by Qt's JSON parser.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

#include "tools/json_lines.h"

namespace {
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
    EXPECT_EQ(o.value("input").toString(),
              QString("in/") + QChar(0xDCE9) + ".fits");  // not UTF-8: the byte kept
    EXPECT_EQ(o.value("output").toString(), QString("out/") + QChar(0xDCE9) + ".png");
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

// A float image's levels are written so that they read back as the same doubles; an
// infinite one, which JSON has no number for, is null.
TEST(RecordJson, FloatLevelsReadBackExactly)
{
    FileRecord r;
    r.ok = r.hasLevels = r.physicalLevels = true;
    r.lower = -3.0000000000000004;
    r.upper = 1.0e-300 / 3.0;
    const std::string line = RecordJson(r);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(o.value("lower").toDouble(), r.lower) << line;
    EXPECT_EQ(o.value("upper").toDouble(), r.upper) << line;
    r.upper = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(RecordJson(r)))
                        .object()
                        .value("upper")
                        .isNull());
}
}  // namespace
