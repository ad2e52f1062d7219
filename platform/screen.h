#pragma once
// What the screen reports about itself.
#include <cstdint>
#include <optional>

// The number of entries in the screen's hardware palette: 256 on an 8-bit palette-indexed
// screen, 0 on a true-colour screen, and 0 when the program has no graphical application
// object (command-line tools).
std::int32_t ScreenPaletteSize();

// Makes ScreenPaletteSize answer size instead of asking the screen; nullopt asks again.
// For tests that imitate a given screen.
void OverrideScreenPaletteSize(std::optional<std::int32_t> size);
