// Levels of integer images between the held values the display compares with the pixels
// and the physical values the readout shows and the user types.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/levelunits.h"

namespace {
// Builds the scaling of a FITS image with the given bytes per pixel. With the default BZERO 0 and
// BSCALE 1, a held level equals its physical value.
PixelScaling Fits(std::int32_t bytes, double bzero = 0.0, double bscale = 1.0)
{
    PixelScaling scaling;
    scaling.origin = ImageOrigin::Fits;
    scaling.bytesPerPixel = bytes;
    scaling.bzero = bzero;
    scaling.bscale = bscale;
    return scaling;
}

// Sixteen-bit data with BZERO 32768 and offset16 set. The table expects held levels equal to the
// physical values, so 40000 stays 40000 and -5 stays -5.
PixelScaling Unsigned16()
{
    PixelScaling scaling = Fits(2, 32768.0);
    scaling.offset16 = true;
    return scaling;
}

// Thirty-two-bit data with BZERO and offset32 both 2^31. The table expects physical 2^31 + 7 to be
// held as kLowest + 7, and physical 0 to be held as 0.
PixelScaling Unsigned32()
{
    PixelScaling scaling = Fits(4, 2147483648.0);
    scaling.offset32 = 2147483648u;
    return scaling;
}

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

TEST(LevelUnits, PhysicalValuesGoToHeldLevelsRoundedHalfToEvenAndBack)
{
    // The back value differs from the physical value wherever the held level lost something. With
    // BSCALE 0.5 and BZERO 100, 110.25 gives (110.25 − 100) / 0.5 = 20.5, which rounds to the even
    // 20 and maps back to 100 + 0.5 × 20 = 110.
    struct {
        const char* what;
        PixelScaling scaling;
        double physical;
        std::int32_t held;
        double back;  // the physical value of that held level
    } cases[] = {
            {"8 bit", Fits(1), 200.0, 200, 200.0},
            {"8 bit, beyond the pixels", Fits(1), 300.0, 300, 300.0},
            {"16 bit signed", Fits(2), -20.0, -20, -20.0},
            {"16 bit, half to even", Fits(2), 2.5, 2, 2.0},
            {"16 bit, half to even up", Fits(2), 3.5, 4, 4.0},
            {"BSCALE 0.5 BZERO 100", Fits(2, 100.0, 0.5), 110.0, 20, 110.0},
            {"BSCALE 0.5: stored 20.5 to 20", Fits(2, 100.0, 0.5), 110.25, 20, 110.0},
            {"BSCALE 0.5: stored 21.5 to 22", Fits(2, 100.0, 0.5), 110.75, 22, 111.0},
            {"negative BSCALE", Fits(2, 0.0, -2.0), 10.0, -5, 10.0},
            {"BZERO 32768", Unsigned16(), 40000.0, 40000, 40000.0},
            {"BZERO 32768, below the pixels", Unsigned16(), -5.0, -5, -5.0},
            {"32 bit with BZERO 2^31", Unsigned32(), 2147483648.0 + 7, kLowest + 7, 2147483655.0},
            {"32 bit with BZERO 2^31, the lowest", Unsigned32(), 0.0, 0, 0.0},
            {"32 bit beyond the range", Fits(4), 1e12, kHighest, double(kHighest)},
            {"32 bit below the range", Fits(4), -1e12, kLowest, double(kLowest)},
            {"NaN", Fits(2), std::numeric_limits<double>::quiet_NaN(), kLowest, double(kLowest)},
            {"BSCALE 0 scales nothing back", Fits(2, 10.0, 0.0), 15.0, 5, 10.0},
    };
    // Physical values beyond the int32 range, and NaN, are expected to land on the int32 limits.
    for (const auto& c : cases) {
        EXPECT_EQ(HeldLevel(c.scaling, c.physical), c.held) << c.what;
        EXPECT_EQ(PhysicalLevel(c.scaling, c.held), c.back) << c.what;
    }
}

// Under the default scaling, halves still round to even.
TEST(LevelUnits, BmpLevelsAreTheValuesThemselves)
{
    const PixelScaling bmp;  // a BMP picture: no scaling whatever the buffer kept
    EXPECT_EQ(HeldLevel(bmp, 128.5), 128);
    EXPECT_EQ(HeldLevel(bmp, 129.5), 130);
    EXPECT_EQ(PhysicalLevel(bmp, 77), 77.0);
}
}  // namespace
