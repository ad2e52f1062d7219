#pragma once
// Binary PGM files: "P5", width, height, 255, then the grey rows.
#include <string>

#include "tools/pngwrite.h"

// Writes grey rows (rows.colour must be Grey) to the file name. Empty text when the file
// is written, else why not; a file left unfinished is removed.
std::string WritePgm(const std::string& name, const PngRows& rows);
