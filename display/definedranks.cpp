#include "display/definedranks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "display/pixelvalues.h"
#include "support/pixelbands.h"

namespace {
constexpr int kDigitBits = 16;
constexpr std::size_t kDigits = std::size_t {1} << kDigitBits;

// Integer pixels: the key is the value read as a 32-bit integer with its sign bit flipped,
// so that keys ascend with the values.
template <typename Pixel> struct IntegerKeys {
    using Key = std::uint32_t;
    static constexpr int kBits = 32;
    const Pixel* pixels;
    bool hasBlank;
    std::int32_t blank;

    bool Read(std::int64_t i, Key& key) const
    {
        const std::int32_t value = pixels[i];
        key = static_cast<std::uint32_t>(value) ^ 0x80000000u;
        return !hasBlank || value != blank;
    }
    static double ValueOf(std::uint64_t key)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u);
    }
};

// Float pixels: the bits of a negative value all flipped, of a positive one the sign bit
// set, so that keys ascend with the values; NaN is not defined.
template <typename Float, typename Bits> struct FloatKeys {
    using Key = Bits;
    static constexpr int kBits = 8 * sizeof(Bits);
    static constexpr Bits kSign = Bits {1} << (kBits - 1);
    const std::uint8_t* data;

    bool Read(std::int64_t i, Key& key) const
    {
        Bits bits;
        std::memcpy(&bits, data + i * static_cast<std::int64_t>(sizeof bits), sizeof bits);
        key = (bits & kSign) != 0 ? ~bits : bits | kSign;
        Float value;
        std::memcpy(&value, &bits, sizeof value);
        return !std::isnan(value);
    }
    static double ValueOf(std::uint64_t wide)
    {
        const auto key = static_cast<Bits>(wide);
        const Bits bits = (key & kSign) != 0 ? key & ~kSign : ~key;
        Float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

// Calls visit(keys, count) with the key reader of the image's pixels; nothing without
// pixels to read.
template <typename Visit> void WithKeys(const Timgbuffer& image, Visit&& visit)
{
    if (image.Format != PixelFormat::Integer) {
        const std::int32_t size = image.Format == PixelFormat::Float32 ? 4 : 8;
        if (image.Data == nullptr || image.Width <= 0 || image.Height <= 0 || image.BytesPerPixel != size)
            return;
        const std::int64_t count = std::int64_t {image.Width} * image.Height;
        if (size == 4)
            visit(FloatKeys<float, std::uint32_t> {image.Data.get()}, count);
        else
            visit(FloatKeys<double, std::uint64_t> {image.Data.get()}, count);
        return;
    }
    pixelvalues::WithPixels(image, [&](const auto* pixels, std::int64_t count) {
        using Pixel = std::remove_cv_t<std::remove_pointer_t<decltype(pixels)>>;
        visit(IntegerKeys<Pixel> {pixels, image.BlankPixel.has_value(), image.BlankPixel.value_or(0)}, count);
    });
}

// Counts of one pass, a table of kDigits per slot, from every band added up.
template <typename Keys, typename SlotOf>
std::vector<std::uint64_t> CountDigits(const Keys& keys, std::int64_t count, std::size_t slots, int shift,
                                       SlotOf slotOf)
{
    const std::size_t bands = pixelbands::BandCount(count);
    std::vector<std::vector<std::uint32_t>> tables(bands);
    for (std::vector<std::uint32_t>& table : tables)  // here, so that a lack of memory is this thread's
        table.assign(slots * kDigits, 0);
    pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
        std::uint32_t* table = tables[band].data();
        for (std::int64_t i = begin; i < end; ++i) {
            typename Keys::Key key;
            if (!keys.Read(i, key))
                continue;
            if (const std::ptrdiff_t slot = slotOf(key); slot >= 0)
                ++table[static_cast<std::size_t>(slot) * kDigits + ((key >> shift) & (kDigits - 1))];
        }
    });
    std::vector<std::uint64_t> total(slots * kDigits, 0);
    for (const std::vector<std::uint32_t>& table : tables)
        for (std::size_t k = 0; k < total.size(); ++k)
            total[k] += table[k];
    return total;
}

// The digit of a table that rank within falls on; within becomes its rank among the
// pixels of that digit.
std::uint64_t DigitOfRank(const std::uint64_t* table, std::uint64_t& within)
{
    for (std::size_t digit = 0; digit < kDigits; ++digit) {
        if (within < table[digit])
            return digit;
        within -= table[digit];
    }
    return kDigits - 1;
}

// Where a rank stands: the key's top bits settled so far, and its rank among the pixels
// that share them.
struct RankPlace {
    std::uint64_t prefix = 0;
    std::uint64_t within = 0;
};

// The next 16 bits of every place, from one pass counting the pixels of their prefixes.
template <typename Keys>
void SettleNextDigit(const Keys& keys, std::int64_t count, int settled, std::vector<RankPlace>& places)
{
    std::vector<std::uint64_t> prefixes;
    for (const RankPlace& place : places)
        prefixes.push_back(place.prefix);
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    // A pixel's prefix is looked up through its top 16 bits: the first prefix sharing them.
    const int prefixShift = Keys::kBits - settled;
    std::vector<std::int32_t> firstWithTop(kDigits, -1);
    for (std::size_t k = prefixes.size(); k-- > 0;)
        firstWithTop[prefixes[k] >> (settled - kDigitBits)] = static_cast<std::int32_t>(k);
    const auto slotOf = [&](typename Keys::Key key) -> std::ptrdiff_t {
        const std::uint64_t prefix = static_cast<std::uint64_t>(key) >> prefixShift;
        const std::uint64_t top = prefix >> (settled - kDigitBits);
        for (std::int32_t k = firstWithTop[top]; k >= 0 && static_cast<std::size_t>(k) < prefixes.size()
             && prefixes[static_cast<std::size_t>(k)] >> (settled - kDigitBits) == top;
             ++k)
            if (prefixes[static_cast<std::size_t>(k)] == prefix)
                return k;
        return -1;
    };
    const std::vector<std::uint64_t> tables
            = CountDigits(keys, count, prefixes.size(), prefixShift - kDigitBits, slotOf);
    for (RankPlace& place : places) {
        const auto slot = static_cast<std::size_t>(
                std::lower_bound(prefixes.begin(), prefixes.end(), place.prefix) - prefixes.begin());
        place.prefix = place.prefix << kDigitBits | DigitOfRank(tables.data() + slot * kDigits, place.within);
    }
}
}  // namespace

bool MarksUndefinedPixels(const Timgbuffer& image)
{
    return image.Format != PixelFormat::Integer || image.BlankPixel.has_value();
}

DefinedRanks::DefinedRanks(const Timgbuffer& image) : image_(&image)
{
    WithKeys(image, [this](const auto& keys, std::int64_t count) {
        using Keys = std::remove_cvref_t<decltype(keys)>;
        topCounts_ = CountDigits(keys, count, 1, Keys::kBits - kDigitBits,
                                 [](typename Keys::Key) -> std::ptrdiff_t { return 0; });
        for (const std::uint64_t n : topCounts_)
            count_ += static_cast<std::int64_t>(n);
    });
}

std::vector<double> DefinedRanks::ValuesAt(std::span<const std::int64_t> ranks) const
{
    std::vector<double> values(ranks.size(), 0.0);
    std::vector<std::size_t> asked;  // the ranks within the defined pixels
    std::vector<RankPlace> places;
    for (std::size_t k = 0; k < ranks.size(); ++k)
        if (ranks[k] >= 0 && ranks[k] < count_) {
            RankPlace place {0, static_cast<std::uint64_t>(ranks[k])};
            place.prefix = DigitOfRank(topCounts_.data(), place.within);
            asked.push_back(k);
            places.push_back(place);
        }
    if (places.empty())
        return values;
    WithKeys(*image_, [&](const auto& keys, std::int64_t count) {
        using Keys = std::remove_cvref_t<decltype(keys)>;
        for (int settled = kDigitBits; settled < Keys::kBits; settled += kDigitBits)
            SettleNextDigit(keys, count, settled, places);
        for (std::size_t k = 0; k < places.size(); ++k)
            values[asked[k]] = Keys::ValueOf(places[k].prefix);
    });
    return values;
}
