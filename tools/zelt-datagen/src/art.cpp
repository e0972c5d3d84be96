// Procedural art: values in 0..1 per pixel, turned into pens of a palette run with ordered
// dithering. Coordinates are in screen units (the picture's height is 1), so that shapes keep
// their form on screens whose pixels are not square.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace dg {

namespace {

constexpr float kPi = 3.14159265f;

// 4 x 4 Bayer matrix: thresholds spread evenly over every 2 x 2 and 4 x 4 block.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The half step centres the 16 thresholds in 0..1, from 0.03125 to 0.96875. None reaches 1, so
// adding one to a whole number and truncating gives that number back.
float Threshold(int x, int y) { return (float(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f; }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// Eases from 0 at `a` to 1 at `b` and stays flat outside them. The two must differ, since their
// distance is the divisor.
float Smoothstep(float a, float b, float v) {
    float t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// The value depends on nothing but the seed and the cell, so pixels can be visited in any order
// and still give the same picture. Negative coordinates wrap to unsigned, which is well defined.
uint32_t Hash(uint32_t seed, int32_t x, int32_t y) {
    uint32_t h = seed * 0x27D4EB2Fu ^ uint32_t(x) * 0x165667B1u ^ uint32_t(y) * 0x9E3779B1u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps the top 24 bits, as many as a float holds exactly, so the result stays below 1.
float Unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

uint8_t MixC(uint8_t a, uint8_t b, float t) {
    return uint8_t(std::clamp(std::lround(float(a) + (float(b) - float(a)) * t), 0l, 255l));
}
RGB Mix(RGB a, RGB b, float t) { return {MixC(a.r, b.r, t), MixC(a.g, b.g, t), MixC(a.b, b.b, t)}; }
// A factor above 1 brightens, and each channel stops at 255: 220 * 1.25 = 275 becomes 255.
RGB Scale(RGB c, float s) {
    auto f = [s](uint8_t v) { return uint8_t(std::clamp(std::lround(float(v) * s), 0l, 255l)); };
    return {f(c.r), f(c.g), f(c.b)};
}

// Unit gradients of the noise lattice: 64 directions, evenly spread.
struct Gradients {
    float x[64], y[64];
};
const Gradients kGrads = [] {
    Gradients g{};
    for (int i = 0; i < 64; ++i) {
        g.x[i] = std::cos(2 * kPi * float(i) / 64.0f);
        g.y[i] = std::sin(2 * kPi * float(i) / 64.0f);
    }
    return g;
}();

// Conversion to int cuts towards zero, so a negative fraction needs one less: -1.5 gives -1 and
// then -2, while -2.0 stays -2.
int Floor(float v) {
    const int i = int(v);
    return i - (v < float(i));
}

// The screen position of pixel (x, y) of a picture of height h.
float U(int x, float aspect, int h) { return (float(x) + 0.5f) * aspect / float(h); }
float V(int y, int h) { return (float(y) + 0.5f) / float(h); }

// Dithers a field that changes slowly from pixel to pixel: `value(u, v)` is taken at every
// second pixel of every second row and spread over the pixels between by bilinear
// interpolation, a quarter of the work of taking it everywhere.
template <class F>
void SmoothField(Image& img, const Art& art, F value) {
    // Every pixel reads the sample to its right and the one below, so the grid has one more of
    // each than the last pixel's own cell: for w = 320, pixel 319 uses samples 159 and 160 of 161.
    const int gw = (img.w - 1) / 2 + 2, gh = (img.h - 1) / 2 + 2;
    std::vector<float> grid(size_t(gw) * size_t(gh));
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) grid[size_t(j) * size_t(gw) + size_t(i)] = value(U(2 * i, art.aspect, img.h), V(2 * j, img.h));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const size_t i = size_t(x / 2), j = size_t(y / 2);
            // Even pixels fall on a sample and take it unchanged; odd ones lie halfway between
            // two.
            const float tx = float(x & 1) * 0.5f, ty = float(y & 1) * 0.5f;
            const float* r0 = &grid[j * size_t(gw) + i];
            const float* r1 = r0 + gw;
            const float top = r0[0] + (r0[1] - r0[0]) * tx, bottom = r1[0] + (r1[1] - r1[0]) * tx;
            img.at(x, y) = DitherPen(art.pens, top + (bottom - top) * ty, x, y);
        }
}

} // namespace

// ---------------------------------------------------------------------------------------------

uint8_t DitherPen(Pens pens, float v, int x, int y) {
    // The fraction decides how many pixels get the higher pen. With 5 pens and v = 0.6 the sum is
    // 2.4 plus the threshold, so 6 of every 16 pixels get step 3 and the others step 2.
    int i = int(Clamp01(v) * float(pens.count - 1) + Threshold(x, y));
    return uint8_t(pens.first + std::clamp(i, 0, pens.count - 1));
}

uint8_t DitherPenCyclic(Pens pens, float v, int x, int y) {
    float f = v - std::floor(v);
    // Scales by the count, not by count - 1 as DitherPen does, because the last pen blends back
    // into the first: with 10 pens, v = 0.98 gives step 9 or 10, and 10 wraps to 0.
    int i = int(f * float(pens.count) + Threshold(x, y));
    return uint8_t(pens.first + (i % pens.count + pens.count) % pens.count);
}

void FillPens(Palette& pal, Pens pens, const std::vector<RGB>& stops) {
    const int segs = int(stops.size()) - 1;
    for (int i = 0; i < pens.count; ++i) {
        if (segs <= 0) {
            pal[size_t(pens.first + i)] = stops.empty() ? RGB{0, 0, 0} : stops[0];
            continue;
        }
        // Spreads the stops evenly from the first pen to the last: 3 stops over 5 pens give t = 0,
        // 0.5, 1, 1.5, 2.
        float t = pens.count > 1 ? float(i) / float(pens.count - 1) * float(segs) : 0.0f;
        // The last pen has t = segs, which would start a segment past the end. Held to the last
        // segment, it gets a mix of 1, exactly the final stop.
        int s = std::min(int(t), segs - 1);
        pal[size_t(pens.first + i)] = Mix(stops[size_t(s)], stops[size_t(s + 1)], t - float(s));
    }
}

// Like FillPens, but the last stop leads back to the first, so no pen repeats the starting colour.
// Two stops A and B over 4 pens give A, half, B, half. Needs at least one stop.
void FillPensCyclic(Palette& pal, Pens pens, const std::vector<RGB>& stops) {
    const int n = int(stops.size());
    for (int i = 0; i < pens.count; ++i) {
        float t = float(i) / float(pens.count) * float(n);
        int s = std::min(int(t), n - 1);
        pal[size_t(pens.first + i)] = Mix(stops[size_t(s)], stops[size_t((s + 1) % n)], t - float(s));
    }
}

// ---------------------------------------------------------------------------------------------

float Noise(uint32_t seed, float x, float y) {
    // Written out by hand: it runs some ten million times per show.
    const int ix = Floor(x), iy = Floor(y);
    // The position inside the lattice cell, 0..1 on both axes. Each corner's gradient is
    // multiplied with the offset from that corner, hence the dx - 1 and dy - 1 below.
    const float dx = x - float(ix), dy = y - float(iy);
    // The low 6 bits pick one of the 64 directions, so the mask must match the size of the
    // Gradients arrays.
    const uint32_t h00 = Hash(seed, ix, iy) & 63u, h10 = Hash(seed, ix + 1, iy) & 63u;
    const uint32_t h01 = Hash(seed, ix, iy + 1) & 63u, h11 = Hash(seed, ix + 1, iy + 1) & 63u;
    const float a = kGrads.x[h00] * dx + kGrads.y[h00] * dy;
    const float b = kGrads.x[h10] * (dx - 1) + kGrads.y[h10] * dy;
    const float c = kGrads.x[h01] * dx + kGrads.y[h01] * (dy - 1);
    const float d = kGrads.x[h11] * (dx - 1) + kGrads.y[h11] * (dy - 1);
    // The fade curve has zero slope and zero curvature at 0 and 1, so neighbouring cells join
    // without visible creases.
    const float u = dx * dx * dx * (dx * (dx * 6 - 15) + 10), v = dy * dy * dy * (dy * (dy * 6 - 15) + 10);
    const float top = a + (b - a) * u, bottom = c + (d - c) * u;
    // Unit gradients in two dimensions reach about 0.707 at most; the factor, the root of 2,
    // stretches that to about -1..1. At whole-numbered positions the noise is 0 for every seed.
    return (top + (bottom - top) * v) * 1.4142f;
}

// Sums octaves of Noise, each at twice the frequency and half the weight of the one before.
// Dividing by the weights, 1.75 for three octaves, keeps the range of a single Noise. `octaves`
// must be at least 1, or the division is 0 by 0.
float Fbm(uint32_t seed, float x, float y, int octaves) {
    // Each octave is turned a little against the one before, so the lattice never lines up.
    constexpr float c = 0.8253356f, s = 0.5646425f; // cos, sin of 0.6 rad
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(seed + uint32_t(o) * 0x3C6EF372u, x, y);
        norm += amp;
        // Both new coordinates are worked out from the old pair before either is replaced;
        // otherwise the turn would be skewed.
        const float nx = (x * c - y * s) * 2.0f + 17.3f, ny = (x * s + y * c) * 2.0f + 5.1f;
        x = nx, y = ny;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------------------------

void Plasma(Image& img, uint32_t seed, const Art& art) {
    Rng rng(seed);
    float f[5], p[5];
    // The order of the draws is part of the picture: moving or adding one changes what a seed
    // gives. p[4] is not a phase but the angle of the slanted wave.
    for (int i = 0; i < 5; ++i) f[i] = rng.Range(5.0f, 11.0f), p[i] = rng.Range(0.0f, 2 * kPi);
    const float dirC = std::cos(p[4]), dirS = std::sin(p[4]);
    const float ax = rng.Range(0.2f, 0.8f) * float(img.w) * art.aspect / float(img.h), ay = rng.Range(0.2f, 0.8f);
    const float bx = rng.Range(0.2f, 0.8f) * float(img.w) * art.aspect / float(img.h), by = rng.Range(0.2f, 0.8f);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float u = U(x, art.aspect, img.h), v = V(y, img.h);
            float s = std::sin(u * f[0] + p[0]) + std::sin(v * f[1] + p[1]) +
                      std::sin((u * dirC + v * dirS) * f[2] + p[2]) +
                      std::sin(std::hypot(u - ax, v - ay) * f[3] + p[3]) +
                      std::sin(std::hypot(u - bx, v - by) * f[4]);
            // Five sines span -5..5, which becomes -1.2..1.2, so the pens can be run through more
            // than twice. The added 4 is whole turns and leaves the colour as it is.
            img.at(x, y) = DitherPenCyclic(art.pens, s * 0.24f + 4.0f, x, y);
        }
}

void Julia(Image& img, const JuliaView& jv, const Art& art, float inside) {
    const double c = std::cos(double(jv.turnDeg) * M_PI / 180.0), s = std::sin(double(jv.turnDeg) * M_PI / 180.0);
    const double unit = 2.0 * double(jv.halfHeight) / double(img.h); // complex units per row
    // The value at a corner of the pixel grid; a pixel shows the mean of its four corners, so
    // that thin filaments blend into their surroundings instead of breaking up.
    auto corner = [&](int x, int y) {
        // Corners lie at whole coordinates, so the middle of the picture is exactly (cx, cy)
        // before the turn. Rows count downwards, hence the opposite sign for py.
        const double px = (double(x) - 0.5 * img.w) * unit * double(art.aspect);
        const double py = (0.5 * img.h - double(y)) * unit;
        double zr = jv.cx + px * c - py * s, zi = jv.cy + px * s + py * c;
        int n = 0;
        double m = zr * zr + zi * zi;
        // 1024 is the square of radius 32. Going well past radius 2, where escape is already
        // certain, makes the smooth count below more even from one step to the next.
        while (n < jv.iterations && m < 1024.0) {
            // The new real part waits in `t`, because the next line still needs the old `zr`.
            const double t = zr * zr - zi * zi + jv.cr;
            zi = 2 * zr * zi + jv.ci;
            zr = t;
            m = zr * zr + zi * zi;
            ++n;
        }
        if (n >= jv.iterations) return inside;
        // Smooth escape count: the fraction comes from how far past the radius z went.
        const double mu = double(n) + 1.0 - std::log2(0.5 * std::log(m));
        // A point can start outside the radius and get a count below 0, hence the max. The curve
        // runs from 0 towards 1 and reaches about 0.63 where the count equals `falloff`, so points
        // that take longer to escape come out brighter.
        return float(1.0 - std::exp(-std::max(0.0, mu) / double(jv.falloff)));
    };
    // A picture w pixels wide has w + 1 corners per row. Keeping two rows means that each corner
    // is computed once, although up to four pixels share it.
    std::vector<float> above(size_t(img.w) + 1), below(size_t(img.w) + 1);
    for (int x = 0; x <= img.w; ++x) above[size_t(x)] = corner(x, 0);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x <= img.w; ++x) below[size_t(x)] = corner(x, y + 1);
        for (int x = 0; x < img.w; ++x) {
            const float sum = above[size_t(x)] + above[size_t(x) + 1] + below[size_t(x)] + below[size_t(x) + 1];
            img.at(x, y) = DitherPen(art.pens, sum * 0.25f, x, y);
        }
        // The lower corners of this row are the upper ones of the next; the old upper row is then
        // overwritten.
        above.swap(below);
    }
}

void WarpNoise(Image& img, uint32_t seed, const Art& art) {
    // Noise shifted by noise, twice over: q displaces the points where r is taken, and r displaces
    // those of the final field. The uneven offsets and separate seeds keep the two parts of each
    // shift from being alike, which would push everything along one diagonal.
    SmoothField(img, art, [seed](float su, float sv) {
        const float u = su * 1.4f, v = sv * 1.4f;
        const float qx = Fbm(seed + 1, u, v, 3), qy = Fbm(seed + 2, u + 5.2f, v + 1.3f, 3);
        const float rx = Fbm(seed + 3, u + 2.0f * qx + 1.7f, v + 2.0f * qy + 9.2f, 3);
        const float ry = Fbm(seed + 4, u + 2.0f * qx + 8.3f, v + 2.0f * qy + 2.8f, 3);
        const float f = Fbm(seed + 5, u + 2.0f * rx, v + 2.0f * ry, 5);
        return Smoothstep(0.0f, 1.0f, Clamp01(0.45f + 0.55f * f + 0.3f * std::hypot(rx, ry) - 0.1f));
    });
}

void Caustics(Image& img, uint32_t seed, const Art& art) {
    Rng rng(seed);
    struct Bubble {
        float u, v, r;
    };
    std::vector<Bubble> bubbles;
    const float width = float(img.w) * art.aspect / float(img.h);
    for (int i = 0; i < 36; ++i) {
        const float column = rng.Range(0.1f, 0.9f) * width;
        // The values in the braces are drawn from left to right, as the language guarantees for
        // such a list, so a seed always gives the same bubbles.
        bubbles.push_back({column + rng.Range(-0.05f, 0.05f), rng.Range(0.05f, 1.0f), rng.Range(0.004f, 0.02f)});
    }
    // The height of one pixel in screen units; it keeps the edges of the smallest bubbles from
    // becoming thinner than a pixel.
    const float px = 1.0f / float(img.h);
    SmoothField(img, art, [seed](float u, float v) {
            const float lit = 1.0f - v;
            const float wu = Fbm(seed + 10, u * 1.5f, v * 1.5f, 3) * 0.5f;
            const float wv = Fbm(seed + 11, u * 1.5f + 4.0f, v * 1.5f, 3) * 0.5f;
            float net = 0;
            for (int k = 0; k < 2; ++k) {
                const float n = Noise(seed + 20 + uint32_t(k), (u + wu) * 6.0f + float(k) * 2.7f, (v + wv) * 9.0f);
                // The net's lines run where the noise crosses zero, since m is 1 there. The tenth
                // power below thins them: m = 0.9 is already down to about 0.35.
                const float m = 1.0f - std::fabs(n), m2 = m * m, m4 = m2 * m2;
                net += m4 * m4 * m2;
            }
            // The second coordinate is fixed, so the noise changes only with u - 0.45 * v and is
            // constant along slanted lines, which makes the rays.
            const float ray = std::pow(Clamp01(0.55f + 0.9f * Fbm(seed + 30, (u - 0.45f * v) * 5.0f, 0.5f, 3)), 3.0f);
            return 0.04f + 0.55f * std::pow(lit, 1.4f) + 0.32f * net * std::pow(lit, 0.7f) + 0.22f * ray * lit * lit;
    });
    // Bubbles: a bright rim and a highlight towards the light.
    for (const Bubble& b : bubbles) {
        // Only a box around the bubble is visited, two pixels wider on each side and cut to the
        // picture. Columns also divide by the aspect, because u is measured in picture heights.
        const int y0 = std::max(0, int((b.v - b.r) * float(img.h)) - 2), y1 = std::min(img.h - 1, int((b.v + b.r) * float(img.h)) + 2);
        const int x0 = std::max(0, int((b.u - b.r) * float(img.h) / art.aspect) - 2);
        const int x1 = std::min(img.w - 1, int((b.u + b.r) * float(img.h) / art.aspect) + 2);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float u = U(x, art.aspect, img.h), v = V(y, img.h);
                const float d = std::hypot(u - b.u, v - b.v);
                if (d >= b.r + 2 * px) continue;
                // Brightest at 85% of the radius and fading to both sides.
                const float rim = Clamp01(1.0f - std::fabs(d - b.r * 0.85f) / (b.r * 0.25f + px));
                // The highlight sits up and to the left of the centre, by 0.35 of the radius on
                // each axis.
                const float spot = Clamp01(1.0f - std::hypot(u - b.u + b.r * 0.35f, v - b.v + b.r * 0.35f) / (b.r * 0.3f + px));
                const uint8_t pen = DitherPen(art.pens, 0.55f + 0.4f * std::max(rim, spot), x, y);
                // Taking the higher pen means that a bubble can only raise a pixel's pen. This
                // relies on the run going from dark to bright.
                if (rim > 0 || spot > 0) img.at(x, y) = std::max(img.at(x, y), pen);
            }
    }
}

void Nebula(Image& img, uint32_t seed, const Art& art) {
    Rng rng(seed);
    SmoothField(img, art, [seed](float u, float v) {
        const float wu = Fbm(seed + 1, u * 1.3f, v * 1.3f, 3), wv = Fbm(seed + 2, u * 1.3f + 3.1f, v * 1.3f, 3);
        const float cloud = Clamp01(0.45f + 0.8f * Fbm(seed + 3, u * 1.8f + wu, v * 1.8f + wv, 5));
        const float dust = Smoothstep(0.1f, 0.6f, Fbm(seed + 4, u * 3.0f + wv, v * 3.0f, 4));
        // Dust takes away up to 60% of the cloud's light, and the small constant keeps the darkest
        // sky just above the first pen.
        return 0.03f + 0.72f * std::pow(cloud, 1.8f) * (1.0f - 0.6f * dust);
    });
    // Stars: single pixels, brighter than any cloud.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if ((Hash(seed + 5, x, y) & 1023u) < 3u)
                img.at(x, y) = std::max(img.at(x, y), DitherPen(art.pens, 0.6f + 0.4f * Unit(Hash(seed + 6, x, y)), x, y));
    // A few bright stars with a small cross of light.
    for (int i = 0; i < 40; ++i) {
        const int sx = int(rng.Uniform() * float(img.w)), sy = int(rng.Uniform() * float(img.h));
        const int arm = 2 + int(rng.Uniform() * 5.0f);
        for (int d = -arm; d <= arm; ++d) {
            // Full brightness in the middle, falling along the arms: with arm = 4 the tips have 1
            // - 4/5 * 0.45 = 0.64.
            const float val = 1.0f - float(std::abs(d)) / float(arm + 1) * 0.45f;
            // Horizontal steps are divided by the aspect so that both arms look equally long. On
            // wide pixels several steps fall on one column, and the max below keeps the brightest.
            const int ax = int(std::lround(float(d) / art.aspect));
            for (auto [px, py] : {std::pair{sx + ax, sy}, std::pair{sx, sy + d}})
                if (px >= 0 && py >= 0 && px < img.w && py < img.h)
                    img.at(px, py) = std::max(img.at(px, py), DitherPen(art.pens, val, px, py));
        }
    }
}

// ---------------------------------------------------------------------------------------------

void Landscape(Image& img, Palette& pal, uint32_t seed, const LandscapeLook& look, float aspect) {
    // The runs follow each other without overlap over pens 1..223. They must stay apart, because
    // the lake finds out what a pixel shows from its pen number alone.
    const Pens sky{1, 87}, stars{88, 16};
    const Pens ranges[4] = {{104, 30}, {134, 30}, {164, 30}, {194, 30}};
    const RGB sun = look.sky.back();
    FillPens(pal, sky, look.sky);
    FillPens(pal, stars, {Mix(look.sky.front(), look.starColour, 0.35f), look.starColour});
    // Share of haze for each range, from far to near. The lit colour below takes a little less of
    // it, so sunlit faces stand out.
    const float fog[4] = {0.7f, 0.48f, 0.26f, 0.06f};
    for (int i = 0; i < 4; ++i) {
        const RGB base = look.ranges[size_t(i)];
        const RGB dark = Mix(Scale(base, 0.45f), look.haze, fog[i]);
        const RGB mid = Mix(base, look.haze, fog[i]);
        const RGB lit = Mix(Mix(Scale(base, 1.25f), sun, 0.45f), look.haze, fog[i] * 0.8f);
        FillPens(pal, ranges[i], {dark, mid, lit});
    }

    const int w = img.w, h = img.h;
    // At least one row of sky always remains. At the upper limit the land reaches the bottom edge
    // and the lake loop does not run.
    const int water = std::clamp(int(look.waterLine * float(h)), 1, h);
    const float sunU = look.sunX * float(w) * aspect / float(h), sunV = look.sunY;
    // Position of the last stop but one in the sky's run: 3/4 for five stops. The plain sky ends
    // there at the horizon, which leaves the top of the run for the glow and the sun. `look.sky`
    // needs at least two stops.
    const float horizonValue = float(look.sky.size() - 2) / float(look.sky.size() - 1);

    // Sky, sun and clouds; the sky is kept without its stars for the lake, which mirrors none.
    std::vector<uint8_t> skyOnly(size_t(w) * size_t(water));
    for (int y = 0; y < water; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = U(x, aspect, h), v = V(y, h);
            const float t = float(y) / float(water);
            float val = horizonValue * std::pow(t, 1.3f);
            const float d = std::hypot(u - sunU, v - sunV);
            // A wide halo plus a tight one, together 1 at the sun's centre. The next line closes
            // that share of the gap to full brightness, so the value cannot go above 1.
            const float glow = 0.75f * std::exp(-d / 0.16f) + 0.25f * std::exp(-d / 0.035f);
            val += (1.0f - val) * glow * 0.92f;
            // Keeps clouds out of the top of the sky and fades them out at the horizon; they are
            // at full strength from 45% to 80% of the way down.
            const float band = Smoothstep(0.15f, 0.45f, t) * (1.0f - Smoothstep(0.8f, 1.0f, t));
            // v is scaled about eight times as strongly as u, which flattens the clouds into
            // streaks.
            const float c = Smoothstep(0.05f, 0.45f, Fbm(seed + 9, u * 1.1f, v * 9.0f, 5)) * band * look.clouds;
            val *= 1.0f - 0.32f * c;
            // The distance to the sun's edge in rows, so the rim is blended over about one pixel.
            const float disc = Clamp01((look.sunRadius - d) * float(h) + 0.5f);
            val += (1.0f - val) * disc;
            uint8_t pen = DitherPen(sky, val, x, y);
            skyOnly[size_t(y) * size_t(w) + size_t(x)] = pen;
            // With look.stars = 1, six pixels in a thousand are candidates. Their brightness then
            // fades towards the horizon and near the sun, and those at 0.15 or less are left out.
            if (look.stars > 0 && (Hash(seed + 50, x, y) % 1000u) < uint32_t(look.stars * 6.0f)) {
                const float b = Unit(Hash(seed + 51, x, y)) * (1.0f - t) * (1.0f - glow);
                if (b > 0.15f) pen = DitherPen(stars, b, x, y);
            }
            img.at(x, y) = pen;
        }

    // Ranges, far to near: each pixel shows the nearest range whose ridge is above it. A
    // range's face is lit as a relief of ridged noise, from above and from the sun's side.
    const float base[4] = {0.15f, 0.1f, 0.06f, 0.025f};
    const float amp[4] = {0.11f, 0.08f, 0.05f, 0.03f};
    const float freq[4] = {1.4f, 2.2f, 3.3f, 4.8f};
    std::vector<int> top(size_t(w) * 4);
    for (int i = 0; i < 4; ++i) {
        const uint32_t s = seed + 100 + uint32_t(i) * 17u;
        for (int x = 0; x < w; ++x) {
            const float u = U(x, aspect, h) * freq[i];
            float ridge = 0, a = 1, norm = 0, f = 1;
            for (int o = 0; o < 6; ++o) {
                // One minus the absolute noise has sharp peaks where the noise crosses zero, which
                // gives pointed ridges. The second coordinate is fixed for each range, so this is
                // a profile along u only.
                ridge += a * (1.0f - std::fabs(Noise(s + uint32_t(o), u * f, float(i) * 3.7f)));
                norm += a;
                a *= 0.5f, f *= 2.1f;
            }
            const float height = base[i] + amp[i] * (ridge / norm - 0.55f) * 2.5f;
            // The first row the range covers in this column. A value equal to `water` means that
            // it does not rise above the lake here.
            top[size_t(i) * size_t(w) + size_t(x)] = std::clamp(int(float(water) - height * float(h)), 0, water);
        }
    }
    // The relief's slope comes from the pixel to the left and the one above, where they show
    // the same range.
    const float du = aspect / float(h), dv = 1.0f / float(h);
    const size_t rows = static_cast<size_t>(water);
    std::vector<float> leftR(rows), hereR(rows);
    // -1 stands for sky or no column yet. The relief values mean something only where the index
    // beside them names the same range; rows of sky keep stale ones.
    std::vector<int> leftI(rows, -1), hereI(rows, -1);
    for (int x = 0; x < w; ++x) {
        const float u = U(x, aspect, h);
        const float side = u < sunU ? -0.8f : 0.8f;
        for (int y = 0; y < water; ++y) {
            // Starts at the nearest range and stops at the first whose ridge is at or above this
            // row. Running out gives -1, and the sky already drawn stays.
            int i = 3;
            while (i >= 0 && top[size_t(i) * size_t(w) + size_t(x)] > y) --i;
            hereI[size_t(y)] = i;
            if (i < 0) continue;
            const uint32_t s = seed + 100 + uint32_t(i) * 17u;
            const float scale = freq[i] * 4.0f;
            auto relief = [&](float ru, float rv) {
                float r = 0, a = 0.5f, f = scale;
                for (int o = 0; o < 4; ++o) {
                    // Squaring narrows the crests, and the factor 1.6 makes the relief finer down
                    // the slope than across it.
                    const float n = 1.0f - std::fabs(Noise(s + 40 + uint32_t(o), ru * f, rv * f * 1.6f));
                    r += a * n * n;
                    a *= 0.5f, f *= 2.0f;
                }
                return r;
            };
            const int ridge = top[size_t(i) * size_t(w) + size_t(x)];
            const float v = V(y, h);
            // 0 at the ridge and close to 1 at the water; its square darkens the foot of the range
            // by up to a quarter.
            const float below = float(y - ridge) / std::max(1.0f, float(water - ridge));
            const float r0 = relief(u, v);
            hereR[size_t(y)] = r0;
            // The neighbour's relief is reused if it belongs to the same range. Otherwise this
            // range's relief is computed at that spot, as a value from another range would give a
            // false edge.
            const float rl = leftI[size_t(y)] == i ? leftR[size_t(y)] : relief(u - du, v);
            const float ra = y > 0 && hereI[size_t(y) - 1] == i ? hereR[size_t(y) - 1] : relief(u, v - dv);
            // Finer relief has steeper slopes; dividing by the scale evens this out, so near and
            // far ranges are shaded with similar strength.
            const float k = 0.05f / scale;
            const float nx = -(r0 - rl) / du * k, ny = -(r0 - ra) / dv * k, nz = 1.0f;
            const float lx = side, ly = -0.6f, lz = 0.5f;
            const float lambert = (nx * lx + ny * ly + nz * lz) /
                                  (std::sqrt(nx * nx + ny * ny + nz * nz) * std::sqrt(lx * lx + ly * ly + lz * lz));
            const float val = 0.12f + 0.85f * Clamp01(lambert) - 0.25f * below * below;
            img.at(x, y) = DitherPen(ranges[i], val, x, y);
        }
        // This column becomes the left neighbour of the next. Values and indices must be swapped
        // together, or the reuse test would vouch for the wrong relief.
        leftR.swap(hereR);
        leftI.swap(hereI);
    }

    // The lake: the picture above, mirrored at the water line, broken by waves and darkened.
    auto darker = [&](uint8_t pen, int x, int y) -> uint8_t {
        Pens run = sky;
        for (const Pens& r : ranges)
            if (pen >= r.first && pen < r.first + r.count) run = r;
        const float level = float(pen - run.first) / float(std::max(1, run.count - 1));
        return DitherPen(run, level * 0.82f, x, y);
    };
    for (int y = water; y < h; ++y) {
        const float d = float(y - water + 1) / float(std::max(1, h - water));
        for (int x = 0; x < w; ++x) {
            const float u = U(x, aspect, h);
            // Near the shore d * 55 / (0.3 + d) grows fastest, so the waves lie close together
            // there and widen towards the viewer, while their shift grows from about 1.5 rows to
            // 11.5.
            const float wave = Noise(seed + 300, u * 2.5f, d * 55.0f / (0.3f + d)) * (1.5f + d * 10.0f);
            // Without waves, row water + 5 mirrors row water - 6.
            int sy = water - 1 - (y - water) + int(std::lround(wave));
            int sx = x + int(std::lround(Noise(seed + 301, u * 4.0f, d * 30.0f) * d * 4.0f / aspect));
            // The upper limit keeps the source above the water line, so the lake never reads its
            // own half-drawn rows. Where the lake is deeper than the land and sky are high, the
            // top row repeats.
            sy = std::clamp(sy, 0, water - 1);
            sx = std::clamp(sx, 0, w - 1);
            uint8_t pen = img.at(sx, sy);
            if (pen >= stars.first && pen < stars.first + stars.count) pen = skyOnly[size_t(sy) * size_t(w) + size_t(sx)];
            img.at(x, y) = darker(pen, x, y);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The plain forms, for square pixels: the plasma uses pens 1..255 as a cyclic gradient, the
// Julia set as a gradient from dark (far outside and inside) to bright (close to the set). The
// landscape's pens follow the layout of Landscape(), which also makes its palette.

Image PlasmaPicture(uint32_t seed, int w, int h) {
    Image img(w, h);
    Plasma(img, seed, Art{});
    return img;
}

Image JuliaPicture(int w, int h, float cr, float ci) {
    Image img(w, h);
    // Sets only the first two members; the others keep their defaults.
    JuliaView view{cr, ci};
    Julia(img, view, Art{}, 0.0f);
    return img;
}

Image LandscapePicture(uint32_t seed, int w, int h) {
    Image img(w, h);
    Palette pal{};
    LandscapeLook look;
    // The last colour is also the sun's, and the one before it is what the sky reaches at the
    // horizon.
    look.sky = {{20, 30, 90}, {90, 80, 160}, {230, 130, 110}, {255, 200, 120}, {255, 250, 220}};
    look.ranges = {RGB{90, 70, 130}, RGB{70, 50, 100}, RGB{45, 35, 70}, RGB{25, 20, 40}};
    look.haze = {200, 140, 150};
    look.sunY = 0.55f;
    // The palette is filled but not handed back; the caller gets pen numbers only.
    Landscape(img, pal, seed, look, 1.0f);
    return img;
}

} // namespace dg
