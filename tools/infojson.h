#pragma once
// The JSON object velmora-info prints for one load: the buffer's fields and the header
// as the header window lists it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/imagechoice.h"
#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "tools/json_string.h"

// The shortest text that reads back to the same double, with ".0" added to integral
// values; null for infinities and NaN, which JSON cannot hold.
std::string JsonReal(double value);

// One pixel readout: {"x": X, "y": Y, "value": V} and then "ra" and "dec" in degrees, or
// "lon", "lat", "lonType" and "latType" for other celestial systems, or nothing without a
// sky position; {"x": X, "y": Y, "error": TEXT} for a position without a pixel.
std::string PixelJson(const PixelReadout& readout);

// {"ok": ..., "FileName": ..., ..., "header": [[keyword, value, comment], ...]}, every text
// as JsonString writes it. The header
// is the card area as the load left it for a FITS name (an absent comment is ""), and []
// for a BMP name, which has no header to list. With image (a FITS name), "hdu", "plane",
// "planeCount" and "images" ([{"index", "name", "axes", "bitpix"}, ...]) come before the
// header. A failed load adds "error": why. With pixels, a last key "pixels" lists their
// readouts.
std::string InfoJson(const Timgbuffer& buffer, bool ok, bool isBmp, const std::string& error = std::string(),
                     const std::vector<PixelReadout>* pixels = nullptr, const LoadedImage* image = nullptr);

// Takes the JSON text piece by piece.
using JsonWriter = std::function<void(std::string_view)>;

// The same object as InfoJson, handed to write in pieces as it is made: a long header
// goes out row by row and is never held as JSON text.
void WriteInfoJson(const JsonWriter& write, const Timgbuffer& buffer, bool ok, bool isBmp,
                   const std::string& error = std::string(),
                   const std::vector<PixelReadout>* pixels = nullptr, const LoadedImage* image = nullptr);
