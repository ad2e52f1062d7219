#pragma once
// "Grenzen eingeben …": the lower and upper display level typed as numbers, in the units
// the readout shows.
#include <optional>
#include <string>

#include "display/levels.h"

// The number a level field holds: a decimal number with a point or a comma ("12.5",
// "-3,25", "1e4"), blanks around it allowed; none for anything else, infinities and NaN
// included.
std::optional<double> ParseLevelText(const std::string& text);

// The message for a field text that is no number: „text“ ist keine Zahl.
std::string NotANumberMessage(const std::string& text);

// Runs the levels dialog showing current; the levels typed, lower and upper as typed (the
// lower may be above the upper), or nothing when the user cancels. A field that holds no
// number is told (NotANumberMessage) and the dialog is shown again with the
// texts as typed.
std::optional<PhysicalLevels> AskLevels(PhysicalLevels current);
