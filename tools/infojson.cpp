/*
 * Builds the JSON text with small string joiners. WriteInfoJson writes the object in pieces: first
 * the fixed fields, left open with a trailing ", ", then the "header" key, then one header row per
 * write, then any error and pixels fields, then the closing brace. InfoJson gathers those pieces
 * into one string. PixelJson formats a single readout, and PixelsJson reuses it for every readout
 * in a list.
 */
#include "tools/infojson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/headerrows.h"

std::string JsonReal(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string json(text, end);
    // to_chars writes 3.0 as "3", which becomes "3.0". Text such as "0.5" or "1e+20" already
    // contains a '.' or an 'e' and stays as it is.
    if (json.find_first_of(".e") == std::string::npos)
        json += ".0";
    return json;
}

namespace {

// items separated by ", " between open and close.
std::string Joined(const char* open, const std::vector<std::string>& items, const char* close)
{
    // For example, Joined("[", {"1", "2"}, "]") gives "[1, 2]", and no items gives "[]".
    std::string json = open;
    for (std::size_t k = 0; k < items.size(); ++k)
        json += (k == 0 ? "" : ", ") + items[k];
    return json + close;
}

// The header rows one by one, straight from the buffer's cards, so neither the rows nor
// their JSON text are ever held whole.
void WriteHeaderJson(const JsonWriter& write, const Timgbuffer& buffer, bool isBmp)
{
    write("[");
    bool first = true;
    // A BMP name skips the rows, so its header is written as "[]".
    if (!isBmp)
        ForEachHeaderRow(buffer.HeaderParts(), [&](const HeaderRow& row) {
            // The first row opens with "[" and every later row with ", [", which separates the
            // rows without the writer ever seeing the whole list.
            write(Joined(first ? "[" : ", [",
                         {JsonString(std::string(row.keyword)), JsonString(std::string(row.value)),
                          JsonString(std::string(row.comment))},
                         "]"));
            first = false;
        });
    write("]");
}

std::string Field(const char* name, const std::string& json) { return JsonString(name) + ": " + json; }

std::string Object(const std::vector<std::string>& fields) { return Joined("{", fields, "}"); }

const char* ErrorText(ReadoutStatus status)
{
    // Every status other than OutsideImage reads as "no image loaded".
    return status == ReadoutStatus::OutsideImage ? "outside the image" : "no image loaded";
}

std::string PixelsJson(const std::vector<PixelReadout>& pixels)
{
    std::vector<std::string> items;
    for (const PixelReadout& readout : pixels)
        items.push_back(PixelJson(readout));
    return Joined("[", items, "]");
}

std::string ImagesJson(const std::vector<ImageHdu>& images)
{
    std::vector<std::string> items;
    for (const ImageHdu& hdu : images) {
        std::vector<std::string> axes;
        for (const std::int64_t axis : hdu.axes)
            axes.push_back(std::to_string(axis));
        items.push_back(
                Object({Field("index", std::to_string(hdu.index)), Field("name", JsonString(hdu.name)),
                        Field("axes", Joined("[", axes, "]")), Field("bitpix", std::to_string(hdu.bitpix))}));
    }
    return Joined("[", items, "]");
}

}  // namespace

std::string PixelJson(const PixelReadout& readout)
{
    std::vector<std::string> fields
            = {Field("x", std::to_string(readout.x)), Field("y", std::to_string(readout.y))};
    // A readout that is not Ok carries only x, y and the error text, with no value or sky fields.
    if (readout.status != ReadoutStatus::Ok) {
        fields.push_back(Field("error", JsonString(ErrorText(readout.status))));
        return Object(fields);
    }
    // An undefined value is written as JSON null, and so is a non-finite physical value, through
    // JsonReal.
    fields.push_back(Field("value", readout.value.defined ? JsonReal(readout.value.physical) : "null"));
    // Equatorial positions use "ra" and "dec". Any other celestial system uses "lon" and "lat"
    // plus the two axis types, so a reader can tell what the angles mean.
    if (readout.sky && readout.axes.system == CelestialSystem::Equatorial) {
        fields.push_back(Field("ra", JsonReal(readout.sky->longitude)));
        fields.push_back(Field("dec", JsonReal(readout.sky->latitude)));
    } else if (readout.sky) {
        fields.push_back(Field("lon", JsonReal(readout.sky->longitude)));
        fields.push_back(Field("lat", JsonReal(readout.sky->latitude)));
        fields.push_back(Field("lonType", JsonString(readout.axes.longitudeType)));
        fields.push_back(Field("latType", JsonString(readout.axes.latitudeType)));
    }
    return Object(fields);
}

void WriteInfoJson(const JsonWriter& write, const Timgbuffer& buffer, bool ok, bool isBmp,
                   const std::string& error, const std::vector<PixelReadout>* pixels,
                   const LoadedImage* image)
{
    std::vector<std::string> fields = {
            Field("ok", ok ? "true" : "false"),
            Field("FileName", JsonString(buffer.FileName)),
            Field("Width", std::to_string(buffer.Width)),
            Field("Height", std::to_string(buffer.Height)),
            Field("BytesPerPixel", std::to_string(buffer.BytesPerPixel)),
            Field("MaxValue", std::to_string(buffer.MaxValue)),
            Field("MinValue", std::to_string(buffer.MinValue)),
            Field("BZero", JsonReal(buffer.BZero)),
            Field("BScale", JsonReal(buffer.BScale)),
            Field("IsUnsigned", buffer.IsUnsigned ? "true" : "false"),
            Field("DataOffset", std::to_string(buffer.DataOffset)),
            Field("CardIndex", std::to_string(buffer.CardIndex)),
            Field("ObsJD", JsonReal(buffer.ObsJD)),
            Field("ObsText", JsonString(buffer.ObsText)),
    };
    // The load's HDU and plane fields come only with image, and they come before the header.
    if (image != nullptr) {
        fields.push_back(Field("hdu", std::to_string(image->hdu)));
        fields.push_back(Field("plane", std::to_string(image->plane)));
        fields.push_back(Field("planeCount", std::to_string(image->planeCount)));
        fields.push_back(Field("images", ImagesJson(image->images)));
    }
    // Closing with ", " instead of "}" leaves the object open. Field("header", "") then writes
    // just the key and colon, and the array follows from WriteHeaderJson.
    write(Joined("{", fields, ", "));
    write(Field("header", ""));
    WriteHeaderJson(write, buffer, isBmp);
    std::vector<std::string> after;
    // An error field appears only for a failed load with a non-empty message.
    if (!ok && !error.empty())
        after.push_back(Field("error", JsonString(error)));
    if (pixels != nullptr)
        after.push_back(Field("pixels", PixelsJson(*pixels)));
    // Each later field is prefixed with ", " because the header array comes before it.
    for (const std::string& field : after)
        write(", " + field);
    write("}");
}

std::string InfoJson(const Timgbuffer& buffer, bool ok, bool isBmp, const std::string& error,
                     const std::vector<PixelReadout>* pixels, const LoadedImage* image)
{
    std::string json;
    // Every piece is appended in order, so the result is the same text WriteInfoJson streams.
    WriteInfoJson([&json](std::string_view piece) { json += piece; }, buffer, ok, isBmp, error, pixels,
                  image);
    return json;
}
