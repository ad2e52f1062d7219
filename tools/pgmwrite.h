#pragma once
// Binary PGM files: "P5", width, height, 255, then the grey rows.
#include <cstdio>
#include <string>

#include "tools/pngwrite.h"

// Writes grey rows (rows.colour must be Grey) into an open file, flushed but left open.
// Empty text when written, else why not; the caller closes the file and removes what a
// failure left.
std::string WritePgm(std::FILE* file, const PngRows& rows);
