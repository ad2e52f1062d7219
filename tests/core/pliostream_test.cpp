// PLIO line lists made by cfitsio's own encoder are read inside their words, and one word
// short they are not; a list whose header claims more words than it holds is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pliostream.h"

// cfitsio's PLIO encoder (exported; its internal header declares it for C only).
extern "C" int pl_p2li(int* pxsrc, int xs, short* lldst, int npix);

namespace {

std::vector<std::int16_t> Encoded(std::vector<int> pixels)
{
    std::vector<short> list(pixels.size() * 3 + 16);
    const int words = pl_p2li(pixels.data(), 1, list.data(), static_cast<int>(pixels.size()));
    return {list.begin(), list.begin() + std::max(words, 0)};
}

TEST(PlioStream, EncoderOutputIsInsideAndOneWordShortIsNot)
{
    struct Case {
        const char* what;
        std::vector<int> pixels;
    };
    std::vector<int> ramp(500), runs(500), large(500);
    for (int i = 0; i < 500; ++i) {
        ramp[i] = i % 300;
        runs[i] = i / 50 * 7;
        large[i] = 100000 + (i * 7919) % 50000;  // values beyond 12 bits take two words
    }
    const Case cases[]
            = {{"ramp", ramp}, {"runs", runs}, {"values over 4095", large}, {"zeros", std::vector<int>(500)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::int16_t> words = Encoded(c.pixels);
        ASSERT_GE(words.size(), 4u);
        const std::int64_t count = static_cast<std::int64_t>(c.pixels.size());
        EXPECT_TRUE(PlioStreamInside(words, count));
        EXPECT_FALSE(PlioStreamInside(std::span(words).first(words.size() - 1), count));
    }
}

TEST(PlioStream, ListLongerThanItsWordsIsNotInside)
{
    std::vector<std::int16_t> words = Encoded(std::vector<int>(100, 3));
    words[2] = static_cast<std::int16_t>(words.size() + 5);  // the short form's length word
    EXPECT_FALSE(PlioStreamInside(words, 1000)) << "instructions run out before the pixels";
    EXPECT_FALSE(PlioStreamInside(std::span(words).first(2), 100)) << "no length word at all";
}

}  // namespace
