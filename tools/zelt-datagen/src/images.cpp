// Procedural pictures of pens: textures, light-level maps, sprites, and the ILBM and raw files
// the map loader reads.
#include "datagen.h"
#include "zelt/bytes.h"

#include <algorithm>
#include <cmath>

namespace dg {

namespace {

// Pictures are computed pixel by pixel from seeded integer hashes, with no state kept between
// calls. Hash feeds Lattice, which wraps coordinates by a period; TileNoise blends four lattice
// values, and Fractal sums octaves of that. The painters turn such values, or plain geometry, into
// a brightness from 0 to 1 that a PenOf callback maps to a pen, though highlights and bump heights
// are stored as numbers directly. Finished images go to IlbmFile, which splits rows into bit
// planes and can pack them, or to RawMapFile, which copies the pens.
uint32_t Hash(uint32_t seed, int x, int y) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float Lattice(uint32_t seed, int x, int y, int period) {
    // C++ remainders keep the sign of the dividend, hence the second modulo: -1 with period 8
    // gives -1, then 7. The period must be positive.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Only the top 24 bits are kept, as a float holds them exactly; the largest result is
    // 16777215/16777216, still below 1.
    return float(Hash(seed, x, y) >> 8) * (1.0f / 16777216.0f);
}
// The slope is zero at 0 and 1, so neighbouring noise cells join without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

} // namespace

float TileNoise(uint32_t seed, float x, float y, int period) {
    // Floor, not a plain cast, keeps negative coordinates continuous: -0.25 lies in cell -1 at
    // fraction 0.75.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = Smooth(x - float(ix)), fy = Smooth(y - float(iy));
    float a = Lattice(seed, ix, iy, period), b = Lattice(seed, ix + 1, iy, period);
    float c = Lattice(seed, ix, iy + 1, period), d = Lattice(seed, ix + 1, iy + 1, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Dividing by the summed weights keeps the result within 0 to 1 for any octave count, which must
// be at least 1 or the division is zero by zero.
float Fractal(uint32_t seed, float x, float y, int period, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(seed + uint32_t(o) * 101u, x, y, period);
        norm += amp;
        // The period doubles with the coordinates so that each octave repeats over the same
        // pixels: x / 32 with period 8 repeats after 256 pixels, and so does x / 16 with period
        // 16.
        x *= 2, y *= 2, period *= 2, amp *= 0.5f;
    }
    return sum / norm;
}

// Every texture is 256 x 256 and tiles, since texture coordinates wrap.
static Image Texture(const std::function<float(int, int)>& value, const PenOf& pen) {
    Image img(256, 256);
    // The clamp lets value overshoot: a rivet in MetalTexture can reach about 1.15, yet pen is
    // never handed more than 1.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) img.at(x, y) = pen(Clamp01(value(x, y)));
    return img;
}

Image NoiseTexture(uint32_t seed, const PenOf& pen) {
    return Texture([&](int x, int y) { return Fractal(seed, x / 32.0f, y / 32.0f, 8, 5); }, pen);
}

Image MarbleTexture(uint32_t seed, const PenOf& pen) {
    return Texture(
        [&](int x, int y) {
            float turb = Fractal(seed, x / 32.0f, y / 32.0f, 8, 5);
            // Four whole sine waves span the width, so the veins meet at the wrap; the turbulence,
            // which tiles too, pushes them sideways by up to three waves.
            float v = std::sin((float(x) / 256.0f * 4.0f + turb * 3.0f) * 6.2831853f);
            return 0.5f + 0.5f * v;
        },
        pen);
}

Image WoodTexture(uint32_t seed, const PenOf& pen) {
    return Texture(
        [&](int x, int y) {
            float dx = std::sin(float(x) / 256.0f * 6.2831853f), dy = float(y) / 256.0f;
            float r = std::fabs(dx) * 6.0f + Fractal(seed, x / 64.0f, y / 16.0f, 4, 3) * 1.5f + dy * 0.3f;
            // Only the fraction of r counts, so brightness climbs smoothly from 0.35 towards 1 and
            // drops back sharply where the next ring starts.
            float ring = r - std::floor(r);
            return 0.35f + 0.65f * Smooth(ring);
        },
        pen);
}

Image MetalTexture(uint32_t seed, const PenOf& pen) {
    return Texture(
        [&](int x, int y) {
            // A first-octave noise cell is 128 pixels wide but 4 high, which draws the grain out
            // into horizontal streaks.
            float streak = Fractal(seed, x / 128.0f, y / 4.0f, 2, 4);
            float plate = ((x / 64 + y / 64) & 1) ? 0.05f : 0.0f;
            float rivet = 0;
            int cx = (x % 64) - 8, cy = (y % 64) - 8;
            if (cx * cx + cy * cy < 10) rivet = 0.3f;
            return 0.45f + 0.35f * streak + plate + rivet;
        },
        pen);
}

Image CheckerTexture(int cells, const PenOf& a, const PenOf& b) {
    // Tiles with a worn surface: fine grain and blotches over a light falling across each tile.
    Image img(256, 256);
    // cells must be from 1 to 256, or this division or the ones by size fail. An even divisor of
    // 256 keeps the colours alternating across the wrap: 8 gives tiles of 32 pixels.
    const int size = 256 / cells;
    const uint32_t seed = 4100u + uint32_t(cells);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            bool odd = ((x / size) + (y / size)) & 1;
            const float wear = Fractal(seed, x / 16.0f, y / 16.0f, 16, 5);
            float shade = 0.45f + 0.35f * wear + 0.2f * float((x % size) + (y % size)) / float(2 * size);
            // Distance to the nearest side of the tile. It is 0 on the outermost pixels only, so
            // the joint is two pixels wide where two tiles meet.
            const int ex = std::min(x % size, size - 1 - x % size), ey = std::min(y % size, size - 1 - y % size);
            if (std::min(ex, ey) == 0) shade *= 0.7f; // the joint between tiles
            img.at(x, y) = odd ? a(Clamp01(shade)) : b(Clamp01(shade));
        }
    return img;
}

Image GradientTexture(const PenOf& pen, bool vertical) {
    // A gradient that tiles (up and down again), with soft clouds drifting across it.
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int t = vertical ? y : x;
            // Both middle pixels, 127 and 128, reach 1 and both end pixels, 0 and 255, reach 0, so
            // neither the fold nor the wrap shows a step.
            float v = t < 128 ? float(t) / 127.0f : float(255 - t) / 127.0f; // tiles
            const float cloud = Fractal(977, x / 32.0f, y / 32.0f, 8, 5);
            img.at(x, y) = pen(Clamp01(0.85f * v + 0.3f * (cloud - 0.35f)));
        }
    return img;
}

Image BrickTexture(uint32_t seed, const PenOf& brick, const PenOf& mortar) {
    // Courses of bricks, every other one offset by half a brick; each brick has its own shade.
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The mask wraps the shifted rows, so a brick cut by the right edge goes on at the
            // left with the same col and shade: in odd rows, x 240 to 255 and x 0 to 15 are both
            // column 0.
            const int row = y / 16, bx = (x + (row & 1) * 16) & 255, col = bx / 32;
            const int ex = bx % 32, ey = y % 16;
            const float grain = Fractal(seed, x / 8.0f, y / 8.0f, 32, 4);
            if (ex < 2 || ey < 2) {
                img.at(x, y) = mortar(Clamp01(0.3f + 0.5f * grain));
                continue;
            }
            const float own = float(Hash(seed, col, row) >> 8) * (1.0f / 16777216.0f);
            // Mortar takes the first two pixels at the left and top of each cell; the outermost
            // ring of what remains is darkened as the brick's edge.
            const float edge = std::min({ex - 2, 31 - ex, ey - 2, 15 - ey}) < 1 ? 0.8f : 1.0f;
            img.at(x, y) = brick(Clamp01((0.3f + 0.3f * own + 0.4f * grain) * edge));
        }
    return img;
}

Image RockTexture(uint32_t seed, const PenOf& pen) {
    // Ridged noise: cracks and ledges of stone.
    return Texture(
        [&](int x, int y) {
            float r = 0, amp = 0.5f, norm = 0, fx = x / 64.0f, fy = y / 64.0f;
            int period = 4;
            for (int o = 0; o < 5; ++o) {
                // Folding the noise about 0.5 puts bright ridges where it crosses that value, and
                // squaring narrows them: noise 0.5 gives 1, noise 0.25 gives 0.25.
                const float n = 1.0f - std::fabs(2.0f * TileNoise(seed + uint32_t(o), fx, fy, period) - 1.0f);
                r += amp * n * n;
                norm += amp;
                fx *= 2, fy *= 2, period *= 2, amp *= 0.5f;
            }
            return 0.15f + 0.85f * r / norm;
        },
        pen);
}

Image ScalesTexture(uint32_t seed, const PenOf& pen) {
    // Overlapping round scales in rows, each darker towards its lower rim.
    return Texture(
        [&](int x, int y) {
            const int row = y / 16;
            // The scale's centre lies on the top line of its row, with odd rows shifted by half a
            // scale. Pixels 16 or more away, in the lower corners, get the flat 0.25.
            const float cx = float((x + (row & 1) * 8) % 16) - 8.0f, cy = float(y % 16);
            const float d = std::sqrt(cx * cx + cy * cy) / 16.0f;
            const float grain = Fractal(seed, x / 16.0f, y / 16.0f, 16, 3);
            return (d < 1.0f ? 0.9f - 0.6f * d : 0.25f) * (0.75f + 0.35f * grain);
        },
        pen);
}

Image FieldsTexture(uint32_t seed, const std::vector<PenOf>& crops, const PenOf& hedge) {
    // Farmland seen from above: the square split again and again into fields, each sown with
    // one of the crops in furrows of its own direction, with hedges along the borders. The
    // splits never cross the square's edges, so it tiles.
    struct Field {
        int x0, y0, x1, y1;
    };
    std::vector<Field> fields, open = {{0, 0, 256, 256}};
    Rng rng(seed);
    while (!open.empty()) {
        Field f = open.back();
        open.pop_back();
        const int w = f.x1 - f.x0, h = f.y1 - f.y0;
        // A piece is split only if both sides are at least 40 and one is at least 70. The longer
        // side is cut, so both halves have a positive size and the loop ends.
        if ((w < 70 && h < 70) || (w < 40 || h < 40)) {
            fields.push_back(f);
            continue;
        }
        const bool vertical = w > h ? true : w < h ? false : (rng.Next() & 1) != 0;
        // The cut falls between one and two thirds of the span: 256 gives 85 to 170.
        const int span = vertical ? w : h, cut = span / 3 + int(rng.Next() % uint32_t(span / 3 + 1));
        if (vertical) {
            open.push_back({f.x0, f.y0, f.x0 + cut, f.y1});
            // The list is a stack, so this second half is split first. The order decides both the
            // random draws and each field's index, which selects its crop, angle and base shade;
            // swapping the pushes changes the picture.
            open.push_back({f.x0 + cut, f.y0, f.x1, f.y1});
        } else {
            open.push_back({f.x0, f.y0, f.x1, f.y0 + cut});
            open.push_back({f.x0, f.y0 + cut, f.x1, f.y1});
        }
    }
    Image img(256, 256);
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field& f = fields[k];
        // crops must not be empty, since its size is the divisor.
        const PenOf& crop = crops[size_t(Hash(seed, int(k), 7) % crops.size())];
        const float angle = float(Hash(seed, int(k), 9) % 180u) * 3.14159265f / 180.0f;
        const float ca = std::cos(angle), sa = std::sin(angle), base = 0.35f + 0.3f * float(Hash(seed, int(k), 11) % 100u) / 100.0f;
        for (int y = f.y0; y < f.y1; ++y)
            for (int x = f.x0; x < f.x1; ++x) {
                // Each field draws two pixels of hedge inside its own border, so a hedge between
                // two fields is four pixels wide.
                const int edge = std::min({x - f.x0, f.x1 - 1 - x, y - f.y0, f.y1 - 1 - y});
                const float grain = Fractal(seed + 5, x / 8.0f, y / 8.0f, 32, 4);
                if (edge < 2) {
                    img.at(x, y) = hedge(Clamp01(0.3f + 0.6f * grain));
                    continue;
                }
                // The pixel is projected on the field's direction; at 1.3 radians a pixel, a
                // furrow repeats about every 4.8 pixels.
                const float furrow = 0.5f + 0.5f * std::sin((float(x) * ca + float(y) * sa) * 1.3f);
                img.at(x, y) = crop(Clamp01(base + 0.2f * furrow + 0.3f * (grain - 0.5f)));
            }
    }
    return img;
}

Image StarfieldTexture(uint32_t seed, const PenOf& pen) {
    // Clouds of gas and dust with stars strewn over them, for environment backgrounds.
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float gas = Fractal(seed, x / 64.0f, y / 64.0f, 4, 6);
            const float dust = Fractal(seed + 9, x / 32.0f, y / 32.0f, 8, 4);
            // The clamp has to come before the square, or gas values below about 0.14 would turn
            // negative and brighten again when squared.
            float v = 0.05f + 0.7f * std::pow(Clamp01(gas * 1.4f - 0.2f), 2.0f) * (1.2f - 0.6f * dust);
            const uint32_t h = Hash(seed + 3, x, y);
            // About 3 pixels in 256 become stars. Their brightness comes from the next byte of the
            // hash, so it doesn't depend on the bits that chose them.
            if ((h & 255u) < 3u) v = 0.7f + 0.3f * float((h >> 8) & 255u) / 255.0f;
            img.at(x, y) = pen(Clamp01(v));
        }
    return img;
}

// Writes numbers between lo and hi without a pen callback, so both must fit a byte. The spot is
// centred at 110, 100 and has faded to lo 160 pixels away; a higher sharpness tightens it.
Image HighlightEnv(int lo, int hi, float sharpness) {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float dx = (float(x) - 110.0f) / 128.0f, dy = (float(y) - 100.0f) / 128.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float v = std::pow(Clamp01(1.0f - d * 0.8f), sharpness);
            img.at(x, y) = uint8_t(lo + int(float(hi - lo) * v + 0.5f));
        }
    return img;
}

Image ChromeEnv(const PenOf& pen) {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float fy = float(y) / 255.0f;
            // Sky with clouds above a dark horizon, a bright rim, textured ground below: a
            // classic chrome look.
            const float cloud = Fractal(313, x / 32.0f, y / 16.0f, 8, 4);
            // Before the clouds are added, the sky falls from 0.9 at the top to 0.5 and the ground
            // rises from 0.12 to 0.47, which leaves a hard step at the horizon.
            float v = fy < 0.5f ? 0.5f + 0.4f * (0.5f - fy) * 2.0f + 0.25f * (cloud - 0.5f)
                                : 0.12f + 0.35f * (fy - 0.5f) * 2.0f + 0.2f * (cloud - 0.5f);
            // The rim adds 0.5 at the horizon and fades to about a third of that within some four
            // rows.
            v += 0.5f * std::exp(-std::fabs(fy - 0.5f) * 60.0f);
            float dx = (float(x) - 128.0f) / 128.0f;
            v *= 1.0f - 0.25f * dx * dx;
            img.at(x, y) = pen(Clamp01(v));
        }
    return img;
}

Image BumpHeights(uint32_t seed) {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float n = Fractal(seed, x / 32.0f, y / 32.0f, 8, 4);
            // Raised tiles with bevelled edges, and noise on top.
            int tx = x % 64, ty = y % 64;
            int edge = std::min(std::min(tx, 63 - tx), std::min(ty, 63 - ty));
            // The bevel climbs over six pixels, from 0 at the tile's edge to full height. With the
            // noise, stored heights stay within 0 to 70.
            float tile = std::min(1.0f, float(edge) / 6.0f);
            img.at(x, y) = uint8_t(30.0f * tile + 40.0f * n);
        }
    return img;
}

Image GlowSprite(int size, float power, const PenOf& pen) {
    Image img(size, size);
    // The centre falls between pixels for even sizes, such as 31.5 for 64, which keeps the sprite
    // symmetrical. A size of 1 would make c zero, and it is a divisor below.
    const float c = float(size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c) / c;
            float v = std::pow(Clamp01(1.0f - d), power);
            // Faint pixels get pen 0 itself rather than the darkest pen of the callback, so the
            // area outside the glow is uniform.
            img.at(x, y) = v <= 0.004f ? 0 : pen(v);
        }
    return img;
}

Image RingSprite(int size, const PenOf& pen) {
    Image img(size, size);
    const float c = float(size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c) / c;
            // Brightness peaks at 0.8 of the radius and reaches zero an eighth to either side, at
            // 0.675 and 0.925, so the ring never touches the sprite's border.
            float v = Clamp01(1.0f - std::fabs(d - 0.8f) * 8.0f);
            img.at(x, y) = v <= 0.004f ? 0 : pen(v);
        }
    return img;
}

Image StarSprite(int size, const PenOf& pen) {
    Image img(size, size);
    const float c = float(size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = std::fabs(float(x) - c) / c, dy = std::fabs(float(y) - c) / c;
            // The smaller offset measures the distance from the nearer axis, giving four thin
            // arms; the second factor fades them out towards the tips.
            float v = Clamp01(1.0f - std::min(dx, dy) * 12.0f) * Clamp01(1.0f - std::max(dx, dy));
            // A round core reaching 0.4 of the radius is merged by maximum, so it doesn't add to
            // the arms and overshoot.
            v = std::max(v, std::pow(Clamp01(1.0f - std::hypot(dx, dy) * 2.5f), 2.0f));
            img.at(x, y) = v <= 0.004f ? 0 : pen(v);
        }
    return img;
}

// ---------------------------------------------------------------------------------------------

namespace {
void Put32(Bytes& b, uint32_t v) { zelt_io::AppendBE32(b, v); }
void Put16(Bytes& b, uint16_t v) { zelt_io::AppendBE16(b, v); }
void Tag(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

} // namespace

// Each packet starts with a control byte: 1 - run for a repeated byte, or count - 1 before literal
// bytes. A A A B C becomes 254 A, then 1 B C. Both kinds stop at 128 bytes, so the control value
// 128 is never written.
void PackByteRun1Row(const uint8_t* row, int n, Bytes& out) {
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(uint8_t(1 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        int lit = 0;
        while (i + lit < n && lit < 128) {
            // Literals stop ahead of three equal bytes, which pack better as a run; pairs stay
            // literal. This can't fire at lit 0, where the run test above has already failed, so
            // every pass advances.
            if (i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]) break;
            ++lit;
        }
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), row + i, row + i + lit);
        i += lit;
    }
}

Bytes IlbmFile(const Image& img, const Palette& pal, bool compress) {
    // Rows are padded to whole 16-bit words, as ILBM requires: a width of 17 takes 4 bytes.
    const int rowBytes = ((img.w + 15) >> 4) * 2;
    Bytes body;
    std::vector<uint8_t> plane(static_cast<size_t>(rowBytes));
    for (int y = 0; y < img.h; ++y) {
        for (int p = 0; p < 8; ++p) {
            // The buffer is reused for every plane and bits are only ORed in, so it must be
            // cleared first.
            std::fill(plane.begin(), plane.end(), 0);
            for (int x = 0; x < img.w; ++x)
                if ((img.at(x, y) >> p) & 1) plane[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            if (compress)
                PackByteRun1Row(plane.data(), rowBytes, body);
            else
                for (uint8_t byte : plane) body.push_back(byte);
        }
    }
    Bytes b;
    Tag(b, "FORM");
    // Placeholder for the length, filled in once the whole file is built.
    Put32(b, 0);
    Tag(b, "ILBM");
    Tag(b, "BMHD");
    Put32(b, 20);
    Put16(b, uint16_t(img.w));
    Put16(b, uint16_t(img.h));
    Put32(b, 0);                      // x, y
    b.push_back(8);                   // planes
    b.push_back(0);                   // masking
    b.push_back(compress ? 1 : 0);    // compression
    b.push_back(0);                   // pad
    Put16(b, 0);                      // transparent colour
    b.push_back(10), b.push_back(11); // aspect
    Put16(b, uint16_t(img.w));
    Put16(b, uint16_t(img.h));
    Tag(b, "CMAP");
    // Three bytes for each of 256 colours; the number must match what the loop over pal writes.
    Put32(b, 768);
    for (const RGB& c : pal) b.push_back(c.r), b.push_back(c.g), b.push_back(c.b);
    Tag(b, "BODY");
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // IFF chunks are padded to an even length. The pad byte is left out of BODY's own length but
    // counts towards FORM's.
    if (body.size() & 1) b.push_back(0);
    // FORM's length excludes its own tag and length field, hence the 8.
    zelt_io::PutBE32(&b[4], uint32_t(b.size() - 8));
    return b;
}

// The result is always 256 x 256 bytes without a header: a smaller image leaves zeros to the right
// and below, a larger one is cropped.
Bytes RawMapFile(const Image& img) {
    Bytes b(65536, 0);
    for (int y = 0; y < 256 && y < img.h; ++y)
        for (int x = 0; x < 256 && x < img.w; ++x) b[size_t(y) * 256 + size_t(x)] = img.at(x, y);
    return b;
}

} // namespace dg
