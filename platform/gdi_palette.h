#pragma once
// Logical palettes as the display code expects of the system's graphics services: a
// record of up to 256 colours, and a palette object made from it whose colours can be
// read back. Qt draws in true colour, so a palette here only carries colours; nothing
// is selected into or realised on a device.
#include <array>
#include <cstdint>
#include <memory>

inline constexpr std::uint16_t kPaletteVersion = 0x300;
inline constexpr int kMaxPaletteEntries = 256;
// The flag every entry the display writes carries: never map onto an existing colour.
inline constexpr std::uint8_t PC_NOCOLLAPSE = 4;

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
    bool operator==(const PALETTEENTRY&) const = default;
};

// The logical-palette record with room for 256 entries; palNumEntries says how many count.
struct LOGPALETTE {
    std::uint16_t palVersion = 0;
    std::uint16_t palNumEntries = 0;
    std::array<PALETTEENTRY, kMaxPaletteEntries> palPalEntry {};
    bool operator==(const LOGPALETTE&) const = default;
};

// A palette object: the valid entries of the record it was made from.
class GdiPalette {
public:
    explicit GdiPalette(const LOGPALETTE& record);
    int EntryCount() const { return count_; }
    const PALETTEENTRY& Entry(int index) const { return entries_[index]; }

private:
    std::array<PALETTEENTRY, kMaxPaletteEntries> entries_ {};
    int count_ = 0;
};

// A palette borrowed for drawing; null stands for a palette that could not be made.
using PaletteHandle = const GdiPalette*;

// A palette holding the first palNumEntries entries of record; null when that count is
// 0 or above 256. The palette belongs to the caller.
std::unique_ptr<GdiPalette> CreatePalette(const LOGPALETTE& record);

// Copies entries start .. start + count - 1 of palette (as far as it has them) to
// destination and returns how many were copied; 0 for a null palette.
int GetPaletteEntries(PaletteHandle palette, int start, int count, PALETTEENTRY* destination);
