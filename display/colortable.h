#pragma once
// The colours behind the display indices: the colour table (the grey ramp, or one read
// from a colour-table file) and the display palette made from it for the screen.
#include <QRgb>

#include <array>
#include <cstdint>
#include <string>

// Entries of a colour table, and of the largest palette.
inline constexpr int kPaletteEntries = 256;

// The text a colour-table file's first line begins with, in any letter case.
inline constexpr const char* kColorTableFirstLine = "KESTROVAN COLORTABLE";

// What the user is told when a colour-table file cannot be read.
inline constexpr const char* kColorTableFailedMessage = "Kann Farbtabelle nicht laden";

// 256 colours in index order.
using PaletteColours = std::array<QRgb, kPaletteEntries>;

// The colours display indices stand for, and how many of them the screen gets: 128 on a
// screen with a 256-entry hardware palette, otherwise 256. Entries from entryCount on
// are black.
struct Palette {
    PaletteColours colours {};
    int entryCount = kPaletteEntries;

    // The highest index a picture uses: 127 with 128 entries, else 255.
    std::int32_t TopIndex() const;
    bool operator==(const Palette&) const = default;
};

// Asks the screen for its palette size (the number of hardware palette entries; 0 on a
// true-colour screen and without a graphical application).
std::int32_t QueryPaletteSize();

// Fills destination with 256 colours, entry i from colour 255 - i when reversed. An empty
// name gives the grey ramp; any other names a colour-table file: a relative name lies in
// programDir (ending in "/"), a name beginning with "/" is used as it is. Lines may end in
// LF or CR LF. False, with destination untouched, when the file cannot be opened or is
// not a valid table. A read error after opening raises std::system_error.
bool ReadColorTable(const std::string& name, PaletteColours& destination, bool reversed,
                    const std::string& programDir);

// A table the user named (in a dialog, on a command line): ReadColorTable, but a read
// error after opening is a failure like any other, with destination untouched.
bool ReadChosenColorTable(const std::string& name, PaletteColours& destination, bool reversed,
                          const std::string& programDir);

// The grey ramp: ReadColorTable with an empty name. Always true.
bool GreyColorTable(PaletteColours& destination, bool reversed);

// The display palette from table for a screen whose hardware palette has paletteSize
// entries: exactly 256 gives the 128 colours of table entries 0, 2, ... 254; any other
// size the 256 table colours.
Palette MakeDisplayPalette(const PaletteColours& table, std::int32_t paletteSize);
