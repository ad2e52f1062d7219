/*
 * Builds BMP test files in memory, writing every multi-byte field least significant byte first.
 */
#include "tests/common/bmpfiles.h"

std::string BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel,
                      std::uint32_t compression, std::uint32_t imageSize)
{
    std::string bytes(54, '\0');
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    // The casts keep the bit pattern, so a negative height is stored as its two's complement.
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;  // planes
    bytes[28] = static_cast<char>(bitsPerPixel & 0xFF);
    bytes[29] = static_cast<char>(bitsPerPixel >> 8);
    put32(30, compression);
    put32(34, imageSize);
    return bytes;
}

std::string Bmp24(std::int32_t width, std::int32_t height, std::size_t pixelBytes)
{
    std::string bytes = BmpHeader(width, height);
    // BmpHeader leaves the file size at offset 2 as zero; it is filled in here, for example 70 for
    // 16 pixel bytes.
    const auto size = static_cast<std::uint32_t>(54 + pixelBytes);
    for (int i = 0; i < 4; ++i)
        bytes[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return bytes + std::string(pixelBytes, '\x7f');
}
