#pragma once
// The per-pixel loops of the image buffer over elements [first, last) of a pixel array.
// Timgbuffer's operations run them over the whole image; the FITS reader runs them one
// cache-sized block at a time, so that byte swap, zero offset and range cost one trip
// through memory instead of three. Loads and stores go through memcpy (the memory is a
// plain byte array) and the bodies have no branches, so the compiler vectorises them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "support/intutil.h"

namespace pixelpasses {

template <typename T> T LoadAt(const std::uint8_t* data, std::int64_t index)
{
    T value;
    std::memcpy(&value, data + index * std::int64_t {sizeof(T)}, sizeof(T));
    return value;
}

template <typename T> void StoreAt(std::uint8_t* data, std::int64_t index, T value)
{
    std::memcpy(data + index * std::int64_t {sizeof(T)}, &value, sizeof(T));
}

// Exchanges the two bytes of each pixel; the largest result as unsigned 16-bit, 0 if none.
inline std::int32_t SwapBytes16(std::uint8_t* data, std::int64_t first, std::int64_t last)
{
    std::int32_t high = 0;
    for (std::int64_t i = first; i < last; ++i) {
        const std::uint16_t value = __builtin_bswap16(LoadAt<std::uint16_t>(data, i));
        StoreAt(data, i, value);
        high = IntMax(high, value);
    }
    return high;
}

// Reverses the four bytes of each pixel; the largest result as signed 32-bit, or 0 when
// that is negative or there are none. Reversing four bytes is exchanging the two
// byte-swapped halves; written this way the loop vectorises without a byte shuffle.
inline std::int32_t SwapBytes32(std::uint8_t* data, std::int64_t first, std::int64_t last)
{
    std::int32_t high = 0;
    for (std::int64_t i = first; i < last; ++i) {
        const std::uint16_t low16 = __builtin_bswap16(LoadAt<std::uint16_t>(data, 2 * i + 1));
        const std::uint16_t high16 = __builtin_bswap16(LoadAt<std::uint16_t>(data, 2 * i));
        StoreAt(data, 2 * i, low16);
        StoreAt(data, 2 * i + 1, high16);
        high = IntMax(high, static_cast<std::int32_t>((std::uint32_t {high16} << 16) | low16));
    }
    return high;
}

// Signed 16-bit pixel + offset in 32-bit wrap-around arithmetic, limited to 0..65535.
inline void AddClamped16(std::uint8_t* data, std::int64_t first, std::int64_t last, std::int32_t offset)
{
    for (std::int64_t i = first; i < last; ++i) {
        const auto value = static_cast<std::uint32_t>(std::int32_t {LoadAt<std::int16_t>(data, i)});
        const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) + value);
        StoreAt(data, i, static_cast<std::uint16_t>(IntMin(IntMax(sum, 0), 65535)));
    }
}

inline void AddWrapped32(std::uint8_t* data, std::int64_t first, std::int64_t last, std::uint32_t amount)
{
    for (std::int64_t i = first; i < last; ++i)
        StoreAt(data, i, LoadAt<std::uint32_t>(data, i) + amount);
}

// The amount AddOffset32 adds for bzero: k + 1 with k = bzero - 1 rounded half to even,
// taken modulo 2^32 so that a k outside the 32-bit range (a large negative BZERO) still
// adds a defined amount. None for a bzero above 2^31, a NaN or minus infinity.
inline std::optional<std::uint32_t> Offset32Amount(double bzero)
{
    if (!(bzero <= 2147483648.0) || std::isinf(bzero))
        return std::nullopt;
    const long double k = std::nearbyint(static_cast<long double>(bzero) - 1.0L);
    long double residue = std::fmod(k, 4294967296.0L);
    if (residue < 0)
        residue += 4294967296.0L;
    return static_cast<std::uint32_t>(residue) + 1u;
}

// Raises high and lowers low by every pixel, read as T.
template <typename T>
void WidenRange(const std::uint8_t* data, std::int64_t first, std::int64_t last, std::int32_t& high,
                std::int32_t& low)
{
    std::int32_t top = high;
    std::int32_t bottom = low;
    for (std::int64_t i = first; i < last; ++i) {
        const std::int32_t value = LoadAt<T>(data, i);
        top = IntMax(top, value);
        bottom = IntMin(bottom, value);
    }
    high = top;
    low = bottom;
}

}  // namespace pixelpasses
