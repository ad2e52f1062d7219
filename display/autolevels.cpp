#include "display/autolevels.h"

#include <cmath>
#include <vector>

#include "display/pixelvalues.h"
#include "display/rankselection.h"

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

// The ranks the lower and the upper percentile of a central share lie between: for each
// of the two, the rank below and the one above (the same when the place is a rank).
void AddRanksOfShare(std::int64_t tail, std::int64_t count, std::vector<std::int64_t>& ranks)
{
    for (const std::int64_t q : {tail, kWhole - tail}) {
        const PercentilePlace place = PlaceOf(q, count);
        ranks.push_back(place.below);
        ranks.push_back(place.part > 0 ? place.below + 1 : place.below);
    }
}

// The levels of a central share from the four values AddRanksOfShare asked for.
DisplayLevels LevelsOfShare(std::int64_t tail, std::int64_t count, const std::int32_t* values)
{
    std::int32_t percentiles[2];
    const std::int64_t quantiles[2] = {tail, kWhole - tail};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::int64_t part = PlaceOf(quantiles[k], count).part;
        const std::int64_t below = values[2 * k];
        const std::int64_t above = values[2 * k + 1];
        percentiles[k] = RoundedTenThousandths(below * kWhole + (above - below) * part);
    }
    return {percentiles[0], percentiles[1]};
}

// The levels of a central share alone, from one selection of its ranks.
DisplayLevels CentralLevels(const Timgbuffer& image, std::int64_t tail)
{
    const std::int64_t count = pixelvalues::ReadableCount(image);
    if (count == 0)
        return {};
    std::vector<std::int64_t> ranks;
    AddRanksOfShare(tail, count, ranks);
    return LevelsOfShare(tail, count, SelectRanks(image, ranks).values.data());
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

AutoLevels::AutoLevels(const Timgbuffer& image) : image_(&image), central_ {}
{
    const std::int64_t count = pixelvalues::ReadableCount(image);
    std::vector<std::int64_t> ranks;
    if (count > 0)
        for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
            AddRanksOfShare(kChoices[c].tail, count, ranks);
    RankedValues ranked = SelectRanks(image, ranks);
    range_ = {ranked.min, ranked.max};
    counts_ = std::move(ranked.counts);
    if (count > 0)
        for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
            central_[c - kFirstCentral]
                    = LevelsOfShare(kChoices[c].tail, count, ranked.values.data() + 4 * (c - kFirstCentral));
}

const PixelCounts& AutoLevels::Counts() const
{
    if (!counts_)
        counts_ = CountPixels(*image_);
    return *counts_;
}

DisplayLevels AutoLevels::Levels(AutoContrast choice, const Timgbuffer& image, BufferRowOrder order) const
{
    switch (choice) {
        case AutoContrast::ZScale:
            return ZScaleLevels(image, order);
        case AutoContrast::MinMax:
            return {range_.min, range_.max};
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
    switch (choice) {
        case AutoContrast::ZScale:
            return ZScaleLevels(image, order);
        case AutoContrast::MinMax: {
            const PixelRange range = RangeOfPixels(image);
            return {range.min, range.max};
        }
        default:
            return CentralLevels(image, NamesOf(choice).tail);
    }
}
