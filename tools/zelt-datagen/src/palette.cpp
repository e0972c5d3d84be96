// Palettes: ramps for the shine tables, gradients for pictures, the palette file layout.
#include "datagen.h"
#include "zelt/bytes.h"

#include <algorithm>
#include <cmath>

namespace dg {

// Builds 256-pen palettes from a few colours and serialises them as big-endian 32-bit words. The
// ramp and gradient builders both blend through Mix, which rounds and clamps each channel;
// PaletteFile then writes any finished palette.
Bytes PaletteFile(const Palette& pal) {
    Bytes out;
    // 4 bytes of header, 256 * 12 of colours and 4 of terminator.
    out.reserve(3080);
    auto put = [&](uint32_t v) { zelt_io::AppendBE32(out, v); };
    put(256u << 16);
    for (const RGB& c : pal) {
        // Repeats the byte to fill 32 bits: 0x80 becomes 0x80808080.
        put(uint32_t(c.r) * 0x01010101u);
        put(uint32_t(c.g) * 0x01010101u);
        put(uint32_t(c.b) * 0x01010101u);
    }
    put(0);
    return out;
}

Palette Brighten(const Palette& pal, float amount) {
    Palette out;
    for (size_t i = 0; i < pal.size(); ++i) {
        // Moves a channel towards 255: 100 with amount 0.5 gives 178.
        auto up = [&](uint8_t c) { return uint8_t(std::lround(c + (255 - c) * amount)); };
        out[i] = {up(pal[i].r), up(pal[i].g), up(pal[i].b)};
    }
    return out;
}

static uint8_t Mix(uint8_t a, uint8_t b, float t) {
    return uint8_t(std::clamp(std::lround(a + (float(b) - float(a)) * t), 0l, 255l));
}
static RGB Mix(RGB a, RGB b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }

Palette RampPalette(const std::vector<RGB>& colours) {
    Palette pal{};
    const int n = int(colours.size());
    const int len = RampLength(n);
    for (int k = 0; k < n; ++k) {
        const RGB base = colours[size_t(k)];
        const RGB dark{uint8_t(base.r / 12), uint8_t(base.g / 12), uint8_t(base.b / 12)};
        const RGB pale = Mix(base, RGB{255, 255, 255}, 0.8f);
        for (int i = 0; i < len; ++i) {
            float t = float(i) / float(len - 1);
            // With len = 32, pens 0 to 23 rise from dark to base and 24 to 31 go on to pale.
            pal[size_t(k * len + i)] = t < 0.75f ? Mix(dark, base, t / 0.75f) : Mix(base, pale, (t - 0.75f) / 0.25f);
        }
    }
    pal[0] = {0, 0, 0};
    return pal;
}

Palette GradientPalette(const std::vector<RGB>& stops) {
    Palette pal{};
    const int segs = int(stops.size()) - 1;
    for (int i = 0; i < 256; ++i) {
        float t = float(i) / 255.0f * float(segs);
        // Pen 255 gives t = segs; the limit keeps it in the last segment, at fraction 1. At least
        // two stops are needed.
        int s = std::min(int(t), segs - 1);
        pal[size_t(i)] = Mix(stops[size_t(s)], stops[size_t(s + 1)], t - float(s));
    }
    return pal;
}

} // namespace dg
