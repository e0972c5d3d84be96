// Planes to pens for the presenter: the inverse of the display's chunky-to-planar conversion,
// 32 pixels at a time by the same exchange of bit groups run backwards.
#include <initializer_list>

#include "video_private.h"

namespace {

inline uint32_t LoadBE(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void StoreBE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Exchanges the n-bit groups of x and y selected by mask (x holds the earlier pixels).
inline void Merge(uint32_t& x, uint32_t& y, int n, uint32_t mask) {
    uint32_t t = ((y >> n) ^ x) & mask;
    x ^= t;
    y ^= t << n;
}

// After the forward exchange, register r holds the plane kPlaneOfRegister[r].
constexpr int kPlaneOfRegister[8] = {7, 3, 6, 2, 5, 1, 4, 0};

} // namespace

namespace plat {

void PlanarRowToPens(const PlatBitMap* bm, int32_t y, int32_t width, uint8_t* pens) {
    const size_t row = size_t(y) * bm->BytesPerRow;
    const int32_t groups = width / 32;
    for (int32_t g = 0; g < groups; g++) {
        uint32_t r[8];
        for (int i = 0; i < 8; i++) {
            const uint8_t* plane = bm->Planes[kPlaneOfRegister[i]];
            r[i] = plane ? LoadBE(plane + row + size_t(g) * 4) : 0;
        }
        for (int i : {0, 1, 4, 5}) Merge(r[i], r[i + 2], 1, 0x55555555u);
        for (int i = 0; i < 4; i++) Merge(r[i], r[i + 4], 2, 0x33333333u);
        for (int i = 0; i < 8; i += 2) Merge(r[i], r[i + 1], 4, 0x0F0F0F0Fu);
        for (int i : {0, 1, 4, 5}) Merge(r[i], r[i + 2], 8, 0x00FF00FFu);
        for (int i = 0; i < 4; i++) Merge(r[i], r[i + 4], 16, 0x0000FFFFu);
        for (int i = 0; i < 8; i++) StoreBE(pens + size_t(g) * 32 + size_t(i) * 4, r[i]);
    }
    for (int32_t x = groups * 32; x < width; x++) pens[x] = PlatBitMap_GetPen(bm, x, y);
}

} // namespace plat
