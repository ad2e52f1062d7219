/*
 * Builds the status-bar text of a pixel readout: StatusText joins x, y and FormatPixelValue's
 * value with kSeparator, and appends FormatSky's coordinate pair only when the readout carries a
 * sky position. FormatSky picks the angle format from the axes' system. Each angle is rounded once
 * to a whole number of its smallest printed unit and then split into fields, so seconds never
 * print as 60.
 */
#include "core/readouttext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kSeparator = "  ";

// value rounded (halves to even) to a whole number of units; 0 for what a 64-bit integer
// cannot hold (no angle of a sky position comes near).
std::int64_t Units(double value, double unitsPerOne)
{
    const double units = std::nearbyint(value * unitsPerOne);
    // 9e18 stays below 2^63 (about 9.22e18), so the cast never overflows.
    return std::abs(units) < 9.0e18 ? static_cast<std::int64_t>(units) : 0;
}

std::string Printed(const char* format, auto... values)
{
    // snprintf cuts any longer text to 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// units / 10^4 with the four decimals, the sign in front.
std::string FourDecimals(std::int64_t units)
{
    const char* sign = units < 0 ? "-" : "";
    // Units never returns more than 9e18 in magnitude, so negating cannot overflow.
    const std::int64_t magnitude = units < 0 ? -units : units;
    return Printed("%s%lld.%04lld", sign, static_cast<long long>(magnitude / 10000),
                   static_cast<long long>(magnitude % 10000));
}

}  // namespace

std::string FormatPixelValue(const PixelValue& value)
{
    if (!value.defined || std::isnan(value.physical))
        return "NaN";
    char text[400];  // the longest double written in full has 309 digits
    // Only an unscaled, finite, integral value prints in full; a scaled value takes 6 significant
    // digits even when it is whole.
    const bool whole
            = !value.scaled && std::isfinite(value.physical) && value.physical == std::trunc(value.physical);
    const auto result = whole
            ? std::to_chars(text, text + sizeof text, value.physical, std::chars_format::fixed, 0)
            : std::to_chars(text, text + sizeof text, value.physical, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string FormatRightAscension(double degrees)
{
    constexpr std::int64_t kHundredthsPerDay = 24LL * 3600 * 100;
    // fmod keeps the sign of degrees, so a negative angle gives negative hundredths here. For
    // 359.99999 degrees the hours are 23.9999993, which round to 8640000 hundredths; the modulo
    // makes that 0.
    std::int64_t hundredths = Units(std::fmod(degrees, 360.0) / 15.0, 3600.0 * 100.0) % kHundredthsPerDay;
    if (hundredths < 0)
        hundredths += kHundredthsPerDay;
    return Printed("%02lld:%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 360000),
                   static_cast<long long>(hundredths / 6000 % 60),
                   static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
}

std::string FormatDeclination(double degrees)
{
    // The magnitude is rounded before the sign is chosen, so -0.00001 rounds to 0 tenths and
    // prints +00:00:00.0.
    const std::int64_t tenths = Units(std::abs(degrees), 3600.0 * 10.0);
    const char sign = degrees < 0.0 && tenths > 0 ? '-' : '+';
    return Printed("%c%02lld:%02lld:%02lld.%lld", sign, static_cast<long long>(tenths / 36000),
                   static_cast<long long>(tenths / 600 % 60), static_cast<long long>(tenths / 10 % 60),
                   static_cast<long long>(tenths % 10));
}

std::string FormatLongitudeDegrees(double degrees)
{
    constexpr std::int64_t kUnitsPerTurn = 360LL * 10000;
    // For -1 degree: -10000 units, plus one turn gives 3590000, printed as 359.0000.
    std::int64_t units = Units(std::fmod(degrees, 360.0), 10000.0) % kUnitsPerTurn;
    if (units < 0)
        units += kUnitsPerTurn;
    return FourDecimals(units);
}

std::string FormatLatitudeDegrees(double degrees) { return FourDecimals(Units(degrees, 10000.0)); }

std::string FormatSky(const SkyPosition& position, const CelestialAxes& axes)
{
    switch (axes.system) {
        case CelestialSystem::Equatorial:
            return "α " + FormatRightAscension(position.longitude) + kSeparator + "δ "
                    + FormatDeclination(position.latitude);
        case CelestialSystem::Galactic:
            return "l " + FormatLongitudeDegrees(position.longitude) + kSeparator + "b "
                    + FormatLatitudeDegrees(position.latitude);
        case CelestialSystem::Other:
            // Other systems fall through to the axis names after the switch.
            break;
    }
    return axes.longitudeName + " " + FormatLongitudeDegrees(position.longitude) + kSeparator
            + axes.latitudeName + " " + FormatLatitudeDegrees(position.latitude);
}

std::string StatusText(const PixelReadout& readout)
{
    // Any status but Ok gives empty text.
    if (readout.status != ReadoutStatus::Ok)
        return {};
    std::string text = "x " + std::to_string(readout.x) + kSeparator + "y " + std::to_string(readout.y)
            + kSeparator + "Wert " + FormatPixelValue(readout.value);
    if (readout.sky)
        text += kSeparator + FormatSky(*readout.sky, readout.axes);
    return text;
}
