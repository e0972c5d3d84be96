// The planar bit exchange: 32 pixels of 8-bit pens and the 8 bit planes that hold them, turned
// into each other by exchanging 16-, 8-, 4-, 2- and 1-bit groups between pairs of 32-bit words
// (a transposition of the 32 x 8 bit matrix). A plane word holds 32 pixels, the leftmost in bit
// 31; stored big-endian, its first byte holds the leftmost 8 pixels, the leftmost in bit 7.
// The display's chunky-to-planar conversion, the presenter's planar-to-chunky conversion and the
// picture reader all use these two.
#pragma once

#include "zelt/bytes.h"

#include <cstdint>

namespace zelt_planar {

// Exchanges the n-bit groups of x and y selected by mask (x holds the earlier pixels). Done
// twice it undoes itself, so the conversion back runs the same exchanges in reverse order.
inline void Exchange(uint32_t& x, uint32_t& y, int n, uint32_t mask) {
    const uint32_t t = ((y >> n) ^ x) & mask;
    x ^= t;
    y ^= t << n;
}

// After the exchanges of PensToPlanes, word r of the pens holds plane kPlaneOfWord[r].
constexpr int kPlaneOfWord[8] = {7, 3, 6, 2, 5, 1, 4, 0};

// The 32 pens at `pens` as 8 plane words: planes[p] is plane p.
inline void PensToPlanes(const uint8_t* pens, uint32_t planes[8]) {
    using zelt_io::GetBE32;
    uint32_t a0 = GetBE32(pens), a1 = GetBE32(pens + 4), a2 = GetBE32(pens + 8);
    uint32_t a3 = GetBE32(pens + 12), a4 = GetBE32(pens + 16), a5 = GetBE32(pens + 20);
    uint32_t a6 = GetBE32(pens + 24), a7 = GetBE32(pens + 28);
    Exchange(a0, a4, 16, 0x0000FFFFu);
    Exchange(a1, a5, 16, 0x0000FFFFu);
    Exchange(a2, a6, 16, 0x0000FFFFu);
    Exchange(a3, a7, 16, 0x0000FFFFu);
    Exchange(a0, a2, 8, 0x00FF00FFu);
    Exchange(a1, a3, 8, 0x00FF00FFu);
    Exchange(a4, a6, 8, 0x00FF00FFu);
    Exchange(a5, a7, 8, 0x00FF00FFu);
    Exchange(a0, a1, 4, 0x0F0F0F0Fu);
    Exchange(a2, a3, 4, 0x0F0F0F0Fu);
    Exchange(a4, a5, 4, 0x0F0F0F0Fu);
    Exchange(a6, a7, 4, 0x0F0F0F0Fu);
    Exchange(a0, a4, 2, 0x33333333u);
    Exchange(a1, a5, 2, 0x33333333u);
    Exchange(a2, a6, 2, 0x33333333u);
    Exchange(a3, a7, 2, 0x33333333u);
    Exchange(a0, a2, 1, 0x55555555u);
    Exchange(a1, a3, 1, 0x55555555u);
    Exchange(a4, a6, 1, 0x55555555u);
    Exchange(a5, a7, 1, 0x55555555u);
    planes[kPlaneOfWord[0]] = a0;
    planes[kPlaneOfWord[1]] = a1;
    planes[kPlaneOfWord[2]] = a2;
    planes[kPlaneOfWord[3]] = a3;
    planes[kPlaneOfWord[4]] = a4;
    planes[kPlaneOfWord[5]] = a5;
    planes[kPlaneOfWord[6]] = a6;
    planes[kPlaneOfWord[7]] = a7;
}

// The inverse: 8 plane words (planes[p] is plane p) as 32 pens at `pens`.
inline void PlanesToPens(const uint32_t planes[8], uint8_t* pens) {
    using zelt_io::PutBE32;
    uint32_t a0 = planes[kPlaneOfWord[0]], a1 = planes[kPlaneOfWord[1]];
    uint32_t a2 = planes[kPlaneOfWord[2]], a3 = planes[kPlaneOfWord[3]];
    uint32_t a4 = planes[kPlaneOfWord[4]], a5 = planes[kPlaneOfWord[5]];
    uint32_t a6 = planes[kPlaneOfWord[6]], a7 = planes[kPlaneOfWord[7]];
    Exchange(a0, a2, 1, 0x55555555u);
    Exchange(a1, a3, 1, 0x55555555u);
    Exchange(a4, a6, 1, 0x55555555u);
    Exchange(a5, a7, 1, 0x55555555u);
    Exchange(a0, a4, 2, 0x33333333u);
    Exchange(a1, a5, 2, 0x33333333u);
    Exchange(a2, a6, 2, 0x33333333u);
    Exchange(a3, a7, 2, 0x33333333u);
    Exchange(a0, a1, 4, 0x0F0F0F0Fu);
    Exchange(a2, a3, 4, 0x0F0F0F0Fu);
    Exchange(a4, a5, 4, 0x0F0F0F0Fu);
    Exchange(a6, a7, 4, 0x0F0F0F0Fu);
    Exchange(a0, a2, 8, 0x00FF00FFu);
    Exchange(a1, a3, 8, 0x00FF00FFu);
    Exchange(a4, a6, 8, 0x00FF00FFu);
    Exchange(a5, a7, 8, 0x00FF00FFu);
    Exchange(a0, a4, 16, 0x0000FFFFu);
    Exchange(a1, a5, 16, 0x0000FFFFu);
    Exchange(a2, a6, 16, 0x0000FFFFu);
    Exchange(a3, a7, 16, 0x0000FFFFu);
    PutBE32(pens, a0);
    PutBE32(pens + 4, a1);
    PutBE32(pens + 8, a2);
    PutBE32(pens + 12, a3);
    PutBE32(pens + 16, a4);
    PutBE32(pens + 20, a5);
    PutBE32(pens + 24, a6);
    PutBE32(pens + 28, a7);
}

} // namespace zelt_planar
