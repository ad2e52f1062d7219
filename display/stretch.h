#pragma once
// The curves a pixel value's place between the two display levels is shown along: x, the
// place from 0 at the lower to 1 at the upper level, becomes y, the share of the top index.
#include <optional>
#include <string_view>

enum class Stretch { Linear, SquareRoot, Logarithmic, Asinh };

inline constexpr Stretch kStretches[]
        = {Stretch::Linear, Stretch::SquareRoot, Stretch::Logarithmic, Stretch::Asinh};

// y for x in [0, 1] (x outside is taken as the nearer end), in double precision: x, √x,
// log(1000x + 1) / log(1001), asinh(x / 0.1) / asinh(1 / 0.1). These are astropy's
// LinearStretch, SqrtStretch, LogStretch(a=1000) and AsinhStretch(a=0.1), evaluated in
// the same order of operations.
double StretchedShare(Stretch stretch, double x);

// The menu text: "Linear", "Quadratwurzel", "Logarithmisch", "Asinh".
const char* StretchLabel(Stretch stretch);
// The command-line name: "linear", "sqrt", "log", "asinh".
const char* StretchName(Stretch stretch);
// The stretch of a command-line name; none for any other text.
std::optional<Stretch> StretchFromName(std::string_view name);
