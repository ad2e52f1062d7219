/*
 * Builds the mapping first, since the palette depends on it: a float mapping gets the undefined
 * colour added. Every colour is then made opaque, and the row reversal is worked out from two
 * settings.
 */
#include "display/renderrecipe.h"

#include "display/floatmap.h"

namespace {
PaletteColours OpaqueColours(const Palette& palette)
{
    PaletteColours colours {};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = palette.colours[i] | 0xFF000000u;
    return colours;
}
}  // namespace

RenderRecipe::RenderRecipe(const Timgbuffer& image, BufferRowOrder order, const ViewSettings& view)
    : mapping_(
            DisplayMapping::ForLevels(image, view.lower, view.upper, view.palette.TopIndex(), view.stretch)),
      colours_(OpaqueColours(mapping_.MapsFloats() ? WithUndefinedColour(view.palette) : view.palette)),
      reversed_((order == BufferRowOrder::FirstFileRowFirst) != (view.top == TopRow::FirstFileRow))
{ }

std::optional<std::uint8_t> RenderRecipe::UndefinedIndex() const
{
    if (mapping_.MapsFloats())
        return kUndefinedIndex;
    return std::nullopt;
}
