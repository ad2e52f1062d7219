#include "tools/infojson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/headerrows.h"

namespace {
// Quotes, backslashes and control bytes escaped; bytes from 0x80 on as latin1 says.
std::string QuotedJson(const std::string& text, bool latin1)
{
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += c;
        } else if (byte == '\n') {
            json += "\\n";
        } else if (byte == '\t') {
            json += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else if (byte >= 0x80 && latin1) {
            json += static_cast<char>(0xC0 | (byte >> 6));
            json += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            json += c;
        }
    }
    return json + "\"";
}

}  // namespace

std::string JsonString(const std::string& text) { return QuotedJson(text, true); }

std::string JsonUtf8String(const std::string& text) { return QuotedJson(text, false); }

std::string JsonReal(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string json(text, end);
    if (json.find_first_of(".e") == std::string::npos)
        json += ".0";
    return json;
}

namespace {

std::string HeaderJson(const Timgbuffer& buffer, bool isBmp)
{
    if (isBmp)
        return "[]";
    std::string json = "[";
    for (const HeaderRow& row : HeaderRows(buffer.HeaderCards())) {
        if (json.size() > 1)
            json += ", ";
        json += "[" + JsonString(row.keyword) + ", " + JsonString(row.value) + ", " + JsonString(row.comment)
                + "]";
    }
    return json + "]";
}

std::string Field(const char* name, const std::string& json) { return JsonString(name) + ": " + json; }

}  // namespace

std::string InfoJson(const Timgbuffer& buffer, bool ok, bool isBmp, const std::string& error)
{
    const std::string fields[] = {
            Field("ok", ok ? "true" : "false"),
            Field("FileName", JsonString(buffer.FileName)),
            Field("Width", std::to_string(buffer.Width)),
            Field("Height", std::to_string(buffer.Height)),
            Field("BytesPerPixel", std::to_string(buffer.BytesPerPixel)),
            Field("MaxValue", std::to_string(buffer.MaxValue)),
            Field("MinValue", std::to_string(buffer.MinValue)),
            Field("BZero", JsonReal(buffer.BZero)),
            Field("BScale", JsonReal(buffer.BScale)),
            Field("IsUnsigned", buffer.IsUnsigned ? "true" : "false"),
            Field("DataOffset", std::to_string(buffer.DataOffset)),
            Field("CardIndex", std::to_string(buffer.CardIndex)),
            Field("ObsJD", JsonReal(buffer.ObsJD)),
            Field("ObsText", JsonString(buffer.ObsText)),
            Field("header", HeaderJson(buffer, isBmp)),
    };
    std::string json = "{";
    for (const std::string& field : fields)
        json += (json.size() > 1 ? ", " : "") + field;
    if (!ok && !error.empty())
        json += ", " + Field("error", JsonUtf8String(error));
    return json + "}";
}
