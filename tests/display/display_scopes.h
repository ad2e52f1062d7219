#pragma once
// Scoped changes of the display's program-wide state, undone when a test ends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/colortable.h"
#include "platform/gdi_screen.h"
#include "platform/messages.h"

namespace display_test {

// The screen answers size to SIZEPALETTE, and PaletteSize holds that answer.
class ScreenPaletteScope {
public:
    explicit ScreenPaletteScope(std::int32_t size) : saved_(PaletteSize)
    {
        OverrideScreenSizePalette(size);
        QueryPaletteSize();
    }
    ~ScreenPaletteScope()
    {
        OverrideScreenSizePalette(std::nullopt);
        PaletteSize = saved_;
    }
    ScreenPaletteScope(const ScreenPaletteScope&) = delete;
    ScreenPaletteScope& operator=(const ScreenPaletteScope&) = delete;

private:
    std::int32_t saved_;
};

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
