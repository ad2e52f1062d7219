#include "display/rankselection.h"
#include "display/vectorclones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
// GCC 12's AVX-512 headers start some results from a deliberately undefined register and
// then warn about it once inlined: a known false alarm of theirs, silenced for them only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <limits>
#include <memory>
#include <new>

#include "display/orderstatistics.h"
#include "display/pixelvalues.h"
#include "support/pageblock.h"
#include "support/pixelbands.h"

namespace {
using pixelvalues::AliasedInt32;

constexpr std::int64_t kSampleSize = 65536;
// A bracket reaches this many standard deviations of the sample's count below a rank,
// and a few places more, to either side of where the sample puts the rank.
constexpr long double kBracketDeviations = 5.0L;
constexpr std::int64_t kBracketSlack = 8;
constexpr std::size_t kMostBrackets = 4;
// A bracket holding more than this share of the pixels is not gathered: counting is faster.
constexpr std::int64_t kMostGatheredShare = 16;  // 1 / 16

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// A stretch of sample places (in the sample's ascending order), and the values it spans: the pass counts the
// pixels below low, at low and at high, and gathers those strictly between. The first bracket of the sample
// reaches down to the lowest value there is, the last up to the highest.
struct Bracket {
    std::int64_t first;
    std::int64_t last;
    std::int32_t low = 0;
    std::int32_t high = 0;
};

std::vector<std::int32_t> SampleOf(const AliasedInt32* pixels, std::int64_t count)
{
    std::vector<std::int32_t> sample;
    for (const std::int64_t place : RankSamplePlaces(count))
        sample.push_back(pixels[place]);
    return sample;
}

constexpr int kSelectionBucketBits = 16;

// A stretch of values, both ends included, as offsets from its lowest.
struct ValueWindow {
    std::uint32_t first = static_cast<std::uint32_t>(kLowest);
    std::uint32_t width = ~std::uint32_t {0};  // highest - first

    bool Holds(std::int32_t v) const { return static_cast<std::uint32_t>(v) - first <= width; }
};

// The value at each place (ascending and distinct) of the values within window in
// ascending order, without sorting them: the values counted in at most 2^16 buckets of
// equal width over their range, and each bucket holding places looked at again the same
// way until a bucket is one value wide. A small bucket's values are copied out for that;
// a large one is looked at in place, through a narrower window.
std::vector<std::int32_t> ValuesAtPlaces(std::span<const std::span<const std::int32_t>> parts,
                                         std::span<const std::int64_t> places, ValueWindow window = {})
{
    if (places.empty())
        return {};
    std::int32_t lowest = kHighest;
    std::int32_t highest = kLowest;
    std::int64_t held = 0;
    for (const std::span<const std::int32_t> values : parts)
        for (const std::int32_t v : values)
            if (window.Holds(v)) {
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
                ++held;
            }
    const auto first = static_cast<std::uint32_t>(lowest);
    const std::uint32_t span = static_cast<std::uint32_t>(highest) - first;
    const int shift = std::max(0, static_cast<int>(std::bit_width(span)) - kSelectionBucketBits);
    std::vector<std::int64_t> upTo((span >> shift) + std::size_t {1});  // values in this bucket and below
    for (const std::span<const std::int32_t> values : parts)
        for (const std::int32_t v : values)
            if (window.Holds(v))
                ++upTo[(static_cast<std::uint32_t>(v) - first) >> shift];
    for (std::size_t b = 1; b < upTo.size(); ++b)
        upTo[b] += upTo[b - 1];
    std::vector<std::size_t> bucketOf;
    for (const std::int64_t place : places)
        bucketOf.push_back(
                static_cast<std::size_t>(std::upper_bound(upTo.begin(), upTo.end(), place) - upTo.begin()));
    std::vector<std::int32_t> found(places.size());
    if (shift == 0) {
        for (std::size_t k = 0; k < places.size(); ++k)
            found[k] = static_cast<std::int32_t>(first + static_cast<std::uint32_t>(bucketOf[k]));
        return found;
    }
    const auto below = [&upTo](std::size_t bucket) { return bucket > 0 ? upTo[bucket - 1] : 0; };
    const auto isLarge = [&](std::size_t bucket) { return (upTo[bucket] - below(bucket)) * 8 > held; };
    std::vector<std::ptrdiff_t> slotOf(upTo.size(), -1);  // where a small bucket's values go
    std::vector<std::vector<std::int32_t>> members;
    for (const std::size_t bucket : bucketOf)
        if (slotOf[bucket] < 0 && !isLarge(bucket)) {
            slotOf[bucket] = static_cast<std::ptrdiff_t>(members.size());
            members.emplace_back().reserve(static_cast<std::size_t>(upTo[bucket] - below(bucket)));
        }
    if (!members.empty())
        for (const std::span<const std::int32_t> values : parts)
            for (const std::int32_t v : values)
                if (window.Holds(v))
                    if (const std::ptrdiff_t slot = slotOf[(static_cast<std::uint32_t>(v) - first) >> shift];
                        slot >= 0)
                        members[static_cast<std::size_t>(slot)].push_back(v);
    for (std::size_t k = 0; k < places.size();) {
        const std::size_t bucket = bucketOf[k];
        std::vector<std::int64_t> within;
        std::size_t end = k;
        for (; end < places.size() && bucketOf[end] == bucket; ++end)
            within.push_back(places[end] - below(bucket));
        std::vector<std::int32_t> inBucket;
        if (slotOf[bucket] < 0) {
            const ValueWindow narrower {first + (static_cast<std::uint32_t>(bucket) << shift),
                                        (std::uint32_t {1} << shift) - 1};
            inBucket = ValuesAtPlaces(parts, within, narrower);
        } else {
            const std::span<const std::int32_t> member = members[static_cast<std::size_t>(slotOf[bucket])];
            inBucket = ValuesAtPlaces({&member, 1}, within);
        }
        std::copy(inBucket.begin(), inBucket.end(), found.begin() + static_cast<std::ptrdiff_t>(k));
        k = end;
    }
    return found;
}

// The sample places a rank may fall on: around the place it would take if the sample
// were the image, by as much as the sample's count below it may stray.
Bracket BracketOfRank(std::int64_t rank, std::int64_t count, std::int64_t sampled)
{
    const long double share = (static_cast<long double>(rank) + 0.5L) / static_cast<long double>(count);
    const long double place = share * static_cast<long double>(sampled);
    const auto reach = static_cast<std::int64_t>(
            std::ceil(kBracketDeviations * std::sqrt(place * (1.0L - share))) + kBracketSlack);
    return {std::max<std::int64_t>(0, static_cast<std::int64_t>(place) - reach),
            std::min<std::int64_t>(sampled - 1, static_cast<std::int64_t>(place) + 1 + reach)};
}

// The brackets of all ranks, overlapping and near ones joined, at most kMostBrackets;
// bracketOf[k] is the bracket of ranks[k].
std::vector<Bracket> JoinedBrackets(std::span<const std::int64_t> ranks, std::int64_t count,
                                    const std::vector<std::int32_t>& sample,
                                    std::vector<std::size_t>& bracketOf)
{
    const auto sampled = static_cast<std::int64_t>(sample.size());
    std::vector<Bracket> own;
    for (const std::int64_t rank : ranks)
        own.push_back(BracketOfRank(rank, count, sampled));
    std::vector<Bracket> joined = own;
    std::sort(joined.begin(), joined.end(),
              [](const Bracket& a, const Bracket& b) { return a.first < b.first; });
    std::vector<Bracket> brackets;
    for (const Bracket& next : joined) {
        // A gap narrower than either bracket costs less to gather than a bracket to count.
        if (!brackets.empty()
            && next.first - brackets.back().last
                    <= std::max(next.last - next.first, brackets.back().last - brackets.back().first))
            brackets.back().last = std::max(brackets.back().last, next.last);
        else
            brackets.push_back(next);
    }
    while (brackets.size() > kMostBrackets) {
        std::size_t narrowest = 0;
        for (std::size_t k = 1; k + 1 < brackets.size(); ++k)
            if (brackets[k + 1].first - brackets[k].last
                < brackets[narrowest + 1].first - brackets[narrowest].last)
                narrowest = k;
        brackets[narrowest].last = brackets[narrowest + 1].last;
        brackets.erase(brackets.begin() + static_cast<std::ptrdiff_t>(narrowest) + 1);
    }
    std::vector<std::int64_t> ends;  // the sample places whose values bound the brackets
    for (const Bracket& bracket : brackets)
        ends.insert(ends.end(), {bracket.first, bracket.last});
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const std::span<const std::int32_t> all = sample;
    const std::vector<std::int32_t> endValues = ValuesAtPlaces({&all, 1}, ends);
    const auto valueAt = [&](std::int64_t place) {
        return endValues[static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), place)
                                                  - ends.begin())];
    };
    for (Bracket& bracket : brackets) {
        bracket.low = bracket.first == 0 ? kLowest : valueAt(bracket.first);
        bracket.high = bracket.last == sampled - 1 ? kHighest : valueAt(bracket.last);
    }
    for (const Bracket& rankBracket : own)
        bracketOf.push_back(static_cast<std::size_t>(
                std::find_if(brackets.begin(), brackets.end(),
                             [&rankBracket](const Bracket& b) { return b.last >= rankBracket.first; })
                - brackets.begin()));
    return brackets;
}

// Room for the pixels a band gathers, in huge pages where the system grants them: the
// pass writes most of it once, and the first write to each small page would cost a
// fault of its own.
PageBlock MakeGatherRoom(std::size_t count)
{
    PageBlock room = AllocatePageBlock(count * sizeof(std::int32_t));
    if (room == nullptr)
        throw std::bad_alloc();
    return room;
}

// What one band of the pass found.
struct BandTally {
    std::int32_t min = kHighest;
    std::int32_t max = kLowest;
    std::array<std::int64_t, kMostBrackets> below {};
    std::array<std::int64_t, kMostBrackets> atLow {};
    std::array<std::int64_t, kMostBrackets> atHigh {};
    // The pixels strictly inside each bracket, room for kMostGatheredShare of the band's.
    std::array<PageBlock, kMostBrackets> gathered;
    std::array<std::int64_t, kMostBrackets> gatheredCount {};

    std::int32_t* Gathered(std::size_t k) const { return reinterpret_cast<std::int32_t*>(gathered[k].get()); }
    bool overflowed = false;  // more pixels inside a bracket than room for them
};

constexpr int kLanes = 16;
using Lanes = std::int32_t __attribute__((vector_size(kLanes * 4)));
using UnsignedLanes = std::uint32_t __attribute__((vector_size(kLanes * 4)));

// The brackets as the pass compares with them.
struct BracketBounds {
    std::array<std::int32_t, kMostBrackets> low {};
    std::array<std::int32_t, kMostBrackets> high {};
    std::array<std::uint32_t, kMostBrackets> insideFrom {};   // low + 1, wrapped
    std::array<std::uint32_t, kMostBrackets> insideWidth {};  // values strictly between low and high
};

// Counters held in the lanes are added up before they could overflow.
constexpr std::int64_t kBlocksPerChunk = std::int64_t {1} << 20;

__attribute__((always_inline)) inline bool AnyLane(const Lanes& lanes)
{
    std::int32_t any = 0;
    for (int j = 0; j < kLanes; ++j)
        any |= lanes[j];
    return any != 0;
}

// The lanes inside bracket k appended to its gathered pixels, unless that passes room.
__attribute__((always_inline)) inline void GatherLanes(const Lanes& v, const Lanes& inside, std::int64_t room,
                                                       BandTally& tally, int k)
{
    std::int64_t& taken = tally.gatheredCount[static_cast<std::size_t>(k)];
    if (taken + kLanes > room) {
        tally.overflowed = true;
        return;
    }
    std::int32_t* gathered = tally.Gathered(static_cast<std::size_t>(k));
    for (int j = 0; j < kLanes; ++j) {
        gathered[taken] = v[j];
        taken -= inside[j];
    }
}

template <int Brackets>
__attribute__((always_inline)) inline void TallyBlocks(const AliasedInt32* pixels, std::int64_t blocks,
                                                       const BracketBounds& bounds, BandTally& tally,
                                                       std::int64_t room)
{
    Lanes below[Brackets] = {}, atLow[Brackets] = {}, atHigh[Brackets] = {};
    // The bounds in every lane: comparing lanes with a single value is not vectorised.
    Lanes lowBound[Brackets], highBound[Brackets];
    UnsignedLanes insideFrom[Brackets], insideWidth[Brackets];
    for (int k = 0; k < Brackets; ++k) {
        lowBound[k] = Lanes {} + bounds.low[k];
        highBound[k] = Lanes {} + bounds.high[k];
        insideFrom[k] = UnsignedLanes {} + bounds.insideFrom[k];
        insideWidth[k] = UnsignedLanes {} + bounds.insideWidth[k];
    }
    Lanes low = Lanes {} + kHighest, high = Lanes {} + kLowest;
    for (std::int64_t block = 0; block < blocks; ++block) {
        Lanes v;
        std::memcpy(&v, pixels + block * kLanes, sizeof v);
        low = v < low ? v : low;
        high = v > high ? v : high;
        Lanes inside[Brackets];
        Lanes anyInside = {};
        for (int k = 0; k < Brackets; ++k) {
            below[k] += v < lowBound[k];
            atLow[k] += v == lowBound[k];
            atHigh[k] += v == highBound[k];
            inside[k] = (UnsignedLanes)v - insideFrom[k] < insideWidth[k];
            anyInside |= inside[k];
        }
        if (AnyLane(anyInside))
            for (int k = 0; k < Brackets; ++k)
                GatherLanes(v, inside[k], room, tally, k);
    }
    for (int j = 0; j < kLanes; ++j) {
        tally.min = std::min(tally.min, low[j]);
        tally.max = std::max(tally.max, high[j]);
        for (int k = 0; k < Brackets; ++k) {
            tally.below[k] -= below[k][j];  // a true comparison is -1 in each lane
            tally.atLow[k] -= atLow[k][j];
            tally.atHigh[k] -= atHigh[k][j];
        }
    }
}

// Whole blocks of lanes as vectors of any width, the form for processors without AVX-512
// (compiled also for AVX2, and picked at run time).
VELMORA_VECTOR_CLONES void TallyWholeBlocks(const AliasedInt32* pixels, std::int64_t blocks,
                                            std::size_t brackets, const BracketBounds& bounds,
                                            BandTally& tally, std::int64_t room)
{
    switch (brackets) {
        case 1:
            return TallyBlocks<1>(pixels, blocks, bounds, tally, room);
        case 2:
            return TallyBlocks<2>(pixels, blocks, bounds, tally, room);
        case 3:
            return TallyBlocks<3>(pixels, blocks, bounds, tally, room);
        default:
            return TallyBlocks<4>(pixels, blocks, bounds, tally, room);
    }
}

// AVX-512 gathers the pixels inside without a branch: its compare instructions give a bit
// per lane, and those lanes are packed together and stored at once.
template <int Brackets>
__attribute__((target("avx512f,popcnt"), always_inline)) inline void
TallyBlocksAvx512(const AliasedInt32* pixels, std::int64_t blocks, const BracketBounds& bounds,
                  BandTally& tally, std::int64_t room)
{
    __m512i below[Brackets], atLow[Brackets], atHigh[Brackets];
    __m512i lowBound[Brackets], highBound[Brackets], insideFrom[Brackets], insideWidth[Brackets];
    for (int k = 0; k < Brackets; ++k) {
        below[k] = atLow[k] = atHigh[k] = _mm512_setzero_si512();
        lowBound[k] = _mm512_set1_epi32(bounds.low[k]);
        highBound[k] = _mm512_set1_epi32(bounds.high[k]);
        insideFrom[k] = _mm512_set1_epi32(static_cast<std::int32_t>(bounds.insideFrom[k]));
        insideWidth[k] = _mm512_set1_epi32(static_cast<std::int32_t>(bounds.insideWidth[k]));
    }
    const __m512i one = _mm512_set1_epi32(1);
    __m512i low = _mm512_set1_epi32(kHighest), high = _mm512_set1_epi32(kLowest);
    std::int32_t* gathered[Brackets];
    std::int64_t taken[Brackets];
    for (int k = 0; k < Brackets; ++k) {
        gathered[k] = tally.Gathered(static_cast<std::size_t>(k));
        taken[k] = tally.gatheredCount[static_cast<std::size_t>(k)];
    }
    for (std::int64_t block = 0; block < blocks; ++block) {
        const __m512i v = _mm512_loadu_si512(pixels + block * kLanes);
        low = _mm512_min_epi32(low, v);
        high = _mm512_max_epi32(high, v);
        bool full = false;
        for (int k = 0; k < Brackets; ++k) {
            below[k]
                    = _mm512_mask_add_epi32(below[k], _mm512_cmplt_epi32_mask(v, lowBound[k]), below[k], one);
            atLow[k]
                    = _mm512_mask_add_epi32(atLow[k], _mm512_cmpeq_epi32_mask(v, lowBound[k]), atLow[k], one);
            atHigh[k] = _mm512_mask_add_epi32(atHigh[k], _mm512_cmpeq_epi32_mask(v, highBound[k]), atHigh[k],
                                              one);
            const __mmask16 inside
                    = _mm512_cmplt_epu32_mask(_mm512_sub_epi32(v, insideFrom[k]), insideWidth[k]);
            // There is always room for a whole block.
            _mm512_storeu_si512(gathered[k] + taken[k], _mm512_maskz_compress_epi32(inside, v));
            taken[k] += _mm_popcnt_u32(inside);
            full |= taken[k] + kLanes > room;
        }
        // Once a bracket's pixels would pass room, the brackets are given up and what is
        // gathered is no longer kept.
        if (full) {
            tally.overflowed = true;
            for (int k = 0; k < Brackets; ++k)
                taken[k] = 0;
        }
    }
    for (int k = 0; k < Brackets; ++k)
        tally.gatheredCount[static_cast<std::size_t>(k)] = taken[k];
    tally.min = std::min(tally.min, _mm512_reduce_min_epi32(low));
    tally.max = std::max(tally.max, _mm512_reduce_max_epi32(high));
    for (int k = 0; k < Brackets; ++k) {
        tally.below[k] += _mm512_reduce_add_epi32(below[k]);
        tally.atLow[k] += _mm512_reduce_add_epi32(atLow[k]);
        tally.atHigh[k] += _mm512_reduce_add_epi32(atHigh[k]);
    }
}

__attribute__((target("avx512f,popcnt"))) void
TallyWholeBlocksAvx512(const AliasedInt32* pixels, std::int64_t blocks, std::size_t brackets,
                       const BracketBounds& bounds, BandTally& tally, std::int64_t room)
{
    switch (brackets) {
        case 1:
            return TallyBlocksAvx512<1>(pixels, blocks, bounds, tally, room);
        case 2:
            return TallyBlocksAvx512<2>(pixels, blocks, bounds, tally, room);
        case 3:
            return TallyBlocksAvx512<3>(pixels, blocks, bounds, tally, room);
        default:
            return TallyBlocksAvx512<4>(pixels, blocks, bounds, tally, room);
    }
}

// The pixels that do not fill a block, one by one.
void TallyRest(const AliasedInt32* pixels, std::int64_t count, const std::vector<Bracket>& brackets,
               const BracketBounds& bounds, BandTally& tally, std::int64_t room)
{
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t v = pixels[i];
        tally.min = std::min(tally.min, v);
        tally.max = std::max(tally.max, v);
        for (std::size_t k = 0; k < brackets.size(); ++k) {
            tally.below[k] += v < bounds.low[k];
            tally.atLow[k] += v == bounds.low[k];
            tally.atHigh[k] += v == bounds.high[k];
            if (static_cast<std::uint32_t>(v) - bounds.insideFrom[k] < bounds.insideWidth[k]) {
                if (tally.gatheredCount[k] < room)
                    tally.Gathered(k)[tally.gatheredCount[k]++] = v;
                else
                    tally.overflowed = true;
            }
        }
    }
}

BracketBounds BoundsOf(const std::vector<Bracket>& brackets)
{
    BracketBounds bounds;
    for (std::size_t k = 0; k < brackets.size(); ++k) {
        const auto low = static_cast<std::uint32_t>(brackets[k].low);
        const auto high = static_cast<std::uint32_t>(brackets[k].high);
        bounds.low[k] = brackets[k].low;
        bounds.high[k] = brackets[k].high;
        bounds.insideFrom[k] = low + 1;
        bounds.insideWidth[k] = brackets[k].high > brackets[k].low ? high - low - 1 : 0;
    }
    return bounds;
}

// One band: whole blocks a chunk at a time, then the rest.
void TallyBand(const AliasedInt32* pixels, std::int64_t count, const std::vector<Bracket>& brackets,
               RankPass pass, std::int64_t room, BandTally& tally)
{
    const BracketBounds bounds = BoundsOf(brackets);
    const std::int64_t blocks = count / kLanes;
    const bool avx512 = pass == RankPass::Fastest && __builtin_cpu_supports("avx512f");
    for (std::int64_t first = 0; first < blocks; first += kBlocksPerChunk)
        (avx512 ? TallyWholeBlocksAvx512 : TallyWholeBlocks)(pixels + first * kLanes,
                                                             std::min(kBlocksPerChunk, blocks - first),
                                                             brackets.size(), bounds, tally, room);
    TallyRest(pixels + blocks * kLanes, count - blocks * kLanes, brackets, bounds, tally, room);
}

// The pass on every core, its bands' findings added up: pixels below and at the ends of
// each bracket, and those inside each, gathered.
struct Tally {
    std::int32_t min = kHighest;
    std::int32_t max = kLowest;
    std::array<std::int64_t, kMostBrackets> below {};
    std::array<std::int64_t, kMostBrackets> atLow {};
    std::array<std::int64_t, kMostBrackets> atHigh {};
    std::vector<BandTally> bands;
    // Each bracket's gathered pixels, a part from each band, and how many in all.
    std::vector<std::vector<std::span<const std::int32_t>>> inside;
    std::array<std::int64_t, kMostBrackets> insideCount {};
    bool overflowed = false;
};

Tally TallyPixels(const AliasedInt32* pixels, std::int64_t count, const std::vector<Bracket>& brackets,
                  RankPass pass)
{
    const std::size_t bands = pixelbands::BandCount(count);
    const std::int64_t room = count / kMostGatheredShare / static_cast<std::int64_t>(bands) + kLanes;
    std::vector<BandTally> tallies(bands);
    // Taken here, so that a lack of memory is an exception of the calling thread.
    for (BandTally& tally : tallies)
        for (std::size_t k = 0; k < brackets.size(); ++k)
            tally.gathered[k] = MakeGatherRoom(static_cast<std::size_t>(room));
    pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
        TallyBand(pixels + begin, end - begin, brackets, pass, room, tallies[band]);
    });
    Tally tally;
    tally.inside.resize(brackets.size());
    for (const BandTally& band : tallies) {
        tally.min = std::min(tally.min, band.min);
        tally.max = std::max(tally.max, band.max);
        tally.overflowed = tally.overflowed || band.overflowed;
        for (std::size_t k = 0; k < brackets.size(); ++k) {
            tally.below[k] += band.below[k];
            tally.atLow[k] += band.atLow[k];
            // A bracket of one value counts its pixels once, as at its low end.
            tally.atHigh[k] += brackets[k].high != brackets[k].low ? band.atHigh[k] : 0;
            tally.inside[k].emplace_back(band.Gathered(k), static_cast<std::size_t>(band.gatheredCount[k]));
            tally.insideCount[k] += band.gatheredCount[k];
        }
    }
    tally.bands = std::move(tallies);
    return tally;
}

// Each rank's value from its bracket's counts and gathered pixels; false when a rank lies
// outside its bracket.
bool SettleFromBrackets(Tally& tally, const std::vector<Bracket>& brackets,
                        std::span<const std::int64_t> ranks, const std::vector<std::size_t>& bracketOf,
                        std::vector<std::int32_t>& values)
{
    if (tally.overflowed)
        return false;
    std::vector<std::vector<std::int64_t>> placesInside(brackets.size());
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        const std::size_t k = bracketOf[r];
        std::int64_t within = ranks[r] - tally.below[k];
        const std::int64_t insideCount = tally.insideCount[k];
        if (within < 0)
            return false;
        if (within < tally.atLow[k])
            values[r] = brackets[k].low;
        else if ((within -= tally.atLow[k]) < insideCount)
            placesInside[k].push_back(within);
        else if (within - insideCount < tally.atHigh[k])
            values[r] = brackets[k].high;
        else
            return false;
    }
    for (std::size_t k = 0; k < brackets.size(); ++k) {
        std::vector<std::int64_t>& places = placesInside[k];
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        const std::vector<std::int32_t> found = ValuesAtPlaces(tally.inside[k], places);
        for (std::size_t r = 0; r < ranks.size(); ++r) {
            const std::int64_t within = ranks[r] - tally.below[bracketOf[r]] - tally.atLow[bracketOf[r]];
            if (bracketOf[r] == k && within >= 0 && within < tally.insideCount[k])
                values[r] = found[static_cast<std::size_t>(
                        std::lower_bound(places.begin(), places.end(), within) - places.begin())];
        }
    }
    return true;
}

// Ranks of 32-bit pixels: from the sample alone when it is every pixel, else from one
// bracketed pass, else from the counts.
void SelectWideRanks(const Timgbuffer& image, const AliasedInt32* pixels, std::span<const std::int64_t> ranks,
                     RankPass pass, RankedValues& result)
{
    std::vector<std::int32_t> sample = SampleOf(pixels, result.count);
    if (static_cast<std::int64_t>(sample.size()) == result.count) {
        std::sort(sample.begin(), sample.end());
        result.min = sample.front();
        result.max = sample.back();
        for (const std::int64_t rank : ranks)
            result.values.push_back(sample[static_cast<std::size_t>(rank)]);
        return;
    }
    std::vector<std::size_t> bracketOf;
    const std::vector<Bracket> brackets = JoinedBrackets(ranks, result.count, sample, bracketOf);
    Tally tally = TallyPixels(pixels, result.count, brackets, pass);
    result.min = tally.min;
    result.max = tally.max;
    result.values.assign(ranks.size(), 0);
    if (SettleFromBrackets(tally, brackets, ranks, bracketOf, result.values))
        return;
    result.sampleMisled = true;
    result.counts = CountPixels(image);
    result.values = ValuesAtRanks(image, *result.counts, ranks);
}

// A fixed scattering of the places within their stretches (a 64-bit mix of the stretch's
// number), so that the sample does not follow the image's columns.
std::uint64_t Scattered(std::uint64_t k)
{
    k = (k ^ (k >> 30)) * 0xbf58476d1ce4e5b9ULL;
    k = (k ^ (k >> 27)) * 0x94d049bb133111ebULL;
    return k ^ (k >> 31);
}
}  // namespace

std::vector<std::int64_t> RankSamplePlaces(std::int64_t count)
{
    std::vector<std::int64_t> places;
    if (count <= kSampleSize) {
        for (std::int64_t place = 0; place < count; ++place)
            places.push_back(place);
        return places;
    }
    const auto start = [count](std::int64_t k) {
        return count / kSampleSize * k + count % kSampleSize * k / kSampleSize;
    };
    for (std::int64_t k = 0; k < kSampleSize; ++k) {
        const std::int64_t length = start(k + 1) - start(k);
        places.push_back(start(k)
                         + static_cast<std::int64_t>(Scattered(static_cast<std::uint64_t>(k))
                                                     % static_cast<std::uint64_t>(length)));
    }
    return places;
}

RankedValues SelectRanks(const Timgbuffer& image, std::span<const std::int64_t> ranks, RankPass pass)
{
    RankedValues result;
    result.count = pixelvalues::ReadableCount(image);
    if (result.count == 0) {
        result.values.assign(ranks.size(), 0);
        return result;
    }
    if (image.PixelSize() != 4) {
        result.counts = CountPixels(image);
        result.min = result.counts->min;
        result.max = result.counts->max;
        result.values = ValuesAtRanks(image, *result.counts, ranks);
        return result;
    }
    const auto* pixels = reinterpret_cast<const AliasedInt32*>(image.Data.get());
    if (ranks.empty()) {
        const PixelRange range = RangeOfPixels(image);
        result.min = range.min;
        result.max = range.max;
        return result;
    }
    SelectWideRanks(image, pixels, ranks, pass, result);
    return result;
}
