#pragma once
// Small FITS files written card by card for the reader tests, in a temporary folder
// that is removed afterwards.
#include <cstdint>
#include <string>
#include <vector>

// text padded with blanks to one 80-character card.
std::string Card(const std::string& text);

// The cards back to back, the last block filled up with blank cards.
std::string HeaderBlocks(const std::vector<std::string>& cards);

// Pixel values as the data unit stores them: big-endian.
std::string BigEndian16(const std::vector<std::int16_t>& values);
std::string BigEndian32(const std::vector<std::int32_t>& values);

std::string ReadWholeFile(const std::string& path);

class Timgbuffer;
// The buffer's pixels row 1 first, each read with the pixel size and as the unsigned
// flag says (1-byte pixels unsigned, 4-byte pixels signed).
std::vector<std::int64_t> PixelValues(const Timgbuffer& buffer);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Writes bytes to a file of that name in the folder and returns its full name.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};
