#pragma once
// A small writer of 8-bit greyscale PNG files over zlib, tuned for speed on rendered sky
// images: run-length deflate, and per picture either no row filter or the Sub filter,
// whichever the sampled rows say compresses better.
#include <cstddef>
#include <cstdint>
#include <string>

// Grey rows in memory: height rows of width bytes, row y at first + y × bytesPerLine.
struct GreyRows {
    const std::uint8_t* first = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t bytesPerLine = 0;
};

// The row filters this writer uses, by their PNG filter-type byte.
enum class PngRowFilter : std::uint8_t { None = 0, Sub = 1 };

// The filter that leaves the smaller order-0 entropy over a sample of the rows: noise
// compresses best as it is, smooth gradients as differences to the left neighbour.
PngRowFilter ChooseRowFilter(const GreyRows& rows);

// Writes rows to the file name as a PNG: 8-bit greyscale, no interlace. Returns an empty
// text when the file is written, else why not; a file left unfinished is removed.
// Width and height must be positive.
std::string WriteGreyPng(const std::string& name, const GreyRows& rows);
