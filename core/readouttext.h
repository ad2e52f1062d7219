#pragma once
// The status-bar text of a pixel readout, e.g.
//   x 1234  y 567  Wert 1043  α 13:29:52.70  δ +47:11:43.0
//   x 12  y 7  Wert 1507.5  l 123.4567  b -12.3456
// Fields are separated by two blanks; numbers use "." whatever the locale.
#include <string>

#include "core/celestialwcs.h"
#include "core/pixelreadout.h"
#include "core/pixelvalue.h"

// An integral value of an unscaled pixel in full ("4294967295"); otherwise at most 6
// significant digits without trailing zeros ("1507.5", "-80420", "1.23457e+06"); "NaN" for
// an undefined pixel.
std::string FormatPixelValue(const PixelValue& value);

// Right ascension in degrees as hh:mm:ss.ss, 0 <= hh < 24 (359.99999 gives 00:00:00.00).
std::string FormatRightAscension(double degrees);
// Declination in degrees as ±dd:mm:ss.s; "+" when it rounds to zero.
std::string FormatDeclination(double degrees);
// Degrees with four decimals; longitudes wrap to 0 <= value < 360.
std::string FormatLongitudeDegrees(double degrees);
std::string FormatLatitudeDegrees(double degrees);

// "α …  δ …" for right ascension and declination, "l …  b …" for galactic axes, and
// wcslib's axis names with degrees for any other system ("ELON 12.0000  ELAT -3.5000").
std::string FormatSky(const SkyPosition& position, const CelestialAxes& axes);

// The whole status text of an Ok readout; empty for any other.
std::string StatusText(const PixelReadout& readout);
