// Planes to pens for the presenter: the inverse of the display's chunky-to-planar conversion,
// 32 pixels at a time by the same exchange of bit groups run backwards.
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

// Pixel by pixel, for the end of a row and for bitmaps that lack a plane.
void FallbackRow(const PlatBitMap* bm, int32_t y, int32_t from, int32_t width, uint8_t* pens) {
    for (int32_t x = from; x < width; x++) pens[x] = PlatBitMap_GetPen(bm, x, y);
}

} // namespace

namespace plat {

void PlanarRowToPens(const PlatBitMap* bm, int32_t y, int32_t width, uint8_t* pens) {
    const size_t row = size_t(y) * bm->BytesPerRow;
    const int32_t groups = width / 32;
    const uint8_t* pl[8];
    for (int i = 0; i < 8; i++) pl[i] = bm->Planes[kPlaneOfRegister[i]];
    for (const uint8_t* plane : pl) {
        if (!plane) {
            FallbackRow(bm, y, 0, width, pens);
            return;
        }
    }
    for (int32_t g = 0; g < groups; g++) {
        const size_t at = row + size_t(g) * 4;
        uint32_t a0 = LoadBE(pl[0] + at), a1 = LoadBE(pl[1] + at), a2 = LoadBE(pl[2] + at);
        uint32_t a3 = LoadBE(pl[3] + at), a4 = LoadBE(pl[4] + at), a5 = LoadBE(pl[5] + at);
        uint32_t a6 = LoadBE(pl[6] + at), a7 = LoadBE(pl[7] + at);
        Merge(a0, a2, 1, 0x55555555u);
        Merge(a1, a3, 1, 0x55555555u);
        Merge(a4, a6, 1, 0x55555555u);
        Merge(a5, a7, 1, 0x55555555u);
        Merge(a0, a4, 2, 0x33333333u);
        Merge(a1, a5, 2, 0x33333333u);
        Merge(a2, a6, 2, 0x33333333u);
        Merge(a3, a7, 2, 0x33333333u);
        Merge(a0, a1, 4, 0x0F0F0F0Fu);
        Merge(a2, a3, 4, 0x0F0F0F0Fu);
        Merge(a4, a5, 4, 0x0F0F0F0Fu);
        Merge(a6, a7, 4, 0x0F0F0F0Fu);
        Merge(a0, a2, 8, 0x00FF00FFu);
        Merge(a1, a3, 8, 0x00FF00FFu);
        Merge(a4, a6, 8, 0x00FF00FFu);
        Merge(a5, a7, 8, 0x00FF00FFu);
        Merge(a0, a4, 16, 0x0000FFFFu);
        Merge(a1, a5, 16, 0x0000FFFFu);
        Merge(a2, a6, 16, 0x0000FFFFu);
        Merge(a3, a7, 16, 0x0000FFFFu);
        uint8_t* out = pens + size_t(g) * 32;
        StoreBE(out, a0);
        StoreBE(out + 4, a1);
        StoreBE(out + 8, a2);
        StoreBE(out + 12, a3);
        StoreBE(out + 16, a4);
        StoreBE(out + 20, a5);
        StoreBE(out + 24, a6);
        StoreBE(out + 28, a7);
    }
    FallbackRow(bm, y, groups * 32, width, pens);
}

} // namespace plat
