#pragma once
// One rendering of an image buffer as view settings ask for it: the mapping of its pixels
// to display indices, the colour of each index and which buffer row each picture row
// shows. The viewer's tiles (display/picturetiles) and velmora-render (tools/render_file)
// make their pictures from it alone, so both show the same picture.
#include <cstdint>
#include <optional>

#include "core/imgbuffer.h"
#include "core/roworder.h"
#include "display/colortable.h"
#include "display/displaymapping.h"
#include "display/viewsettings.h"

class RenderRecipe {
public:
    // order tells which file row the buffer holds first. The recipe keeps nothing of the
    // image but its pixel kind.
    RenderRecipe(const Timgbuffer& image, BufferRowOrder order, const ViewSettings& view);

    // The pixels to display indices: a float image's between the levels in physical units
    // (undefined pixels to kUndefinedIndex), an integer image's between the levels rounded.
    const DisplayMapping& Mapping() const { return mapping_; }
    // The screen colour of each index, opaque (full alpha, as QImage::Format_RGB32 wants):
    // the palette's, with kUndefinedColour for a float image's undefined pixels.
    const PaletteColours& Colours() const { return colours_; }
    // The index undefined pixels take, which no defined pixel shares; none for integer images.
    std::optional<std::uint8_t> UndefinedIndex() const;

    // Whether the picture's top row is the buffer's last one.
    bool RowsReversed() const { return reversed_; }
    // The buffer row that picture row `row` of an image height rows high shows, both from 0
    // (the top row).
    std::int32_t BufferRow(std::int32_t row, std::int32_t height) const
    {
        return reversed_ ? height - 1 - row : row;
    }

private:
    DisplayMapping mapping_;
    PaletteColours colours_ {};
    bool reversed_;
};
