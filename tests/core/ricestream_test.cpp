// Rice streams made by cfitsio's own compressor are read inside their bytes, and one byte
// short they are not: the check passes exactly the streams cfitsio's decoder stays in.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ricestream.h"

// cfitsio's Rice compressors (exported; its internal header declares them for C only).
extern "C" {
int fits_rcomp(int a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_short(short a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_byte(signed char a[], int nx, unsigned char* c, int clen, int nblock);
}

namespace {

enum class Values { Constant, Smooth, Noise, Wild };

// 1000 pixels of a kind that makes the compressor use each of its codings: all-zero
// differences, small ones (Rice), and ones too wide for Rice (coded directly).
std::vector<int> Pixels(Values kind, int bytesPerPixel)
{
    std::mt19937 random(5);
    const int limit = bytesPerPixel == 1 ? 255 : bytesPerPixel == 2 ? 32767 : 1 << 30;
    std::vector<int> pixels(1000);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        switch (kind) {
            case Values::Constant:
                pixels[i] = 100;
                break;
            case Values::Smooth:
                pixels[i] = static_cast<int>(i / 7) % 200;
                break;
            case Values::Noise:
                pixels[i] = 120 + static_cast<int>(random() % 40);
                break;
            case Values::Wild:
                pixels[i] = static_cast<int>(random() % static_cast<unsigned>(limit));
                break;
        }
    }
    return pixels;
}

std::vector<unsigned char> Compressed(const std::vector<int>& pixels, int bytesPerPixel, int blockSize)
{
    std::vector<unsigned char> bytes(pixels.size() * 8 + 64);
    const int count = static_cast<int>(pixels.size());
    const int clen = static_cast<int>(bytes.size());
    int length = 0;
    if (bytesPerPixel == 1) {
        std::vector<signed char> narrow(pixels.begin(), pixels.end());
        length = fits_rcomp_byte(narrow.data(), count, bytes.data(), clen, blockSize);
    } else if (bytesPerPixel == 2) {
        std::vector<short> narrow(pixels.begin(), pixels.end());
        length = fits_rcomp_short(narrow.data(), count, bytes.data(), clen, blockSize);
    } else {
        std::vector<int> wide = pixels;
        length = fits_rcomp(wide.data(), count, bytes.data(), clen, blockSize);
    }
    bytes.resize(static_cast<std::size_t>(std::max(length, 0)));
    return bytes;
}

TEST(RiceStream, CompressorOutputIsInsideAndOneByteShortIsNot)
{
    for (const int bytesPerPixel : {1, 2, 4})
        for (const int blockSize : {16, 32})
            for (const Values kind : {Values::Constant, Values::Smooth, Values::Noise, Values::Wild}) {
                const std::vector<int> pixels = Pixels(kind, bytesPerPixel);
                const std::vector<unsigned char> bytes = Compressed(pixels, bytesPerPixel, blockSize);
                SCOPED_TRACE(std::to_string(bytesPerPixel) + " bytes, blocks of " + std::to_string(blockSize)
                             + ", kind " + std::to_string(static_cast<int>(kind)));
                ASSERT_GT(bytes.size(), 1u);
                const std::int64_t count = static_cast<std::int64_t>(pixels.size());
                EXPECT_TRUE(RiceStreamInside(bytes, count, blockSize, bytesPerPixel));
                EXPECT_FALSE(RiceStreamInside(std::span(bytes).first(bytes.size() - 1), count, blockSize,
                                              bytesPerPixel));
                EXPECT_FALSE(RiceStreamInside(bytes, count + 2000, blockSize, bytesPerPixel))
                        << "more pixels than the stream holds";
            }
}

// Degenerate parameters that would keep cfitsio's decoder reading: blocks of no pixels,
// and streams too short to hold the first value and a byte after it.
TEST(RiceStream, DegenerateStreamsAreNotInside)
{
    const std::vector<unsigned char> bytes = Compressed(Pixels(Values::Noise, 2), 2, 32);
    EXPECT_FALSE(RiceStreamInside(bytes, 1000, 0, 2));
    EXPECT_FALSE(RiceStreamInside(bytes, 1000, -32, 2));
    EXPECT_FALSE(RiceStreamInside(std::span(bytes).first(2), 1, 32, 2));
    EXPECT_TRUE(RiceStreamInside(std::span(bytes).first(3), 0, 32, 2))
            << "no pixels: only the first byte is read";
}

}  // namespace
