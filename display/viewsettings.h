#pragma once
// How an image is to be seen: levels, stretch, colours and which end is at the top. The
// viewer makes it from its bars and menus, velmora-render from its command line, and
// RenderRecipe turns it into a picture. The zoom is not part of it: it belongs to the
// viewer's tiles (PictureTiles::SetZoom), where it outlasts every picture.
#include "display/colortable.h"
#include "display/stretch.h"

// Which file row the picture shows at its top.
enum class TopRow { FirstFileRow, LastFileRow };

struct ViewSettings {
    // In the units the pixels are read in: physical values for a float image; an integer
    // image's are rounded to whole numbers.
    double lower = 0.0;
    double upper = 0.0;
    Stretch stretch = Stretch::Linear;
    // The colour table, inverted when asked, made for the screen (MakeDisplayPalette).
    Palette palette;
    // The viewer's "Flip", checked as it starts, puts FITS row 1 at the top.
    TopRow top = TopRow::FirstFileRow;
};
