#include "support/astro1.h"

#include <cstdint>
#include <string_view>

#include "support/decimalreal.h"
#include "support/textutil.h"

namespace {

// Dates up to this key are Julian, later ones Gregorian. The key is whole, so this
// takes 1582-10-04 and earlier.
constexpr long double kLastJulianKey = 15821004.1L;
constexpr long double kOneTwentyFourth = 1.0L / 24.0L;  // the extended value nearest 1/24
constexpr double kMjdToJd = 2400000.5;

// Whole days from MJD 0 to the date, exact: 64-bit integers hold every term for any
// 32-bit arguments, where a 32-bit product like year × 10000 would wrap.
std::int64_t WholeDays(std::int64_t day, std::int64_t month, std::int64_t year)
{
    const std::int64_t key = year * 10000 + month * 100 + day;
    std::int64_t m = month;
    std::int64_t y = year;
    if (month <= 2) {
        m = month + 12;
        y = year - 1;
    }
    // Integer division truncates toward zero, as each of these terms must.
    const std::int64_t leapDays = key <= kLastJulianKey ? (y + 4716) / 4 - 1181 : y / 400 - y / 100 + y / 4;
    const std::int64_t monthDays = (m + 1) * 306001 / 10000;  // trunc(30.6001 × (m + 1)), exactly
    return 365 * y - 679004 + leapDays + monthDays + day;
}

struct Field {
    bool ok;
    std::string_view rest;  // unused characters of the field; empty when ok
};

std::string_view SubText(std::string_view text, std::size_t first, std::size_t length)
{
    return first >= text.size() ? std::string_view() : text.substr(first, length);
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

std::string_view TakeSign(std::string_view text, bool& negative)
{
    negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return text;
}

std::string_view TakeDigits(std::string_view text, std::string& digits)
{
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        digits += text.front();
        text.remove_prefix(1);
    }
    return text;
}

// Blanks, an optional sign and at least one digit, up to the end of the field. On
// failure the value is the digits read so far, unsigned (0 for none). Fields are at
// most 4 characters long, so the value never leaves the 32-bit range.
bool FieldToInt(std::string_view field, std::int32_t& value)
{
    bool negative = false;
    std::string digits;
    const std::string_view rest = TakeDigits(TakeSign(SkipBlanks(field), negative), digits);
    std::int32_t number = 0;
    for (const char digit : digits)
        number = number * 10 + (digit - '0');
    const bool ok = !digits.empty() && rest.empty();
    value = ok && negative ? -number : number;
    return ok;
}

std::int64_t ExponentValue(const std::string& digits, bool negative)
{
    constexpr std::int64_t kSaturation = std::int64_t {1} << 40;
    std::int64_t value = 0;
    for (const char digit : digits)
        value = value >= kSaturation ? kSaturation : value * 10 + (digit - '0');
    return negative ? -value : value;
}

// [blanks][sign][digits][.digits][(E|e)[sign]digits], "." always the decimal point.
// On failure the value is the mantissa digits taken as one whole number: no point,
// exponent or sign applied.
bool FieldToReal(std::string_view field, float& value)
{
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    std::string_view rest = TakeSign(SkipBlanks(field), negative);
    const bool hasMantissaText = !rest.empty();
    rest = TakeDigits(rest, integerDigits);
    if (!rest.empty() && rest.front() == '.')
        rest = TakeDigits(rest.substr(1), fractionDigits);
    std::string exponentDigits;
    bool exponentNegative = false;
    bool exponentComplete = true;
    if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
        rest = TakeDigits(TakeSign(rest.substr(1), exponentNegative), exponentDigits);
        exponentComplete = !exponentDigits.empty();
    }
    const std::string mantissa = integerDigits + fractionDigits;
    if (!hasMantissaText || !exponentComplete || !rest.empty()) {
        value = DecimalToReal<float>(mantissa.empty() ? "0" : mantissa, false);
        return false;
    }
    const std::int64_t exponent = ExponentValue(exponentDigits, exponentNegative);
    const std::string decimal = (integerDigits.empty() ? "0" : integerDigits) + "." + fractionDigits + "e"
            + std::to_string(exponent);
    value = DecimalToReal<float>(decimal, negative);
    return true;
}

// Converts one field into its output at once; the parse goes on only while fields succeed.
bool StoreInt(std::string_view text, std::size_t first, std::size_t length, std::int32_t& output)
{
    return FieldToInt(SubText(text, first, length), output);
}

int ParseYearMonthDay(std::string_view text, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!StoreInt(text, 0, 4, year) || !StoreInt(text, 5, 2, month) || !StoreInt(text, 8, 2, day))
        return -1;
    return 0;
}

int ParseDayMonthShortYear(std::string_view text, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!StoreInt(text, 0, 2, day) || !StoreInt(text, 3, 2, month) || !StoreInt(text, 6, 2, year))
        return -1;
    year += year <= 20 ? 2000 : 1900;
    return 0;
}

}  // namespace

double CalcMJD(std::int32_t day, std::int32_t month, std::int32_t year, double hours)
{
    const long double days = static_cast<long double>(WholeDays(day, month, year));
    const long double fraction = static_cast<long double>(hours) * kOneTwentyFourth;
    return static_cast<double>(days + fraction);
}

double CalcJD(std::int32_t day, std::int32_t month, std::int32_t year, double hours)
{
    return CalcMJD(day, month, year, hours) + kMjdToJd;
}

int ParseDateText(const std::string& text, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (text.size() >= 5 && text[4] == '-')
        return ParseYearMonthDay(text, year, month, day);
    if (text.size() >= 3 && text[2] == '/')
        return ParseDayMonthShortYear(text, year, month, day);
    return -1;
}

int ParseTimeText(const std::string& text, std::int32_t& hours, std::int32_t& minutes, float& seconds)
{
    if (text.size() < 3 || text[2] != ':')
        return -1;
    if (!StoreInt(text, 0, 2, hours))
        return -1;
    if (text.size() < 6 || text[5] != ':')
        return -1;
    if (!StoreInt(text, 3, 2, minutes))
        return -1;
    std::string secondsText(SubText(text, 6, 255));
    RemoveBlanks(secondsText);
    return FieldToReal(secondsText, seconds) ? 0 : -1;
}
