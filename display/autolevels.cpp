#include "display/autolevels.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "display/definedranks.h"
#include "display/floatpercentile.h"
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

// The ranks the shares of tails need, of an integer image's defined pixels: after its
// smallest and largest for an image with a BLANK value, whose defined pixels are counted
// first (DefinedRanks); SelectRanks on every pixel otherwise.
RankedValues RanksOfShares(const Timgbuffer& image, std::span<const std::int64_t> tails)
{
    std::vector<std::int64_t> ranks;
    if (!image.BlankPixel) {
        const std::int64_t count = pixelvalues::ReadableCount(image);
        if (count > 0)
            for (const std::int64_t tail : tails)
                AddRanksOfShare(tail, count, ranks);
        return SelectRanks(image, ranks);
    }
    const DefinedRanks defined(image);
    RankedValues ranked;
    ranked.count = defined.Count();
    if (ranked.count == 0)
        return ranked;
    ranks = {0, ranked.count - 1};
    for (const std::int64_t tail : tails)
        AddRanksOfShare(tail, ranked.count, ranks);
    const std::vector<double> values = defined.ValuesAt(ranks);
    ranked.min = static_cast<std::int32_t>(values[0]);
    ranked.max = static_cast<std::int32_t>(values[1]);
    for (std::size_t k = 2; k < values.size(); ++k)
        ranked.values.push_back(static_cast<std::int32_t>(values[k]));
    return ranked;
}

// The levels of a central share alone, from one selection of its ranks.
DisplayLevels CentralLevels(const Timgbuffer& image, std::int64_t tail)
{
    const RankedValues ranked = RanksOfShares(image, {&tail, 1});
    if (ranked.count == 0)
        return {};
    return LevelsOfShare(tail, ranked.count, ranked.values.data());
}

// A float image's percentile of a share's side in percent: tail hundredths as numpy is
// given them (0.05 and 99.95 for the central 99.9 percent).
double PercentOf(std::int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// The ranks numpy interpolates between for the lower and the upper level of a share.
void AddFloatRanksOfShare(std::int64_t tail, std::int64_t count, std::vector<std::int64_t>& ranks)
{
    for (const std::int64_t q : {tail, kWhole - tail}) {
        const FloatPercentilePlace place = PlaceOfFloatPercentile(count, PercentOf(q));
        ranks.push_back(place.below);
        ranks.push_back(place.above);
    }
}

// A float image's levels of a share from the four values AddFloatRanksOfShare asked for.
PhysicalLevels FloatLevelsOfShare(std::int64_t tail, std::int64_t count, const double* values,
                                  PixelFormat format)
{
    double levels[2];
    const std::int64_t quantiles[2] = {tail, kWhole - tail};
    for (std::size_t k = 0; k < 2; ++k) {
        const FloatPercentilePlace place = PlaceOfFloatPercentile(count, PercentOf(quantiles[k]));
        levels[k] = InterpolatedPercentile(values[2 * k], values[2 * k + 1], place.part, format);
    }
    return {levels[0], levels[1]};
}

// The float levels of the shares of tails, in the order given, from one selection.
std::vector<PhysicalLevels> FloatCentralLevels(const Timgbuffer& image, std::span<const std::int64_t> tails)
{
    const DefinedRanks defined(image);
    const std::int64_t count = defined.Count();
    std::vector<PhysicalLevels> levels(tails.size());
    if (count == 0)
        return levels;
    std::vector<std::int64_t> ranks;
    for (const std::int64_t tail : tails)
        AddFloatRanksOfShare(tail, count, ranks);
    const std::vector<double> values = defined.ValuesAt(ranks);
    for (std::size_t k = 0; k < tails.size(); ++k)
        levels[k] = FloatLevelsOfShare(tails[k], count, values.data() + 4 * k, image.Format);
    return levels;
}

PhysicalLevels FloatRange(const Timgbuffer& image)
{
    if (std::isnan(image.FloatMinValue) || std::isnan(image.FloatMaxValue))
        return {};
    return {image.FloatMinValue, image.FloatMaxValue};
}

PhysicalLevels InUnits(DisplayLevels levels) { return {double(levels.lower), double(levels.upper)}; }

bool IsFloat(const Timgbuffer& image) { return image.Format != PixelFormat::Integer; }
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
    if (IsFloat(image))
        return {};
    const ZScaleRange range = ZScaleOfSamples(image.BlankPixel ? ZScaleDefinedSamples(image, order)
                                                               : ZScaleSamples(image, order));
    return {RoundedLevel(range.lower), RoundedLevel(range.upper)};
}

PhysicalLevels ZScalePhysicalLevels(const Timgbuffer& image, BufferRowOrder order)
{
    if (!IsFloat(image))
        return InUnits(ZScaleLevels(image, order));
    const ZScaleRange range = ZScaleOfFloatSamples(ZScaleFloatSamples(image, order));
    return {static_cast<double>(range.lower), static_cast<double>(range.upper)};
}

AutoLevels::AutoLevels(const Timgbuffer& image) : image_(&image), central_ {}
{
    std::vector<std::int64_t> tails;
    for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
        tails.push_back(kChoices[c].tail);
    if (IsFloat(image)) {
        floats_ = true;
        floatRange_ = FloatRange(image);
        const std::vector<PhysicalLevels> central = FloatCentralLevels(image, tails);
        std::copy(central.begin(), central.end(), floatCentral_);
        return;
    }
    RankedValues ranked = RanksOfShares(image, tails);
    range_ = {ranked.min, ranked.max};
    counts_ = std::move(ranked.counts);
    if (ranked.count > 0)
        for (std::size_t c = 0; c < tails.size(); ++c)
            central_[c] = LevelsOfShare(tails[c], ranked.count, ranked.values.data() + 4 * c);
}

PhysicalLevels AutoLevels::KeptZScale(const Timgbuffer& image, BufferRowOrder order) const
{
    std::optional<PhysicalLevels>& kept = zscale_[order == BufferRowOrder::FirstFileRowFirst ? 1 : 0];
    if (!kept)
        kept = ZScalePhysicalLevels(image, order);
    return *kept;
}

const FloatHistogram& AutoLevels::FloatCounts() const
{
    if (!floatCounts_)
        floatCounts_ = MakeFloatHistogram(*image_);
    return *floatCounts_;
}

PhysicalLevels AutoLevels::LevelsInUnits(AutoContrast choice, const Timgbuffer& image,
                                         BufferRowOrder order) const
{
    if (!floats_)
        return InUnits(Levels(choice, image, order));
    switch (choice) {
        case AutoContrast::ZScale:
            return KeptZScale(image, order);
        case AutoContrast::MinMax:
            return floatRange_;
        default:
            break;
    }
    for (std::size_t c = kFirstCentral; c < std::size(kChoices); ++c)
        if (kChoices[c].choice == choice)
            return floatCentral_[c - kFirstCentral];
    return {};
}

const PixelCounts& AutoLevels::Counts() const
{
    if (!counts_)
        counts_ = CountPixels(*image_);
    return *counts_;
}

DisplayLevels AutoLevels::Levels(AutoContrast choice, const Timgbuffer& image, BufferRowOrder order) const
{
    if (floats_)
        return {};
    switch (choice) {
        case AutoContrast::ZScale:
            if (image.BlankPixel) {
                const PhysicalLevels kept = KeptZScale(image, order);
                return {static_cast<std::int32_t>(kept.lower), static_cast<std::int32_t>(kept.upper)};
            }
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

PhysicalLevels AutomaticLevelsInUnits(const Timgbuffer& image, AutoContrast choice, BufferRowOrder order)
{
    if (!IsFloat(image))
        return InUnits(AutomaticLevels(image, choice, order));
    switch (choice) {
        case AutoContrast::ZScale:
            return ZScalePhysicalLevels(image, order);
        case AutoContrast::MinMax:
            return FloatRange(image);
        default: {
            const std::int64_t tail = NamesOf(choice).tail;
            return FloatCentralLevels(image, {&tail, 1})[0];
        }
    }
}

DisplayLevels AutomaticLevels(const Timgbuffer& image, AutoContrast choice, BufferRowOrder order)
{
    if (IsFloat(image))
        return {};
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
