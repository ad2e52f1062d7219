#pragma once
// What the user has chosen to see the image with, apart from the image itself: the colour
// table and its screen palette, the stretch and the levels set directly. The main window
// holds it as a value and hands the image window and the tool windows what they need of it.
#include <optional>
#include <string>

#include "display/autolevels.h"
#include "display/colortable.h"
#include "display/levels.h"
#include "display/stretch.h"

struct ViewState {
    PaletteColours colorTable {};
    std::string colorTableFile;  // the file colorTable was read from; empty for the grey ramp
    Palette palette;             // colorTable as the screen shows it
    Stretch stretch = Stretch::Linear;
    // The levels set directly (automatic choice, histogram drag), in the pixels' physical
    // units, while no scroll bar has been moved since; none while the scroll bars rule, and
    // after every load.
    std::optional<PhysicalLevels> chosenLevels;
    // The last automatic choice made, for "Bei jedem Laden anwenden".
    std::optional<AutoContrast> lastAutoChoice;
};
