#include "display/autolevels.h"

#include <cmath>
#include <vector>

#include "display/orderstatistics.h"

namespace {
// Percentiles in hundredths of a percent, so that every place is an exact fraction.
constexpr std::int64_t kWhole = 10000;

struct ChoiceNames {
    AutoContrast choice;
    const char* label;
    const char* name;
    std::int64_t tail;  // hundredths of a percent below the lower and above the upper level
};

constexpr ChoiceNames kChoices[] = {
        {AutoContrast::ZScale, "zscale", "zscale", 0},    {AutoContrast::MinMax, "Min/Max", "minmax", 0},
        {AutoContrast::Central999, "99,9 %", "p99.9", 5}, {AutoContrast::Central995, "99,5 %", "p99.5", 25},
        {AutoContrast::Central99, "99 %", "p99", 50},     {AutoContrast::Central98, "98 %", "p98", 100},
};
constexpr std::size_t kFirstCentral = 2;  // kChoices[2] onwards are the central shares

const ChoiceNames& NamesOf(AutoContrast choice)
{
    for (const ChoiceNames& names : kChoices)
        if (names.choice == choice)
            return names;
    return kChoices[0];
}

// Where percentile q (hundredths of a percent) of n sorted values lies: between ranks
// below and below + 1, part / 10000 of the way (numpy's linear method).
struct PercentilePlace {
    std::int64_t below;
    std::int64_t part;
};

PercentilePlace PlaceOf(std::int64_t q, std::int64_t n)
{
    const std::int64_t scaled = q * (n - 1);
    return {scaled / kWhole, scaled % kWhole};
}

// numerator / 10000 rounded half to even, exactly.
std::int32_t RoundedTenThousandths(std::int64_t numerator)
{
    std::int64_t quotient = numerator / kWhole;
    std::int64_t remainder = numerator % kWhole;
    if (remainder < 0) {
        remainder += kWhole;
        --quotient;
    }
    if (remainder > kWhole / 2 || (remainder == kWhole / 2 && quotient % 2 != 0))
        ++quotient;
    return static_cast<std::int32_t>(quotient);
}

std::int32_t RoundedLevel(long double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// The percentiles of all central shares from one look-up of the ranks they need.
void SettleCentralLevels(const Timgbuffer& image, const PixelCounts& counts, DisplayLevels (&levels)[4])
{
    std::vector<std::int64_t> ranks;
    std::vector<std::int64_t> quantiles;
    for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
        for (const std::int64_t q : {kChoices[c].tail, kWhole - kChoices[c].tail}) {
            const PercentilePlace place = PlaceOf(q, counts.count);
            quantiles.push_back(q);
            ranks.push_back(place.below);
            ranks.push_back(place.part > 0 ? place.below + 1 : place.below);
        }
    const std::vector<std::int32_t> values = ValuesAtRanks(image, counts, ranks);
    std::vector<std::int32_t> percentiles;
    for (std::size_t k = 0; k < quantiles.size(); ++k) {
        const std::int64_t part = PlaceOf(quantiles[k], counts.count).part;
        const std::int64_t below = values[2 * k];
        const std::int64_t above = values[2 * k + 1];
        percentiles.push_back(RoundedTenThousandths(below * kWhole + (above - below) * part));
    }
    for (std::size_t c = 0; c < std::size(levels); ++c)
        levels[c] = {percentiles[2 * c], percentiles[2 * c + 1]};
}
}  // namespace

const char* AutoContrastLabel(AutoContrast choice) { return NamesOf(choice).label; }

const char* AutoContrastName(AutoContrast choice) { return NamesOf(choice).name; }

std::optional<AutoContrast> AutoContrastFromName(std::string_view name)
{
    for (const ChoiceNames& names : kChoices)
        if (name == names.name)
            return names.choice;
    return std::nullopt;
}

DisplayLevels ZScaleLevels(const Timgbuffer& image, BufferRowOrder order)
{
    const ZScaleRange range = ZScaleOfSamples(ZScaleSamples(image, order));
    return {RoundedLevel(range.lower), RoundedLevel(range.upper)};
}

AutoLevels::AutoLevels(const Timgbuffer& image) : counts_(CountPixels(image)), central_ {}
{
    if (counts_.count > 0)
        SettleCentralLevels(image, counts_, central_);
}

DisplayLevels AutoLevels::Levels(AutoContrast choice, const Timgbuffer& image, BufferRowOrder order) const
{
    switch (choice) {
        case AutoContrast::ZScale:
            return ZScaleLevels(image, order);
        case AutoContrast::MinMax:
            return {counts_.min, counts_.max};
        default:
            break;
    }
    for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
        if (kChoices[c].choice == choice)
            return central_[c - kFirstCentral];
    return {};
}

DisplayLevels AutomaticLevels(const Timgbuffer& image, AutoContrast choice, BufferRowOrder order)
{
    if (choice == AutoContrast::ZScale)
        return ZScaleLevels(image, order);
    return AutoLevels(image).Levels(choice, image, order);
}
