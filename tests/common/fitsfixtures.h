#pragma once
// What astropy read from the FITS fixtures of tests/data/fits (fixtures.json, written by
// make_fixtures.py), and the pixels LoadFits must leave for them.
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

// The folder of the FITS fixtures, with a trailing slash.
std::string FitsFixtureDir();

// The whole table, keyed by file name; empty when it cannot be read.
QJsonObject FitsFixtureTable();

// The table's entry of one file; empty when there is none.
QJsonObject FitsFixtureEntry(const std::string& name);

// The reader's result from astropy's reading: BZERO 32768 of 16-bit data and any BZERO of
// 32-bit data are applied (32-bit values wrap to signed), every other BZERO is not; and
// the rows are mirrored, the first file row becoming the last buffer row.
std::vector<std::int64_t> ExpectedPixels(const QJsonObject& entry);
