// The one JSON string form of both tools: exact and distinct for any bytes, and read back
// to the same bytes by a JSON parser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "tools/json_string.h"

namespace {
TEST(JsonString, EscapesControlsAndEveryByteThatIsNotUtf8)
{
    struct Case {
        std::string bytes, json;
    };
    const Case cases[] = {
            {"plain 'text' / 1", "\"plain 'text' / 1\""},
            {"a\"b\\c", "\"a\\\"b\\\\c\""},
            {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
            {"tab\tnew\nline\r", "\"tab\\tnew\\nline\\u000d\""},
            {"caf\xC3\xA9", "\"caf\xC3\xA9\""},             // UTF-8 as it is
            {"\xF0\x9F\x94\xAD", "\"\xF0\x9F\x94\xAD\""},   // a 4-byte character
            {"x\xE9.fits", "\"x\\udce9.fits\""},            // Latin-1 é is not UTF-8
            {"\xC0\xAF", "\"\\udcc0\\udcaf\""},             // an overlong form: two bytes
            {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},  // an encoded surrogate
            {"\xE2\x82", "\"\\udce2\\udc82\""},             // a cut sequence
            {"\xC3\xA9\xA9", "\"\xC3\xA9\\udca9\""},        // a stray continuation after é
            {"\x80\xFF", "\"\\udc80\\udcff\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonString(c.bytes), c.json) << c.json;
}

// The bytes a parsed string stands for: a lone U+DC80..U+DCFF as its byte, the rest as UTF-8.
std::string BytesOf(const QString& text)
{
    std::string bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += text.mid(i, 2).toStdString();
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += static_cast<char>(unit - 0xDC00);
        } else {
            bytes += QString(text[i]).toStdString();
        }
    }
    return bytes;
}

TEST(JsonString, ParsesBackToDistinctTextsForDistinctBytes)
{
    const std::string names[] = {"x\xE9.fits",        "x\xC3\xA9.fits", "x\\udce9.fits",
                                 "a\x01\x7F\xFF\xC0", "\xED\xB3\xA9",   "\xF0\x9F\x94\xAD\n"};
    std::vector<QString> parsed;
    for (const std::string& name : names) {
        const QByteArray json = QByteArray::fromStdString("[" + JsonString(name) + "]");
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        parsed.push_back(document.array().at(0).toString());
        EXPECT_EQ(BytesOf(parsed.back()), name) << json.toStdString();
    }
    for (std::size_t a = 0; a < parsed.size(); ++a)
        for (std::size_t b = a + 1; b < parsed.size(); ++b)
            EXPECT_NE(parsed[a], parsed[b]) << a << " " << b;
    EXPECT_EQ(parsed[0], QString("x") + QChar(0xDCE9) + ".fits");
    EXPECT_EQ(parsed[1], QString::fromUtf8("x\xC3\xA9.fits"));
}
}  // namespace
