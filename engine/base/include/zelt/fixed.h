// Integer helpers the per-vertex and per-pixel code shares: 32-bit wrapping arithmetic on
// signed values (done in unsigned types, so it cannot overflow; the results are those of the
// two's-complement machine), and saturating truncation of floating-point values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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
inline int32_t Shl32(int32_t a, int n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}
// Signed division truncating towards zero; d must not be 0. The one quotient that does not fit
// (-2^31 / -1) wraps as on the machine.
inline int32_t Div32(int32_t n, int32_t d) {
    return static_cast<int32_t>(static_cast<int64_t>(n) / d);
}

// Truncation towards zero of a float or double into an integer type, saturating at the type's
// limits and giving the lowest value for NaN, as the PowerPC's conversion instruction does; a
// plain cast of an out-of-range value is undefined.
template <class Int, class Real> inline Int TruncSat(Real x) {
    constexpr Int lo = std::numeric_limits<Int>::min();
    constexpr Int hi = std::numeric_limits<Int>::max();
    if (std::isnan(x)) return lo;
    if (x <= static_cast<Real>(lo)) return lo;
    if (x >= static_cast<Real>(hi)) return hi;
    return static_cast<Int>(x);
}
