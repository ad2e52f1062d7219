/*
 * Writes arbitrary bytes as one JSON string that reads back exactly. Valid UTF-8 sequences are
 * copied whole, ASCII is escaped where JSON requires it, and each stray high byte becomes a lone
 * low surrogate escape.
 */
#include "tools/json_string.h"

#include <cstdint>
#include <cstdio>

#include "tools/utf8.h"

const char* const kJsonStringRule
        = "Names and texts are bytes written exactly: well-formed UTF-8 as it is, control bytes\n"
          "escaped (\\n, \\t, \\u00XX), and each byte that is not UTF-8 as \\udcXX (XX its value,\n"
          "80-ff; Python reads it back with os.fsencode or errors=\"surrogateescape\").\n";

namespace {
void AppendEscape(std::string& json, unsigned prefix, unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%02x%02x", prefix, byte);
    json += escape;
}
}  // namespace

std::string JsonString(std::string_view bytes)
{
    std::string json = "\"";
    json.reserve(bytes.size() + 2);
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x80) {
            std::uint32_t codePoint = 0;
            // Length 0 means no well-formed sequence starts here: only this byte is escaped, and
            // the scan goes on at the next one.
            if (const std::size_t length = Utf8SequenceAt(bytes, at, codePoint); length > 0) {
                json.append(bytes.substr(at, length));
                at += length;
            } else {
                AppendEscape(json, 0xDC, c);
                ++at;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscape(json, 0x00, c);
        } else {
            json += static_cast<char>(c);
        }
        ++at;
    }
    return json + "\"";
}
