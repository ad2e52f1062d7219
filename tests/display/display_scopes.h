#pragma once
// Display palettes for tests, and scoped stand-ins for the screen and the message boxes,
// undone when a test ends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/colortable.h"
#include "platform/screen.h"
#include "platform/messages.h"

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

// Records the fixed messages shown instead of printing them.
class MessageRecorder {
public:
    MessageRecorder() : saved_(Messages())
    {
        Messages().showMessage = [this](const std::string& text) { shown.push_back(text); };
    }
    ~MessageRecorder() { Messages() = saved_; }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> shown;

private:
    MessageBoxes saved_;
};

}  // namespace display_test
