// Palettes for the colour tests and benchmarks: tables built from colour lists, random and
// ramp palettes, and a holder that releases a palette.
#pragma once

#include "zelt/colour.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using Rgb = std::array<int, 3>;

// Native palette table of the given colours, full-word components (0xRR000000 | 0xRRRRRR so
// that only the top byte is meaningful).
inline std::vector<uint32_t> MakeTable(const std::vector<Rgb>& colours) {
    std::vector<uint32_t> t;
    t.push_back(static_cast<uint32_t>(colours.size()) << 16);
    for (const Rgb& c : colours)
        for (int v : c) t.push_back(static_cast<uint32_t>(v) << 24 | 0x00A5A5A5u);
    t.push_back(0);
    return t;
}

inline std::vector<Rgb> RandomColours(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Rgb> c(n);
    for (Rgb& x : c) x = {byte(rng), byte(rng), byte(rng)};
    return c;
}

// 256 colours as a demo palette has them: 8 hues, each a ramp of 32 shades from black.
inline std::vector<Rgb> RampColours() {
    static const Rgb hue[8] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                               {255, 255, 0},   {255, 128, 0}, {0, 255, 255}, {160, 96, 255}};
    std::vector<Rgb> c;
    for (const Rgb& h : hue)
        for (int s = 0; s < 32; ++s) c.push_back({h[0] * s / 31, h[1] * s / 31, h[2] * s / 31});
    return c;
}

struct PaletteDeleter {
    void operator()(ZELT_Palette* p) const { ZELT_FreePalette(p); }
};
using PalettePtr = std::unique_ptr<ZELT_Palette, PaletteDeleter>;

inline PalettePtr MakePalette(const std::vector<uint32_t>& table, bool hash, bool octree) {
    ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table.data())},
                           {ZELT_PAL_HASHTABLE, hash ? 1u : 0u},
                           {ZELT_PAL_OCTREE, octree ? 1u : 0u},
                           {ZELT_TAG_DONE, 0}};
    return PalettePtr(ZELT_AllocPalette(tags));
}

inline int Sq(int d) {
    return d * d;
}
inline int Dist(const Rgb& a, int r, int g, int b) {
    return Sq(a[0] - r) + Sq(a[1] - g) + Sq(a[2] - b);
}
