#pragma once
// Decimal numbers in header and date texts, read the same way everywhere: "." is the
// decimal point whatever the user's locale, and the value is correctly rounded.
#include <string_view>

// The value of digits[.digits][(E|e)[sign]digits] (no sign, no blanks; the caller has
// checked the form) rounded to the nearest T, with negative applied. A number beyond T's
// range rounds to infinity of its sign, one below T's smallest subnormal to zero, as
// IEEE rounding to nearest does. T is float or double.
template <typename T> T DecimalToReal(std::string_view digits, bool negative);

// Length of the longest prefix of text that is a decimal real: optional sign, digits,
// an optional fraction, at least one mantissa digit, and an exponent only when it is
// complete. 0 when text starts with no number.
std::size_t DecimalPrefixLength(std::string_view text);

// The value of that longest prefix as a double (0 when there is none).
double DecimalPrefixValue(std::string_view text);
