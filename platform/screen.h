#pragma once
// What the screen device reports about itself.
#include <cstdint>
#include <optional>

// The number of entries in the screen's hardware palette (the SIZEPALETTE device
// capability): 256 on an 8-bit palette-indexed screen, 0 on a true-colour screen, and
// 0 when the program has no graphical application object (command-line tools).
std::int32_t ScreenSizePalette();

// Makes ScreenSizePalette answer size instead of asking the screen; nullopt asks again.
// For tests and for tools that imitate a given screen.
void OverrideScreenSizePalette(std::optional<std::int32_t> size);
