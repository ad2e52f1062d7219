#pragma once
// FITS headers and files written card by card and byte by byte, and the pixels of a
// buffer read back, for tests of the readers and of the windows that show them.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/headercard.h"
#include "core/imgbuffer.h"

// text padded with blanks to one 80-character card; throws std::invalid_argument for a
// longer text, which fails the test that made it.
std::string Card(const std::string& text);

// "KEYWORD = value" with the value right-aligned to column 30, as FITS writes numbers
// and logical values.
std::string ValueCard(const std::string& keyword, const std::string& value);

// The cards of a two-dimensional image: SIMPLE, BITPIX, NAXIS 2, NAXIS1, NAXIS2 (values
// as texts, so that tests can write what no number is).
std::vector<std::string> ImageCards(const std::string& bitpix, const std::string& width,
                                    const std::string& height);

// Characters first to last (1-based, inclusive) of text made into a card.
std::string CardColumns(const std::string& text, int first, int last);

// The cards back to back, each padded to 80 characters, the last block filled up with
// blank cards.
std::string HeaderBlocks(const std::vector<std::string>& cards);

// bytes filled up with fill to a whole number of 2880-byte blocks.
std::string PaddedToBlocks(std::string bytes, char fill);

// Puts text, made into a card, at card number card (1-based) of area.
void PutCard(HeaderCardArea& area, int card, const std::string& text);

// A header card area holding the given cards from card 1 on, blanks after them.
HeaderCardArea CardArea(const std::vector<std::string>& cards);

// Pixel values as the data unit stores them: big-endian.
std::string BigEndian16(const std::vector<std::int16_t>& values);
std::string BigEndian32(const std::vector<std::int32_t>& values);

// A FITS image: the image cards, the extra cards, END; then the pixels (row 1 first,
// big-endian, bitpix / 8 bytes each) padded to whole blocks. dataBytes, when given, cuts
// the data unit to that many bytes.
struct FitsImage {
    int bitpix = 8;
    int width = 0;
    int height = 0;
    std::vector<std::int64_t> pixels;  // row by row, file row 1 first
    std::vector<std::string> extraCards;
    std::optional<std::size_t> dataBytes;
};
std::string FitsBytes(const FitsImage& image);

// The buffer's pixels row 1 first, each read with the pixel size and as the unsigned
// flag says (1-byte pixels unsigned, 4-byte pixels signed).
std::vector<std::int64_t> PixelValues(const Timgbuffer& buffer);

// The buffer's Width × Height pixels as values of type T, row 1 first.
template <typename T> std::vector<T> Pixels(const Timgbuffer& buffer)
{
    std::vector<T> values(static_cast<std::size_t>(buffer.Width) * buffer.Height);
    std::memcpy(values.data(), buffer.Data.get(), values.size() * sizeof(T));
    return values;
}
