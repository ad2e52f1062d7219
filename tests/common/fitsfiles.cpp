/*
 * Builds FITS bytes for tests from card texts and pixel values, and reads a loaded buffer's pixels
 * back as integers. Card pads each text to one card and is the one place that rejects an over-long
 * text, so ValueCard, CardColumns, HeaderBlocks, PutCard, CardArea and FitsBytes all throw through
 * it. FitsBytes chains the others: the image cards, the extra cards and END go through
 * HeaderBlocks, and the pixels go through the file-local BigEndian and then PaddedToBlocks.
 */
#include "tests/common/fitsfiles.h"

#include <stdexcept>

namespace {

// value's low size bytes, most significant first.
std::string BigEndian(std::uint64_t value, int size)
{
    std::string bytes;
    // Starts at the most significant of the size bytes: for 0x1234 with size 2 the shifts are 8
    // then 0, giving the bytes 0x12 and 0x34.
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

}  // namespace

std::string Card(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(kCardLength))
        throw std::invalid_argument("card longer than 80: " + text);
    return text + std::string(kCardLength - text.size(), ' ');
}

std::string ValueCard(const std::string& keyword, const std::string& value)
{
    std::string card = keyword;
    card.resize(8, ' ');
    card += "= ";
    // The 8 keyword columns, "= " and 20 value columns make the value end in column 30: "NAXIS"
    // and "2" give "NAXIS   = ", 19 blanks, then "2". A value of 20 or more characters is appended
    // unpadded and runs past column 30.
    if (value.size() < 20)
        card += std::string(20 - value.size(), ' ');
    return Card(card + value);
}

std::vector<std::string> ImageCards(const std::string& bitpix, const std::string& width,
                                    const std::string& height)
{
    return {ValueCard("SIMPLE", "T"), ValueCard("BITPIX", bitpix), ValueCard("NAXIS", "2"),
            ValueCard("NAXIS1", width), ValueCard("NAXIS2", height)};
}

std::string CardColumns(const std::string& text, int first, int last)
{
    // Columns are 1-based and inclusive, so 11 to 30 of a ValueCard give its 20-column value
    // field.
    return Card(text).substr(first - 1, last - first + 1);
}

std::string HeaderBlocks(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += Card(card);
    // Blank cards are added until the length is a multiple of the block size; an empty list gives
    // an empty string, since a length of 0 is already a multiple.
    while (bytes.size() % kFitsBlockSize != 0)
        bytes += Card("");
    return bytes;
}

std::string PaddedToBlocks(std::string bytes, char fill)
{
    // Rounds the length up to whole blocks: 100 bytes become 2880, 2880 stay 2880, and 0 stays 0.
    bytes.resize((bytes.size() + kFitsBlockSize - 1) / kFitsBlockSize * kFitsBlockSize, fill);
    return bytes;
}

void PutCard(HeaderCardArea& area, int card, const std::string& text)
{
    Card(text).copy(area.data() + (card - 1) * kCardLength, kCardLength);
}

HeaderCardArea CardArea(const std::vector<std::string>& cards)
{
    HeaderCardArea area;
    // Blanks go in first, so every card after the given ones reads as a blank card.
    area.fill(' ');
    for (std::size_t i = 0; i < cards.size(); ++i)
        PutCard(area, static_cast<int>(i) + 1, cards[i]);
    return area;
}

std::string BigEndian16(const std::vector<std::int16_t>& values)
{
    std::string bytes;
    for (const std::int16_t value : values)
        bytes += BigEndian(static_cast<std::uint16_t>(value), 2);
    return bytes;
}

std::string BigEndian32(const std::vector<std::int32_t>& values)
{
    std::string bytes;
    for (const std::int32_t value : values)
        bytes += BigEndian(static_cast<std::uint32_t>(value), 4);
    return bytes;
}

std::string FitsBytes(const FitsImage& image)
{
    std::vector<std::string> cards = ImageCards(std::to_string(image.bitpix), std::to_string(image.width),
                                                std::to_string(image.height));
    cards.insert(cards.end(), image.extraCards.begin(), image.extraCards.end());
    cards.push_back("END");

    // The byte count comes from the magnitude of BITPIX, so -32 gives 4 bytes; each pixel's low
    // bytes are written as they are, so float pixels must be given as their bit patterns.
    const int size = (image.bitpix < 0 ? -image.bitpix : image.bitpix) / 8;
    std::string data;
    for (const std::int64_t value : image.pixels)
        data += BigEndian(static_cast<std::uint64_t>(value), size);
    data = PaddedToBlocks(data, '\0');
    // The cut comes after the padding, so it can shorten the data unit below its pixels; a count
    // larger than the padded size extends it with zero bytes.
    if (image.dataBytes)
        data.resize(*image.dataBytes);
    return HeaderBlocks(cards) + data;
}

std::vector<std::int64_t> PixelValues(const Timgbuffer& buffer)
{
    std::vector<std::int64_t> values;
    const std::uint8_t* data = buffer.Data.get();
    // Width × Height is computed in 64 bits. Pixels are read in the host's byte order, and a pixel
    // size other than 1, 2 or 4 adds no values.
    for (std::int64_t i = 0; i < std::int64_t {buffer.Width} * buffer.Height; ++i) {
        if (buffer.BytesPerPixel == 1) {
            values.push_back(data[i]);
        } else if (buffer.BytesPerPixel == 2) {
            std::uint16_t value;
            std::memcpy(&value, data + 2 * i, 2);
            values.push_back(buffer.IsUnsigned ? value : static_cast<std::int16_t>(value));
        } else if (buffer.BytesPerPixel == 4) {
            std::int32_t value;
            std::memcpy(&value, data + 4 * i, 4);
            values.push_back(value);
        }
    }
    return values;
}
