#pragma once
// A small PNG writer tuned for speed on rendered sky images: 8-bit greyscale or 24-bit
// RGB, per picture either no row filter or the Sub filter (whichever the sampled rows
// say compresses better), Latin-1 text chunks, and the image data deflated by ISA-L in
// independent pieces that several threads can compress at once. Kept for a measured
// reason: bench/png_encoders.cpp times zlib, libdeflate, Qt's writer, libpng, libspng
// and this writer on the same picture (bench/run.sh runs it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The PNG colour types this writer produces.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2 };

// Rows in memory: height rows of width pixels (1 byte each for grey, red-green-blue
// bytes for RGB), row y at first + y × bytesPerLine. A negative bytesPerLine walks
// the memory upward, which writes a picture upside down without moving it.
struct PngRows {
    const std::uint8_t* first = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    PngColour colour = PngColour::Grey;
};

// A tEXt chunk: keyword and text in Latin-1.
struct PngText {
    std::string keyword;
    std::string text;
};

struct PngWriteOptions {
    std::vector<PngText> texts;  // written before the image data, in this order
    int threads = 1;             // threads that deflate pieces of the picture at once
};

// The row filters this writer uses, by their PNG filter-type byte.
enum class PngRowFilter : std::uint8_t { None = 0, Sub = 1 };

// The filter that leaves the smaller order-0 entropy over a sample of the rows: noise
// compresses best as it is, smooth gradients as differences to the left neighbour.
PngRowFilter ChooseRowFilter(const PngRows& rows);

// True when the chunk is valid tEXt: a keyword of 1 to 79 printable Latin-1 characters
// without leading, trailing or doubled spaces, and a text without NUL, the whole chunk
// within the PNG length limit (2^31 - 1 bytes).
bool IsValidPngText(const PngText& text);

// Writes rows to the file name as a PNG (8 bits per sample, no interlace). Returns an
// empty text when the file is written, else why not; a file left unfinished is removed.
// Width and height must be positive and every text valid.
std::string WritePng(const std::string& name, const PngRows& rows, const PngWriteOptions& options = {});

// The same into an open file, flushed but left open; the caller closes it and removes
// what a failure left.
std::string WritePng(std::FILE* file, const PngRows& rows, const PngWriteOptions& options = {});
