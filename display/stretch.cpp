/*
 * Evaluates the four stretch curves and maps each stretch to its menu label and command-line name,
 * both held in one table.
 */
#include "display/stretch.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLogScale = 1000.0;  // LogStretch's a
constexpr double kAsinhKnee = 0.1;    // AsinhStretch's a

struct StretchNames {
    Stretch stretch;
    const char* label;
    const char* name;
};

constexpr StretchNames kNames[] = {
        {Stretch::Linear, "Linear", "linear"},
        {Stretch::SquareRoot, "Quadratwurzel", "sqrt"},
        {Stretch::Logarithmic, "Logarithmisch", "log"},
        {Stretch::Asinh, "Asinh", "asinh"},
};

const StretchNames& NamesOf(Stretch stretch)
{
    for (const StretchNames& names : kNames)
        if (names.stretch == stretch)
            return names;
    // A stretch missing from the table falls back to the Linear entry's names.
    return kNames[0];
}
}  // namespace

double StretchedShare(Stretch stretch, double x)
{
    // Clamping keeps sqrt and log off negative input. Example: Logarithmic at x = 0.5 gives
    // log(501) / log(1001) ≈ 0.90.
    x = std::clamp(x, 0.0, 1.0);
    switch (stretch) {
        case Stretch::SquareRoot:
            return std::sqrt(x);
        case Stretch::Logarithmic:
            return std::log(x * kLogScale + 1.0) / std::log(kLogScale + 1.0);
        case Stretch::Asinh:
            return std::asinh(x / kAsinhKnee) / std::asinh(1.0 / kAsinhKnee);
        case Stretch::Linear:
            // Linear and any unlisted value return x unchanged.
            break;
    }
    return x;
}

const char* StretchLabel(Stretch stretch) { return NamesOf(stretch).label; }

const char* StretchName(Stretch stretch) { return NamesOf(stretch).name; }

std::optional<Stretch> StretchFromName(std::string_view name)
{
    // Only the exact command-line names match; the menu labels are not accepted.
    for (const StretchNames& names : kNames)
        if (name == names.name)
            return names.stretch;
    return std::nullopt;
}
