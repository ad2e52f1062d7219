#pragma once
// Reading UTF-8 in texts that may not be UTF-8 (file names are bytes).
#include <cstddef>
#include <cstdint>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 sequence at text[at], with its code point;
// 0 when the bytes there are none (overlong forms and surrogates included).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::uint32_t& codePoint);
