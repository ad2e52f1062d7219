#pragma once
// Small BMP files written byte by byte, for the import tests.
#include <cstdint>
#include <string>

// The 54-byte file and info header of a BMP of width × height (values as given) with the
// given bits per pixel and compression (0 none, 1 RLE8), the pixels at offset 54.
std::string BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel = 24,
                      std::uint32_t compression = 0, std::uint32_t imageSize = 0);

// A 24-bit BMP of width × height (header values as given), followed by pixelBytes bytes.
std::string Bmp24(std::int32_t width, std::int32_t height, std::size_t pixelBytes);
