// Helpers shared by the palette, search and table builders.
#pragma once

#include "zelt/colour.h"

#include <cstdint>

// Number of colours of a palette (0 for a palette without a table).
inline uint32_t PaletteCount(const ZELT_Palette* palette) {
    return palette && palette->RGB32 ? ZELT_PaletteTableCount(palette->RGB32) : 0;
}

// 8-bit component of a left-justified palette word.
inline int32_t TopByte(uint32_t word) {
    return static_cast<int32_t>(word >> 24);
}

// Limits x to 0..255.
inline int32_t Clamp255(int64_t x) {
    return x < 0 ? 0 : x > 255 ? 255 : static_cast<int32_t>(x);
}

// Colour key: the high nibbles of red, green and blue, red the most significant.
inline uint32_t ColourKey(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

// Components of the 256 pens that the table builders read, split by channel.
struct PenComponents {
    int32_t C[3][256]; // red, green, blue of each pen
};

// True when the palette has the 256 pens every table builder reads; then fills `pc`.
inline bool ReadPenComponents(const ZELT_Palette* palette, PenComponents& pc) {
    if (PaletteCount(palette) != 256 || !palette->RGB8) return false;
    for (int p = 0; p < 256; ++p)
        for (int c = 0; c < 3; ++c) pc.C[c][p] = palette->RGB8[3 * p + c];
    return true;
}
