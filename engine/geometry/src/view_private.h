// Helpers shared by the view's sources.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncation towards zero of a float or double into a 32-bit integer type, saturating at the
// type's limits and giving the lowest value for NaN, as the PowerPC's conversion instruction
// does; a plain cast of an out-of-range value is undefined.
template <class Int, class Real> inline Int TruncSat(Real x) {
    constexpr Int lo = std::numeric_limits<Int>::min();
    constexpr Int hi = std::numeric_limits<Int>::max();
    if (std::isnan(x)) return lo;
    if (x <= static_cast<Real>(lo)) return lo;
    if (x >= static_cast<Real>(hi)) return hi;
    return static_cast<Int>(x);
}

// 32-bit wrapping arithmetic on signed values (done in unsigned types: no overflow).
inline int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Neg32(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
