/*
 * Checks the date helpers against fixed tables. CalcMJD and CalcJD must match each expected value
 * bit for bit, including far outside the calendar. ParseDateText and ParseTimeText must give each
 * result and write exactly the fields the table lists. Each output starts at -999, so a field that
 * keeps -999 shows the parser never wrote it. A last test checks where the seconds field is cut
 * off.
 */
#include "support/astro1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// This is one date and hour with its expected modified and full Julian day. The full day is always
// the modified day plus 2400000.5, as in 51544 and 2451544.5 for 1 Jan 2000 at 0 h.
struct CalcCase {
    std::int32_t day, month, year;
    double hours;
    double mjd, jd;
};

// Expected values come from exact rational arithmetic with the same roundings (an
// independent reference), compared bit for bit.
const CalcCase kCalcCases[] = {
        {1, 1, 2000, 0, 51544, 2451544.5},
        {1, 1, 2000, 12, 51544.5, 2451545},
        {17, 11, 1858, 0, 0, 2400000.5},
        {28, 2, 1900, 0, 15078, 2415078.5},
        {1, 3, 1900, 0, 15079, 2415079.5},
        {4, 10, 1582, 0, -100841, 2299159.5},   // last Julian date
        {15, 10, 1582, 0, -100840, 2299160.5},  // first Gregorian date
        {10, 10, 1582, 0, -100845, 2299155.5},  // a skipped day, by the Gregorian rule
        {1, 1, -4712, 12, -2400000.5, 0},
        {17, 5, 2023, 18, 60081.75, 2460082.25},
        {0, 1, 2000, 0, 51543, 2451543.5},   // day 0
        {1, 13, 1999, 0, 51544, 2451544.5},  // month 13
        {1, 0, 2000, 0, 51513, 2451513.5},   // month 0
        // hours / 24 in extended precision: a plain double sum would end one bit off.
        {17, 5, 2023, 0x1.0663a092fe003p+4, 0x1.d5635dda2b6eap+15, 0x1.2c4d917768adcp+21},
        {17, 5, 2023, 0x1.4051fab98e00ap+4, 0x1.d563ab17f8f76p+15, 0x1.2c4d92ac5fe3ep+21},
        {17, 5, 2023, 0x1.e04ab23083fecp+3, 0x1.d5634031cc206p+15, 0x1.2c4d9100c7308p+21},
        // Far outside the calendar the day count stays exact (no 32-bit wrap).
        {1, 1, 1000000, 0, 364563559, 364563559 + 2400000.5},
        {31, 12, -1000000, 6, -365928577.75, -365928577.75 + 2400000.5},
        {2147483647, 2147483647, 2147483647, 0, 852212314959, 852212314959 + 2400000.5},
        {1, 1, -2147483647 - 1, 0, -784369081374, -784369081374 + 2400000.5},
};

TEST(Astro1, CalcMjdAndJdBitForBit)
{
    // The results are compared with exact equality, not a tolerance. The hex-float rows must match
    // to the last bit.
    for (const CalcCase& c : kCalcCases) {
        EXPECT_EQ(CalcMJD(c.day, c.month, c.year, c.hours), c.mjd)
                << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
        EXPECT_EQ(CalcJD(c.day, c.month, c.year, c.hours), c.jd)
                << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
    }
}

// These values lie outside every expected result, so an unchanged field proves it was not written.
constexpr std::int32_t kUntouched = -999;
constexpr float kUntouchedSeconds = -999.0f;

struct DateCase {
    std::string text;
    int result;
    std::int32_t year, month, day;
};

// Fields are written one at a time as they are read, so a failure keeps what came before it. For
// "2023-5-17", year and month are written, then the day is left untouched and the result is -1.
TEST(Astro1, ParseDateTextWritesFieldByField)
{
    const DateCase cases[] = {
            {"2023-05-17", 0, 2023, 5, 17},
            {"2023-05-17T03:12:45", 0, 2023, 5, 17},
            {"17/05/23", 0, 1923, 5, 17},  // 23 is above 20: nineteen-hundreds
            {"17/05/21", 0, 1921, 5, 17},
            {"01/01/20", 0, 2020, 1, 1},
            {"17/05/2023", 0, 2020, 5, 17},  // only "20" is read
            {"2023-5-17", -1, 2023, 5, kUntouched},
            {"2023-05", -1, 2023, 5, 0},
            {" 2023-05-17", -1, kUntouched, kUntouched, kUntouched},
            {"", -1, kUntouched, kUntouched, kUntouched},
            {"20x3-05-17", -1, 20, kUntouched, kUntouched},
            {"-123-05-17", 0, -123, 5, 17},
            {"  12-05-17", 0, 12, 5, 17},
            {"2023-+5-17", 0, 2023, 5, 17},
            {"2023--5-17", 0, 2023, -5, 17},
            {"2023- 5-1 ", -1, 2023, 5, 1},  // trailing blank in the day field
            {"2023-05-1", 0, 2023, 5, 1},
            {"2023-", -1, 2023, 0, kUntouched},
            {"17/5/23", -1, kUntouched, 5, 17},
            {"17/05", -1, 0, 5, 17},
            {"1/05/23", -1, kUntouched, kUntouched, kUntouched},
            {"ab/05/23", -1, kUntouched, kUntouched, 0},
            {"17/05/-1", 0, 1999, 5, 17},
    };
    for (const DateCase& c : cases) {
        // The fields are reset for each case so that nothing from the previous text carries over.
        std::int32_t year = kUntouched, month = kUntouched, day = kUntouched;
        EXPECT_EQ(ParseDateText(c.text, year, month, day), c.result) << '"' << c.text << '"';
        EXPECT_EQ(year, c.year) << '"' << c.text << '"';
        EXPECT_EQ(month, c.month) << '"' << c.text << '"';
        EXPECT_EQ(day, c.day) << '"' << c.text << '"';
    }
}

struct TimeCase {
    std::string text;
    int result;
    std::int32_t hours, minutes;
    float seconds;
};

// Seconds are read as a float with optional sign, point and exponent. The rows show the value
// written when the text stops early, such as 45 for "4.5E", and the rounding at the ends of the
// float range.
TEST(Astro1, ParseTimeTextWritesFieldByField)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const TimeCase cases[] = {
            {"03:12:45.5", 0, 3, 12, 45.5f},
            {"03:12:45.5Z", -1, 3, 12, 455.0f},  // mantissa digits only, point ignored
            {"03:12: 4 5", 0, 3, 12, 45.0f},
            {"03:12", -1, 3, kUntouched, kUntouchedSeconds},
            {"03:12:", -1, 3, 12, 0.0f},
            {"3:12:45", -1, kUntouched, kUntouched, kUntouchedSeconds},
            {"", -1, kUntouched, kUntouched, kUntouchedSeconds},
            {"03:12:45.123", 0, 3, 12, 45.12300109863281f},
            {"x3:12:45", -1, 0, kUntouched, kUntouchedSeconds},
            {"03:1x:45", -1, 3, 1, kUntouchedSeconds},
            {"03-12:45", -1, kUntouched, kUntouched, kUntouchedSeconds},
            {"-3:+2:-1.5", 0, -3, 2, -1.5f},
            {"03:12:.", 0, 3, 12, 0.0f},
            {"03:12:.5", 0, 3, 12, 0.5f},
            {"03:12:5.", 0, 3, 12, 5.0f},
            {"03:12:-", -1, 3, 12, 0.0f},      // ends after its sign
            {"03:12:4.5E", -1, 3, 12, 45.0f},  // ends after its E
            {"03:12:4.5e+", -1, 3, 12, 45.0f},
            {"03:12:-4.5e1x", -1, 3, 12, 45.0f},  // no sign or exponent in the partial value
            {"03:12:1.5e1", 0, 3, 12, 15.0f},
            {"03:12:15E-1", 0, 3, 12, 1.5f},
            {"03:12:45,5", -1, 3, 12, 45.0f},  // "," is never the decimal point
            {"03:12:\t45", -1, 3, 12, 0.0f},   // a tab is not a blank
            {"03:12:45.999999999", 0, 3, 12, 46.0f},
            // Beyond the float range: rounding to nearest gives infinity of the sign.
            {"03:12:1e39", 0, 3, 12, kInfinity},
            {"03:12:-3.5e38", 0, 3, 12, -kInfinity},
            {"03:12:3.4e38", 0, 3, 12, 3.4e38f},
            {"03:12:1" + std::string(45, '0') + "Z", -1, 3, 12, kInfinity},
            {"03:12:1e-50", 0, 3, 12, 0.0f},
            {"03:12:1e-45", 0, 3, 12, std::numeric_limits<float>::denorm_min()},
            {"03:12:0e99999999999999999999", 0, 3, 12, 0.0f},
            {"03:12:1e99999999999999999999", 0, 3, 12, kInfinity},
            {"03:12:1e-99999999999999999999", 0, 3, 12, 0.0f},
    };
    for (const TimeCase& c : cases) {
        std::int32_t hours = kUntouched, minutes = kUntouched;
        // This sentinel is -999.0f, matching what the table expects for untouched seconds.
        float seconds = kUntouchedSeconds;
        EXPECT_EQ(ParseTimeText(c.text, hours, minutes, seconds), c.result) << '"' << c.text << '"';
        EXPECT_EQ(hours, c.hours) << '"' << c.text << '"';
        EXPECT_EQ(minutes, c.minutes) << '"' << c.text << '"';
        EXPECT_EQ(seconds, c.seconds) << '"' << c.text << '"';
    }
}

TEST(Astro1, SecondsTakeAtMost255CharactersAfterTheSecondColon)
{
    struct Case {
        std::size_t blanks;
        int result;
        float seconds;
    };
    const Case cases[] = {
            {249, -1, 12345.0f},  // "12345Z" ends at character 255: the "Z" is seen
            {250, 0, 12345.0f},   // the "Z" is character 256 and cut off
            {251, 0, 1234.0f},
    };
    // "12345Z" is six characters. With 249 blanks the "Z" is character 249 + 6 = 255 and fails the
    // parse. With 250 it is character 256 and is dropped. With 251 the "5" is dropped too, leaving
    // 1234.
    for (const Case& c : cases) {
        std::int32_t hours = 0, minutes = 0;
        float seconds = 0;
        EXPECT_EQ(ParseTimeText("03:12:" + std::string(c.blanks, ' ') + "12345Z", hours, minutes, seconds),
                  c.result)
                << c.blanks;
        EXPECT_EQ(seconds, c.seconds) << c.blanks;
    }
}

}  // namespace
