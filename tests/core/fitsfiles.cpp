/*
 * Builds small FITS files as byte strings and turns loaded results back into plain values. Card
 * and HeaderBlocks lay out the header, BigEndian16 and BigEndian32 encode the data unit, and
 * TempFolder::Write stores their concatenation under a fresh temporary directory and returns the
 * path to load. ReadWholeFile and PixelValues read a file or a loaded Timgbuffer back for
 * comparison.
 */
#include "tests/core/fitsfiles.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/imgbuffer.h"

std::string Card(const std::string& text)
{
    if (text.size() > kCardLength)
        throw std::invalid_argument("card longer than 80: " + text);
    return text + std::string(kCardLength - text.size(), ' ');
}

std::string HeaderBlocks(const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += Card(card);
    // Pads with blank cards until the length is a whole number of blocks; with 2880-byte blocks, 6
    // cards (480 bytes) get 30 blank cards. An empty list stays empty.
    while (bytes.size() % kFitsBlockSize != 0)
        bytes += Card("");
    return bytes;
}

std::string BigEndian16(const std::vector<std::int16_t>& values)
{
    std::string bytes;
    for (const std::int16_t value : values) {
        // Casting to unsigned first keeps the shifts defined for negative values: -2 becomes the
        // bytes FF FE.
        const auto bits = static_cast<std::uint16_t>(value);
        bytes += static_cast<char>(bits >> 8);
        bytes += static_cast<char>(bits & 0xFF);
    }
    return bytes;
}

std::string BigEndian32(const std::vector<std::int32_t>& values)
{
    std::string bytes;
    for (const std::int32_t value : values) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((bits >> shift) & 0xFF);
    }
    return bytes;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::int64_t> PixelValues(const Timgbuffer& buffer)
{
    std::vector<std::int64_t> values;
    const std::uint8_t* data = buffer.Data.get();
    // The count is formed in 64 bits so Width * Height cannot overflow; pixels are read in the
    // buffer's own byte order, and any other pixel size adds no values.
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

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-core-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the created name is read back from pattern.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    const std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}
