// The status-bar text: pixel values, sexagesimal and decimal angles with their carries,
// and the fields put together.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/readouttext.h"

namespace {

// Degrees of a sexagesimal angle.
double Sexagesimal(double units, double minutes, double seconds)
{
    // For 13h 29m 52.70s this gives 13 + 29/60 + 52.70/3600, and right ascension cases multiply
    // that by 15 to get degrees.
    return units + minutes / 60.0 + seconds / 3600.0;
}

TEST(ReadoutText, PixelValues)
{
    struct Case {
        double physical;
        bool scaled;
        std::string text;
    };
    // Unscaled integral values print every digit, even 1e20. Unscaled fractions keep their
    // decimals, as 7.5 does. Scaled values print six significant digits, so 1234567.5 gives
    // 1.23457e+06 and 0.1 + 0.2 gives 0.3.
    const Case cases[] = {
            {1043.0, false, "1043"},
            {-128.0, false, "-128"},
            {0.0, false, "0"},
            {4294967295.0, false, "4294967295"},
            {-4294967291.0, false, "-4294967291"},
            {1e20, false, "100000000000000000000"},
            {7.5, false, "7.5"},  // BZERO 0.5: not integral
            {1507.5, true, "1507.5"},
            {1510.0, true, "1510"},
            {-80420.0, true, "-80420"},
            {1234567.5, true, "1.23457e+06"},
            {0.000123456789, true, "0.000123457"},
            {2.0 / 3.0, true, "0.666667"},
            {0.1 + 0.2, true, "0.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPixelValue({c.physical, c.scaled}), c.text) << c.text;
}

TEST(ReadoutText, RightAscensionCarriesAndWraps)
{
    struct Case {
        double degrees;
        std::string text;
    };
    // Seconds round to hundredths before carrying, so 1:59:59.995 becomes 02:00:00.00 and
    // 23:59:59.996 wraps to 00:00:00.00. Angles outside 0 to 360 wrap too: −15° is 23 h and 375°
    // is 1 h.
    const Case cases[] = {
            {15.0 * Sexagesimal(13, 29, 52.70), "13:29:52.70"},
            {0.0, "00:00:00.00"},
            {15.0 * Sexagesimal(1, 59, 59.995), "02:00:00.00"},
            {15.0 * Sexagesimal(1, 59, 59.994), "01:59:59.99"},
            {15.0 * Sexagesimal(23, 59, 59.996), "00:00:00.00"},
            {359.99999999, "00:00:00.00"},
            {360.0, "00:00:00.00"},
            {-15.0, "23:00:00.00"},
            {375.0, "01:00:00.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRightAscension(c.degrees), c.text) << c.degrees;
}

TEST(ReadoutText, DeclinationCarriesAndSigns)
{
    struct Case {
        double degrees;
        std::string text;
    };
    // Seconds of arc round to tenths before carrying, so −12:59:59.96 becomes −13:00:00.0. A sign
    // is always shown, and it is + when rounding leaves zero.
    const Case cases[] = {
            {Sexagesimal(47, 11, 43.0), "+47:11:43.0"},
            {-Sexagesimal(12, 59, 59.96), "-13:00:00.0"},
            {Sexagesimal(0, 59, 59.94), "+00:59:59.9"},
            {-0.5, "-00:30:00.0"},
            {-0.00001, "+00:00:00.0"},  // 0.036": rounds to zero, which has no sign
            {-0.00002, "-00:00:00.1"},
            {90.0, "+90:00:00.0"},
            {-89.999999999, "-90:00:00.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDeclination(c.degrees), c.text) << c.degrees;
}

TEST(ReadoutText, DegreesWithFourDecimals)
{
    // Four decimals. Longitudes wrap into 0 to 360, so 359.99996 rounds to 360 and shows 0.0000,
    // while −0.5 shows 359.5000.
    EXPECT_EQ(FormatLongitudeDegrees(123.45671), "123.4567");
    EXPECT_EQ(FormatLongitudeDegrees(0.00004), "0.0000");
    EXPECT_EQ(FormatLongitudeDegrees(359.99996), "0.0000");
    EXPECT_EQ(FormatLongitudeDegrees(-0.5), "359.5000");
    EXPECT_EQ(FormatLatitudeDegrees(-12.34561), "-12.3456");
    // Rounding to zero drops the minus sign.
    EXPECT_EQ(FormatLatitudeDegrees(-0.00004), "0.0000");
    EXPECT_EQ(FormatLatitudeDegrees(90.0), "90.0000");
}

TEST(ReadoutText, StatusTextBySystem)
{
    PixelReadout readout;
    readout.status = ReadoutStatus::Ok;
    readout.x = 1234;
    readout.y = 567;
    readout.value = {1043.0, false};
    // Fields are separated by two spaces, and the value is labelled Wert.
    EXPECT_EQ(StatusText(readout), "x 1234  y 567  Wert 1043");

    struct Case {
        CelestialSystem system;
        std::string lonName, latName, text;
    };
    // Equatorial positions use α and δ in sexagesimal form. Galactic positions use l and b in
    // decimal degrees, and other systems use the readout's own axis names. 13h 29m 52.70s × 15
    // gives 202.4696°.
    const Case cases[] = {
            {CelestialSystem::Equatorial, "RA", "DEC",
             "x 1234  y 567  Wert 1043  \u03b1 13:29:52.70  \u03b4 +47:11:43.0"},
            {CelestialSystem::Galactic, "GLON", "GLAT", "x 1234  y 567  Wert 1043  l 202.4696  b 47.1953"},
            {CelestialSystem::Other, "ELON", "ELAT", "x 1234  y 567  Wert 1043  ELON 202.4696  ELAT 47.1953"},
    };
    // The same sky numbers are used for every system, since the text only formats them and
    // converts nothing.
    readout.sky = SkyPosition {15.0 * Sexagesimal(13, 29, 52.70), Sexagesimal(47, 11, 43.0)};
    for (const Case& c : cases) {
        readout.axes.system = c.system;
        readout.axes.longitudeName = c.lonName;
        readout.axes.latitudeName = c.latName;
        EXPECT_EQ(StatusText(readout), c.text);
    }
    readout.status = ReadoutStatus::OutsideImage;
    // Any status but Ok gives empty text, even though a value and sky position are still set.
    EXPECT_EQ(StatusText(readout), "");
}

}  // namespace
