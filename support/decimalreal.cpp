/*
 * Turns decimal text into float or double with std::from_chars, which ignores the locale and
 * rounds correctly. DecimalPrefixLength measures how much of a text forms a number,
 * DecimalPrefixValue strips its sign and passes the rest to DecimalToReal, and MagnitudeSign
 * decides only the out-of-range case, where from_chars leaves the value unchanged.
 */
#include "support/decimalreal.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Sign of the power of ten of the number's leading non-zero digit (0 for a zero
// mantissa): only this is needed to tell an overflow from an underflow.
int MagnitudeSign(std::string_view digits)
{
    const std::size_t mantissaEnd = digits.find_first_of("Ee");
    const std::string_view mantissa = digits.substr(0, mantissaEnd);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t lead = mantissa.find_first_not_of("0.");
    if (lead == std::string_view::npos)
        return 0;
    // Position of the leading digit relative to the point, and the exponent, both
    // saturated far beyond any range a float or double reaches.
    constexpr std::int64_t kSaturation = std::int64_t {1} << 40;
    // leadPower is one more than the leading digit's power of ten: "123.4" gives 3, and "0.05"
    // gives -1.
    const std::int64_t leadPower = lead < point ? static_cast<std::int64_t>(point - lead)
                                                : -static_cast<std::int64_t>(lead - point) + 1;
    std::int64_t exponent = 0;
    if (mantissaEnd != std::string_view::npos) {
        std::size_t i = mantissaEnd + 1;
        const bool negative = i < digits.size() && digits[i] == '-';
        if (i < digits.size() && (digits[i] == '-' || digits[i] == '+'))
            ++i;
        for (; i < digits.size(); ++i)
            exponent = exponent >= kSaturation ? kSaturation : exponent * 10 + (digits[i] - '0');
        exponent = negative ? -exponent : exponent;
    }
    // The sum is positive exactly when the number is at least 1: "1e400" gives 1+400 and
    // overflows, while "0.001e-400" gives -2-400 and underflows.
    return leadPower + exponent > 0 ? 1 : -1;
}

}  // namespace

template <typename T> T DecimalToReal(std::string_view digits, bool negative)
{
    T value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::general);
    (void)end;
    // Any other error, such as text with no number, gives 0; end is unused, so trailing text is
    // not checked here.
    if (error == std::errc::result_out_of_range)
        value = MagnitudeSign(digits) > 0 ? std::numeric_limits<T>::infinity() : T(0);
    else if (error != std::errc())
        value = 0;
    // The sign is applied last, so a negative underflow gives -0.
    return negative ? -value : value;
}

// The template is defined only in this file, so these two are the only instantiations other files
// can link to.
template float DecimalToReal<float>(std::string_view, bool);
template double DecimalToReal<double>(std::string_view, bool);

std::size_t DecimalPrefixLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t integerStart = i;
    i = SkipDigits(text, i);
    std::size_t digits = i - integerStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = i + 1;
        i = SkipDigits(text, fractionStart);
        digits += i - fractionStart;
    }
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponentStart = i;
        i = SkipDigits(text, i);
        // An incomplete exponent is dropped: "1.5e" gives 3 and "2E+" gives 1.
        if (i == exponentStart)
            return mantissaEnd;
    }
    return i;
}

double DecimalPrefixValue(std::string_view text)
{
    std::string_view number = text.substr(0, DecimalPrefixLength(text));
    if (number.empty())
        return 0.0;
    const bool negative = number.front() == '-';
    // The sign is removed because DecimalToReal and MagnitudeSign expect digits without one.
    if (number.front() == '-' || number.front() == '+')
        number.remove_prefix(1);
    return DecimalToReal<double>(number, negative);
}
