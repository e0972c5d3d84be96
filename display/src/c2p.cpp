// Chunky to planar, the reference: 32 pens at a time, the 32 x 8 bit matrix transposed by
// exchanging 16-, 8-, 4-, 2- and 1-bit groups between pairs of 32-bit words.
#include "zelt/display.h"

#include "display_private.h"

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

} // namespace

void ppc_c2p_line(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups) {
    if (!chunky || !bm || groups <= 0) return;
    const size_t offset = size_t(row) * bm->BytesPerRow;
    uint8_t* planes[8];
    for (int p = 0; p < 8; p++) planes[p] = bm->Planes[p] + offset;
    for (int32_t g = 0; g < groups; g++) {
        const uint8_t* src = chunky + size_t(g) * 32;
        uint32_t a0 = LoadBE(src), a1 = LoadBE(src + 4), a2 = LoadBE(src + 8), a3 = LoadBE(src + 12);
        uint32_t a4 = LoadBE(src + 16), a5 = LoadBE(src + 20), a6 = LoadBE(src + 24), a7 = LoadBE(src + 28);
        Merge(a0, a4, 16, 0x0000FFFFu);
        Merge(a1, a5, 16, 0x0000FFFFu);
        Merge(a2, a6, 16, 0x0000FFFFu);
        Merge(a3, a7, 16, 0x0000FFFFu);
        Merge(a0, a2, 8, 0x00FF00FFu);
        Merge(a1, a3, 8, 0x00FF00FFu);
        Merge(a4, a6, 8, 0x00FF00FFu);
        Merge(a5, a7, 8, 0x00FF00FFu);
        Merge(a0, a1, 4, 0x0F0F0F0Fu);
        Merge(a2, a3, 4, 0x0F0F0F0Fu);
        Merge(a4, a5, 4, 0x0F0F0F0Fu);
        Merge(a6, a7, 4, 0x0F0F0F0Fu);
        Merge(a0, a4, 2, 0x33333333u);
        Merge(a1, a5, 2, 0x33333333u);
        Merge(a2, a6, 2, 0x33333333u);
        Merge(a3, a7, 2, 0x33333333u);
        Merge(a0, a2, 1, 0x55555555u);
        Merge(a1, a3, 1, 0x55555555u);
        Merge(a4, a6, 1, 0x55555555u);
        Merge(a5, a7, 1, 0x55555555u);
        // The exchanges leave plane 7 in a0, 3 in a1, 6 in a2, 2 in a3, 5 in a4, 1 in a5,
        // 4 in a6 and 0 in a7.
        const size_t at = size_t(g) * 4;
        StoreBE(planes[7] + at, a0);
        StoreBE(planes[3] + at, a1);
        StoreBE(planes[6] + at, a2);
        StoreBE(planes[2] + at, a3);
        StoreBE(planes[5] + at, a4);
        StoreBE(planes[1] + at, a5);
        StoreBE(planes[4] + at, a6);
        StoreBE(planes[0] + at, a7);
    }
}
