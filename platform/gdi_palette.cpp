/*
 * Copies the counted entries of a logical-palette record into a fixed array and reads ranges of
 * them back, clipping each request to the entries the palette holds.
 */
#include "platform/gdi_palette.h"

#include <algorithm>

GdiPalette::GdiPalette(const LOGPALETTE& record)
    : count_(std::min<int>(record.palNumEntries, kMaxPaletteEntries))
{
    std::copy_n(record.palPalEntry.begin(), count_, entries_.begin());
}

std::unique_ptr<GdiPalette> CreatePalette(const LOGPALETTE& record)
{
    if (record.palNumEntries == 0 || record.palNumEntries > kMaxPaletteEntries)
        return nullptr;
    return std::make_unique<GdiPalette>(record);
}

int GetPaletteEntries(PaletteHandle palette, int start, int count, PALETTEENTRY* destination)
{
    if (palette == nullptr || start < 0 || count <= 0 || start >= palette->EntryCount())
        return 0;
    // Clipped to the entries left: start 250 and count 10 on a 256-entry palette copy 6.
    const int copied = std::min(count, palette->EntryCount() - start);
    for (int i = 0; i < copied; ++i)
        destination[i] = palette->Entry(start + i);
    return copied;
}
