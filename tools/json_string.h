#pragma once
// The one way the tools write a text as a JSON string. File names and header cards are
// bytes that need not be UTF-8, so the form is exact for any bytes: different byte texts
// give different strings, and each string reads back to its bytes.
#include <string>
#include <string_view>

// The rule, as both tools' --help state it.
extern const char* const kJsonStringRule;

// bytes as a quoted JSON string: well-formed UTF-8 as it is; '"' and '\' behind a
// backslash; LF and TAB as \n and \t, every other control byte (0x00-0x1F, 0x7F) as
// \u00XX; each byte that is not part of well-formed UTF-8 (always 0x80-0xFF) as \udcXX,
// the lone surrogate U+DC00 + byte that no UTF-8 text holds (Python's "surrogateescape"
// reads it back to the byte).
std::string JsonString(std::string_view bytes);
