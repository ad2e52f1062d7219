/*
 * Loads the table of what astropy read from the FITS fixtures and turns one entry into the pixel
 * values a loaded buffer should hold. The table file is read anew on every call to
 * FitsFixtureTable or FitsFixtureEntry, and a missing file or name gives an empty object.
 */
#include "tests/common/fitsfixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The rows of a JSON array of arrays, file row 1 first, flattened.
std::vector<std::int64_t> Flatten(const QJsonArray& rows)
{
    std::vector<std::int64_t> values;
    for (const QJsonValue& row : rows)
        for (const QJsonValue& value : row.toArray())
            values.push_back(value.toInteger());
    return values;
}

}  // namespace

std::string FitsFixtureDir() { return std::string(VELMORA_TEST_DATA_DIR) + "/fits/"; }

QJsonObject FitsFixtureTable()
{
    QFile file(QString::fromStdString(FitsFixtureDir() + "fixtures.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject FitsFixtureEntry(const std::string& name)
{
    return FitsFixtureTable()[QString::fromStdString(name)].toObject();
}

std::vector<std::int64_t> ExpectedPixels(const QJsonObject& entry)
{
    const int bitpix = entry["bitpix"].toInt();
    const double bzero = entry["bzero"].toDouble(0.0);
    // Only these two cases take the physical values; 16-bit data with any other BZERO, 1000 for
    // example, is compared as stored.
    const bool applied = (bitpix == 16 && bzero == 32768.0) || (bitpix == 32 && bzero != 0.0);
    std::vector<std::int64_t> values = Flatten(entry[applied ? "physical" : "stored"].toArray());
    if (bitpix == 32)
        for (std::int64_t& value : values)
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    const std::size_t width = static_cast<std::size_t>(entry["width"].toInt());
    std::vector<std::int64_t> mirrored;
    // Rows are copied from the last to the first: width 2 and the values 1 2 3 4 give 3 4 1 2.
    for (std::size_t row = values.size() / width; row-- > 0;)
        mirrored.insert(mirrored.end(), values.begin() + row * width, values.begin() + (row + 1) * width);
    return mirrored;
}
