#pragma once
// The header facts velmora-render puts into its PNG files as tEXt chunks: Source (the
// input name), Velmora-Levels ("LOWER UPPER") and, for a FITS file, FITS-Header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/imgbuffer.h"
#include "tools/pngwrite.h"

// A file name (UTF-8 where it is valid) as Latin-1: characters up to U+00FF as their byte,
// others as "?"; bytes that are not UTF-8 are taken as Latin-1 already. Control
// characters become "?".
std::string Latin1Name(const std::string& name);

// The most bytes of card lines a FITS-Header text holds, so that a picture of a huge
// header stays a small, valid PNG.
constexpr std::size_t kMostHeaderTextBytes = std::size_t {1} << 20;

// The cards the header window lists (every card whose keyword is not blank, up to and
// including END) as they read, trailing blanks removed, one a line joined by LF. Bytes
// that have no place in a tEXt text (controls, DEL, 0x80 to 0x9F) become "?".
// parts: whole 80-character cards back to back, in one piece or in the buffer's two
// (Timgbuffer::HeaderParts), read in place. When the lines would pass most bytes, the
// text stops at the last whole line that fits and ends with the line HeaderCutLine says.
std::string HeaderCardText(std::span<const std::string_view> parts, std::size_t most = kMostHeaderTextBytes);
inline std::string HeaderCardText(std::string_view cards, std::size_t most = kMostHeaderTextBytes)
{
    return HeaderCardText(std::span(&cards, 1), most);
}

// The last line of a cut header text: "COMMENT velmora-render: header cut here, N more
// cards not shown".
std::string HeaderCutLine(std::size_t cardsLeft);

// The chunks for one picture; no FITS-Header without header parts (a BMP file). levels
// is the Velmora-Levels text, "LOWER UPPER".
std::vector<PngText> RenderTexts(const std::string& source, const std::string& levels,
                                 std::span<const std::string_view> headerParts);
