#pragma once
// A PLIO-compressed tile (a line list of 16-bit words) read as cfitsio's decoder reads it,
// without decoding: the decoder takes the list's length from the list itself and is not
// told how many words the tile holds, so a damaged list makes it read past the tile.
#include <cstdint>
#include <span>

// True when cfitsio's decoder, unpacking pixels pixels from words, reads none past them.
bool PlioStreamInside(std::span<const std::int16_t> words, std::int64_t pixels);
