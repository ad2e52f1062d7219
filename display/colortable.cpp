/*
 * Turns colour tables into what the screen shows: a palette's top index, the grey ramp, a
 * user-chosen table whose read errors count as plain failures, and the display palette, which
 * keeps every other colour when the hardware palette has 256 entries.
 */
#include "display/colortable.h"

#include <system_error>

#include "platform/screen.h"

namespace {
// A screen with a 256-entry hardware palette gets half of it, every other table colour.
constexpr std::int32_t kPalettisedEntries = 256;
constexpr int kReducedEntries = 128;
}  // namespace

std::int32_t Palette::TopIndex() const { return entryCount == kReducedEntries ? 127 : 255; }

std::int32_t QueryPaletteSize() { return ScreenPaletteSize(); }

bool GreyColorTable(PaletteColours& destination, bool reversed)
{
    return ReadColorTable("", destination, reversed, std::string());
}

bool ReadChosenColorTable(const std::string& name, PaletteColours& destination, bool reversed,
                          const std::string& programDir)
{
    try {
        return ReadColorTable(name, destination, reversed, programDir);
    } catch (const std::system_error&) {
        return false;
    }
}

Palette MakeDisplayPalette(const PaletteColours& table, std::int32_t paletteSize)
{
    Palette palette;
    if (paletteSize == kPalettisedEntries) {
        palette.entryCount = kReducedEntries;
        // Entries 128 to 255 stay black, the entries Palette says lie past entryCount.
        palette.colours.fill(qRgb(0, 0, 0));
        for (int i = 0; i < kReducedEntries; ++i)
            palette.colours[i] = table[2 * i];
    } else {
        palette.colours = table;
    }
    return palette;
}
