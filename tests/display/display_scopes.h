#pragma once
// Display palettes for tests, and a scoped stand-in for the screen, undone when a test
// ends.
#include <cstdint>
#include <optional>

#include "display/colortable.h"
#include "platform/screen.h"

namespace display_test {

// The screen answers size when asked for its hardware palette size.
class ScreenPaletteScope {
public:
    explicit ScreenPaletteScope(std::int32_t size) { OverrideScreenPaletteSize(size); }
    ~ScreenPaletteScope() { OverrideScreenPaletteSize(std::nullopt); }
    ScreenPaletteScope(const ScreenPaletteScope&) = delete;
    ScreenPaletteScope& operator=(const ScreenPaletteScope&) = delete;
};

// The grey display palette for a screen whose hardware palette has paletteSize entries:
// 128 levels (top index 127) for 256, else 256 levels (top index 255).
inline Palette GreyPalette(std::int32_t paletteSize)
{
    PaletteColours grey {};
    GreyColorTable(grey, false);
    return MakeDisplayPalette(grey, paletteSize);
}

}  // namespace display_test
