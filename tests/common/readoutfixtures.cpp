/*
 * Locates the readout fixtures, reads their expected-values table, which is empty when the file
 * cannot be opened, and compares longitudes across the 0/360 seam.
 */
#include "tests/common/readoutfixtures.h"

#include <QFile>
#include <QJsonDocument>

#include <cmath>

namespace {

const std::string kReadoutDir = std::string(VELMORA_TEST_DATA_DIR) + "/readout/";

}  // namespace

QJsonObject ReadoutFixtures()
{
    QFile file(QString::fromStdString(kReadoutDir + "expected.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::string ReadoutFixturePath(const std::string& name) { return kReadoutDir + name; }

bool SameLongitude(double a, double b, double tolerance)
{
    // For 359.5 and 0.5 the difference is 359, and the shorter way round, 1, is the one compared
    // with the tolerance.
    const double difference = std::fmod(std::abs(a - b), 360.0);
    return std::min(difference, 360.0 - difference) <= tolerance;
}
