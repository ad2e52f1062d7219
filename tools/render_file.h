#pragma once
// One file rendered as the viewer shows it and written as a PNG or PGM: load, levels,
// mapping to display indices, optional thumbnail, colours, writing. Everything a call
// needs comes in its arguments, so calls on several threads at once share nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "display/colortable.h"
#include "tools/render_options.h"

// The display palette the viewer makes from the settings' colour table (the grey ramp
// without one; reversed when asked) for a screen whose palette size is paletteSize (256:
// 128 levels, top index 127; anything else 256 levels). None when the colour table cannot
// be found or read.
std::optional<Palette> DisplayRenderPalette(const RenderSettings& settings);

enum class RenderFailure {
    None,
    Load,      // the reader refused the file: reason says why
    NoPixels,  // the image has no pixels
    Display,   // the viewer could not show it either: reason is the viewer's message
    NoMemory,  // no memory for the picture
    Write,     // reason is why the output could not be written
};

struct RenderResult {
    RenderFailure failure = RenderFailure::None;
    std::string reason;
    std::int32_t width = 0;  // of the image loaded
    std::int32_t height = 0;
    bool hasLevels = false;       // lower and upper were decided
    bool physicalLevels = false;  // a float image's levels, in physical units; else integers
    double lower = 0.0;
    double upper = 0.0;
};

// "LOWER UPPER" as --print-levels and the PNG text chunk give them (ToolLevelText).
std::string LevelsText(const RenderResult& result);

struct RenderJob {
    std::string input;
    std::string output;  // replaced only by a whole new picture (TemporaryOutput)
    const RenderSettings* settings = nullptr;
    const Palette* palette = nullptr;
    OutputFormat format = OutputFormat::Png;
    int encoderThreads = 1;
};

// Renders and writes one file; never throws. A write that fails leaves the output as it
// was and no temporary behind.
RenderResult RenderFile(const RenderJob& job);
