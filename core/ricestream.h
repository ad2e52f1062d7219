#pragma once
// A Rice-compressed tile read as cfitsio's decoder reads it, without decoding: its decoder
// checks the end of the stream only after each block, and a damaged stream (a long run of
// zero bits) makes it read on far past the tile's bytes.
#include <cstdint>
#include <span>

// True when cfitsio's decoder reads pixels pixels of blockSize-pixel blocks, bytesPerPixel
// wide (1, 2, or anything else for 4), from bytes without reading past their end.
bool RiceStreamInside(std::span<const unsigned char> bytes, std::int64_t pixels, int blockSize,
                      int bytesPerPixel);
