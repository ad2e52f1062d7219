#include "display/colortable.h"

#include "platform/gdi_screen.h"

namespace {
// A screen with a 256-entry hardware palette gets half of it, every other table colour.
constexpr std::int32_t kPalettisedEntries = 256;
constexpr int kReducedEntries = 128;
}  // namespace

std::int32_t PaletteSize = kPalettisedEntries;
LOGPALETTE ColorTable;
std::unique_ptr<GdiPalette> DisplayPalette;

std::int32_t QueryPaletteSize()
{
    PaletteSize = ScreenSizePalette();
    return PaletteSize;
}

bool GreyColorTable(LOGPALETTE& destination, bool reversed)
{
    return ReadColorTable("", destination, reversed);
}

std::unique_ptr<GdiPalette> MakeDisplayPalette(const LOGPALETTE& table)
{
    LOGPALETTE working = table;
    const int count = QueryPaletteSize() == kPalettisedEntries ? kReducedEntries : kMaxPaletteEntries;
    if (count == kReducedEntries) {
        // Upward in place: entry 2i is read before anything overwrites it.
        for (int i = 0; i < kReducedEntries; ++i) {
            const PALETTEENTRY& source = working.palPalEntry[2 * i];
            PALETTEENTRY& target = working.palPalEntry[i];
            target.peRed = source.peRed;
            target.peGreen = source.peGreen;
            target.peBlue = source.peBlue;
        }
    }
    for (int i = 0; i < count; ++i)
        working.palPalEntry[i].peFlags = PC_NOCOLLAPSE;
    working.palNumEntries = static_cast<std::uint16_t>(count);
    return CreatePalette(working);
}

void InitDisplayPalette()
{
    QueryPaletteSize();
    GreyColorTable(ColorTable, false);
    DisplayPalette = MakeDisplayPalette(ColorTable);
}
