#pragma once
// The readout fixtures of tests/data/readout and what astropy made of them
// (expected.json, written by make_fixtures.py beside the images).
#include <QJsonObject>

#include <string>

// File name (relative to tests/data/readout) → {"width", "height", "values": [{"x", "y",
// "value", "status"}], "sky": null | {"lonType", "latType", "points": [{"x", "y", "lon",
// "lat"}]}}.
QJsonObject ReadoutFixtures();
std::string ReadoutFixturePath(const std::string& name);

// Longitudes a and b in degrees differ by at most tolerance, across 0/360.
bool SameLongitude(double a, double b, double tolerance);
