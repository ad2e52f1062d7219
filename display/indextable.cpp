#include "display/indextable.h"

#include <immintrin.h>

#include <array>
#include <cstring>

#include "display/pixelvalues.h"

namespace {
constexpr std::size_t kByteValues = 256;
constexpr std::size_t kWordValues = 65536;

template <typename Pixel>
void LookUpOneByOne(const std::uint8_t* table, const Pixel* in, std::int64_t count, std::uint8_t* out)
{
    // A block of pixels is read before its indices are written in one store: reads
    // waiting behind single-byte writes at the same offset within a page cost twice.
    constexpr std::int64_t kBlock = 8;
    std::int64_t c = 0;
    for (; c + kBlock <= count; c += kBlock) {
        std::array<std::uint8_t, kBlock> indices;
        for (std::int64_t k = 0; k < kBlock; ++k)
            indices[k] = table[in[c + k]];
        std::memcpy(out + c, indices.data(), kBlock);
    }
    for (; c < count; ++c)
        out[c] = table[in[c]];
}

// Each byte permute looks up 64 pixels among 128 entries by their low seven bits; the
// pixel's top bit picks the lower or the upper half of the table. The last part block is
// read and written under a mask (masked stores are slow on some processors: only there).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i
LookUpBlock(__m512i pixels, __m512i first, __m512i second, __m512i third, __m512i fourth)
{
    const __m512i lower = _mm512_permutex2var_epi8(first, pixels, second);
    const __m512i upper = _mm512_permutex2var_epi8(third, pixels, fourth);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), lower, upper);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void LookUpBytesByPermutes(const std::uint8_t* table,
                                                                                  const std::uint8_t* in,
                                                                                  std::int64_t count,
                                                                                  std::uint8_t* out)
{
    const __m512i first = _mm512_loadu_si512(table);
    const __m512i second = _mm512_loadu_si512(table + 64);
    const __m512i third = _mm512_loadu_si512(table + 128);
    const __m512i fourth = _mm512_loadu_si512(table + 192);
    std::int64_t c = 0;
    for (; c + 64 <= count; c += 64)
        _mm512_storeu_si512(out + c, LookUpBlock(_mm512_loadu_si512(in + c), first, second, third, fourth));
    if (c < count) {
        const __mmask64 lanes = (__mmask64 {1} << (count - c)) - 1;
        _mm512_mask_storeu_epi8(
                out + c, lanes,
                LookUpBlock(_mm512_maskz_loadu_epi8(lanes, in + c), first, second, third, fourth));
    }
}

bool HasBytePermutes()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vbmi");
    return has;
}
}  // namespace

void LookUpIndices(const std::vector<std::uint8_t>& table, const std::uint8_t* pixels, std::int64_t count,
                   std::int32_t pixelSize, std::uint8_t* out, TableLookup how)
{
    if (count <= 0)
        return;
    if (pixelSize == 1 && table.size() == kByteValues) {
        if (how == TableLookup::Fastest && HasBytePermutes())
            LookUpBytesByPermutes(table.data(), pixels, count, out);
        else
            LookUpOneByOne(table.data(), pixels, count, out);
    } else if (pixelSize == 2 && table.size() == kWordValues) {
        LookUpOneByOne(table.data(), reinterpret_cast<const pixelvalues::AliasedUint16*>(pixels), count, out);
    }
}
