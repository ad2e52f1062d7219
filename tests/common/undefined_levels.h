#pragma once
// What astropy and numpy found for the float fixtures of tests/data/levels
// (make_undefined_fixtures.py): read by the tool and the viewer tests alike.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

inline const std::string kLevelFixtures = std::string(VELMORA_TEST_DATA_DIR) + "/levels/";

// The stored readings of a float fixture, by its name relative to the levels folder; empty
// when the file or the name is missing.
inline QJsonObject ExpectedFloatReadings(const std::string& name)
{
    QFile file(QString::fromStdString(kLevelFixtures + "undefined.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
            .object()["floats"]
            .toObject()[QString::fromStdString(name)]
            .toObject();
}
