#pragma once
// The colours behind the display indices: the colour table (the grey ramp, or one read
// from a colour-table file), the screen palette made from it, and the number of palette
// entries the screen offers. All of it is settled once at program start.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi_palette.h"

// The text a colour-table file's first line begins with, in any letter case.
inline constexpr const char* kColorTableFirstLine = "KESTROVAN COLORTABLE";

// Entries of the screen's hardware palette; 256 until the screen has been asked.
extern std::int32_t PaletteSize;
// The program's colour table: the grey ramp once InitDisplayPalette has run.
extern LOGPALETTE ColorTable;
// The palette every display bitmap borrows; made once by InitDisplayPalette.
extern std::unique_ptr<GdiPalette> DisplayPalette;

// Asks the screen for its palette size, stores it in PaletteSize and returns it.
std::int32_t QueryPaletteSize();

// Fills destination with 256 colours (version 0x300, flags PC_NOCOLLAPSE), entry i from
// colour 255 - i when reversed. An empty name gives the grey ramp; any other names a
// colour-table file: relative names are taken in the program directory (ExeDir), names
// beginning with "/" are used as they are. Lines may end in LF or CR LF. False, with
// destination untouched, when the file cannot be opened or is not a valid table.
// A read error after opening raises std::system_error.
bool ReadColorTable(const std::string& name, LOGPALETTE& destination, bool reversed);

// The grey ramp: ReadColorTable with an empty name. Always true.
bool GreyColorTable(LOGPALETTE& destination, bool reversed);

// A screen palette from table: on a screen with a 256-entry palette the 128 colours of
// table entries 0, 2, ... 254; on any other the 256 table colours. Refreshes PaletteSize.
// The palette belongs to the caller.
std::unique_ptr<GdiPalette> MakeDisplayPalette(const LOGPALETTE& table);

// Program start, after the graphical application object exists: asks the screen for
// its palette size, fills ColorTable with the grey ramp and makes DisplayPalette.
void InitDisplayPalette();
