#pragma once
// Integer maximum and minimum as the image and display code use them.
#include <cstdint>

inline std::int32_t IntMax(std::int32_t a, std::int32_t b) { return b > a ? b : a; }
inline std::int32_t IntMin(std::int32_t a, std::int32_t b) { return b < a ? b : a; }
