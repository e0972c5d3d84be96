// Clearing the frame: a flat background pen, or the environment background, a 256 x 256 map
// wrapped around the viewer that scrolls with the camera's heading and pitch and turns with its
// bank.
#include "view_private.h"
#include "zelt/texture.h"
#include "zelt/view.h"
#include "zelt/workers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The background reads the map with any signed 16-bit index, which stays inside the texels only
// for a 256 x 256 map in the half-swapped layout.
bool IsBackgroundMap(const ZELT_Map* map) {
    return map && map->Texels && map->Width == 256 && map->Height == 256 &&
           map->MapType == ZELT_MAP_COLOR && map->Origin == map->Texels + 0x8000;
}

bool HasPixels(const ZELT_XView* view) {
    return view && view->ChunkyBuffer && view->Width != 0 && view->Height != 0;
}

// Workers for a frame of `height` rows: bands of at least 8 rows.
int32_t BandCount(uint32_t height) {
    const int32_t most = static_cast<int32_t>(height / 8);
    const int32_t n = ZELT_RenderWorkers();
    return n < most ? n : most < 1 ? 1 : most;
}

struct Fill {
    ZELT_XView* view;
    uint8_t pen;
};

void FillBand(void* data, int32_t k, int32_t n) {
    const auto& f = *static_cast<const Fill*>(data);
    int32_t top, bottom;
    ZELT_BandRows(k, n, static_cast<int32_t>(f.view->Height), &top, &bottom);
    const size_t width = f.view->Width;
    std::memset(f.view->ChunkyBuffer + static_cast<size_t>(top) * width, f.pen,
                static_cast<size_t>(bottom - top) * width);
}

void FillBackColor(const ZELT_Scene* scene, ZELT_XView* view) {
    Fill f{view, static_cast<uint8_t>(scene->BackColorIndex & 0xFF)};
    ZELT_RunWorkers(BandCount(view->Height), FillBand, &f);
}

// A (u, v) pair in the packed form of the pixel loop: hi holds v rotated right by 8 (the
// integer part low, the fraction in the top byte), lo the same top half over u's low 16 bits.
// One add of lo carries v's fraction into hi.
struct Packed {
    uint32_t lo, hi;
};

Packed Pack(int32_t u, int32_t v) {
    const uint32_t hi = ror_u(8, static_cast<uint32_t>(v));
    return {(hi & 0xFFFF0000u) | (static_cast<uint32_t>(u) & 0xFFFFu), hi};
}

inline void Step(Packed& p, Packed d) {
    const uint32_t lo = p.lo + d.lo;
    const uint32_t carry = lo < p.lo ? 1u : 0u;
    p.lo = lo;
    p.hi = p.hi + d.hi + carry;
}

// n steps at once: the carries out of lo are those of the 64-bit sum.
inline Packed StepBy(Packed p, Packed d, uint32_t n) {
    const uint64_t lo = uint64_t{p.lo} + uint64_t{d.lo} * n;
    return {static_cast<uint32_t>(lo), p.hi + d.hi * n + static_cast<uint32_t>(lo >> 32)};
}

struct Background {
    const uint16_t* origin;
    const uint8_t* pens; // the map's pens from its centre (zelt/texture.h), or null
    Packed pixelStep, rowStep, first;
    ZELT_XView* view;
};

// The pen of a texel: the map's pen plane, or the pen byte of the 16-bit texel.
inline uint8_t PenOf(const uint8_t* pens, int16_t i) { return pens[i]; }
inline uint8_t PenOf(const uint16_t* origin, int16_t i) { return static_cast<uint8_t>(origin[i] >> 8); }
// The same from the map's first texel, with an unsigned index.
inline uint8_t PenAt(const uint8_t* pens, uint32_t i) { return pens[i]; }
inline uint8_t PenAt(const uint16_t* texels, uint32_t i) { return static_cast<uint8_t>(texels[i] >> 8); }

// The signed 16-bit texel index of packed position p: row = bits 8..15 of u, column = bits
// 8..15 of v.
inline int16_t TexelIndex(uint64_t p) {
    return static_cast<int16_t>((p & 0xFF00u) | ((p >> 32) & 0xFFu));
}

// Eight positions of a row at once, as the low and high halves of their 64-bit sums: lanes
// 0-3 in lo0/hi0, 4-7 in lo1/hi1. A step adds to lo, and the carry out of each lane (its sum
// below what it was) to hi, which is the 64-bit addition exactly.
using Words = uint32_t __attribute__((vector_size(16)));
using Indices = uint16_t __attribute__((vector_size(16)));

struct Eight {
    Words lo0, lo1, hi0, hi1;
};

inline Words Splat(uint32_t v) {
    return Words{v, v, v, v};
}

inline void Advance(Eight& e, uint64_t by) {
    const Words dlo = Splat(static_cast<uint32_t>(by)), dhi = Splat(static_cast<uint32_t>(by >> 32));
    const Words lo0 = e.lo0 + dlo, lo1 = e.lo1 + dlo;
    // A comparison gives -1 in the lanes where it holds: subtracting it adds the carry.
    e.hi0 = e.hi0 + dhi - reinterpret_cast<Words>(lo0 < e.lo0);
    e.hi1 = e.hi1 + dhi - reinterpret_cast<Words>(lo1 < e.lo1);
    e.lo0 = lo0;
    e.lo1 = lo1;
}

// The positions p, p + d, ..., p + 7d.
inline Eight EightFrom(uint64_t p, uint64_t d) {
    Eight e;
    for (int k = 0; k < 4; ++k) {
        const uint64_t a = p + d * static_cast<uint64_t>(k), b = p + d * (k + 4u);
        e.lo0[k] = static_cast<uint32_t>(a);
        e.hi0[k] = static_cast<uint32_t>(a >> 32);
        e.lo1[k] = static_cast<uint32_t>(b);
        e.hi1[k] = static_cast<uint32_t>(b >> 32);
    }
    return e;
}

// The texel indices from the map's first texel: the signed index with its top bit flipped.
inline Indices IndicesOf(const Eight& e) {
    const Words a = ((e.lo0 & 0xFF00u) ^ 0x8000u) | (e.hi0 & 0xFFu);
    const Words b = ((e.lo1 & 0xFF00u) ^ 0x8000u) | (e.hi1 & 0xFFu);
    // The low half of each 32-bit lane, in lane order.
    return __builtin_shufflevector(reinterpret_cast<Indices>(a), reinterpret_cast<Indices>(b), 0,
                                   2, 4, 6, 8, 10, 12, 14);
}

// The map is spread over the whole frame, so at the sizes of today's screens one texel covers
// many pixels (on the shows at 1920 x 1200, 77 % of the groups of eight read one texel and 22 %
// two). The row is drawn in blocks of sixteen pixels: a block whose first and last pixels read
// the same texel reads it for every pixel between them (see Magnified) and is stored from one
// look-up, and so is each half of another block whose ends agree; a group of eight whose pixels
// read only the texels of its first and last pixels is stored from those two; any other group
// is read texel by texel. The pens are the same either way.
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Halves = uint64_t __attribute__((vector_size(16)));

constexpr uint64_t kEveryByte = 0x0101010101010101u;

inline Indices SplatIndex(uint16_t v) {
    return Indices{v, v, v, v, v, v, v, v};
}

// The index from the map's first texel of packed position p.
inline uint32_t FirstTexelIndex(uint64_t p) {
    return static_cast<uint16_t>(TexelIndex(p)) ^ 0x8000u;
}

// A texel index is the bytes of bits 8..15 and bits 32..39 of the position, which moves by d a
// pixel: the first changes as bits 0..15 (moving by d's low 16 bits, taken as signed) pass a
// multiple of 256, the second as bits 0..39 pass a multiple of 2^32. Over up to fifteen steps
// each sum moves monotonically, by less than 254 such multiples while the steps stay within
// these bounds, so a byte that is the same at both ends of a run was the same all along it.
inline bool Magnified(uint64_t d) {
    const auto low = static_cast<int16_t>(d);
    const int64_t wide = static_cast<int64_t>(d << 24) >> 24; // bits 0..39, signed
    return low >= -4096 && low <= 4096 && wide >= -(int64_t{1} << 35) && wide <= (int64_t{1} << 35);
}

// Stores eight pens (the bytes of a little-endian word) at o, leaving the pixels whose bit is
// set in m.
inline void StoreGroup(uint8_t* o, uint64_t pens, uint32_t m) {
    if (m == 0xFFu) return;
    if (m != 0) {
        // Byte k all ones where bit k is set.
        static constexpr auto kKept = [] {
            std::array<uint64_t, 256> masks{};
            for (uint32_t b = 0; b < 256; ++b)
                for (uint32_t k = 0; k < 8; ++k)
                    if ((b >> k) & 1) masks[b] |= uint64_t{0xFF} << (8 * k);
            return masks;
        }();
        uint64_t kept;
        std::memcpy(&kept, o, sizeof kept);
        pens = (kept & kKept[m]) | (pens & ~kKept[m]);
    }
    std::memcpy(o, &pens, sizeof pens);
}

// The eight pixels at o from position p (`ramp` the positions 0, d, ..., 7d), leaving those
// whose bit is set in m.
template <typename Texel>
inline void Group(uint8_t* o, uint64_t p, const Eight& ramp, const Texel* first, uint32_t m) {
    Eight e = ramp;
    Advance(e, p);
    const Indices i = IndicesOf(e);
    const uint16_t i0 = i[0], i7 = i[7];
    const Indices atFirst = i == SplatIndex(i0);
    const Halves either = reinterpret_cast<Halves>(atFirst | (i == SplatIndex(i7)));
    if ((either[0] & either[1]) == ~uint64_t{0}) {
        const uint64_t a = PenAt(first, i0) * kEveryByte, b = PenAt(first, i7) * kEveryByte;
        const Bytes8 fromFirst = __builtin_convertvector(atFirst, Bytes8);
        uint64_t f;
        std::memcpy(&f, &fromFirst, sizeof f);
        StoreGroup(o, (a & f) | (b & ~f), m);
        return;
    }
    if (m == 0) {
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) o[k] = PenAt(first, i[k]);
    } else {
        for (int k = 0; k < 8; ++k)
            if (!((m >> k) & 1)) o[k] = PenAt(first, i[k]);
    }
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pens of a group are stored as a word");

// The pixel step of a frame with what the row loop derives from it, made once a frame.
struct PixelSteps {
    uint64_t d, d7, d8, d15; // one, seven, eight and fifteen pixels on
    Eight ramp;              // the positions 0, d, ..., 7d
    bool magnified;          // blocks may be judged by their ends (Magnified)
};

PixelSteps StepsOf(uint64_t d) {
    return {d, d * 7, d * 8, d * 15, EightFrom(0, d), Magnified(d)};
}

// Pixels x0 .. x1 - 1 of a row (out is the row), p the packed position at x0, stepping by s.d,
// leaving those whose bit is set in `skip` (bit x of the row; null: none).
template <typename Texel>
void BackgroundRowUnder(uint8_t* out, uint32_t x0, uint32_t x1, uint64_t p, const PixelSteps& s,
                        const Texel* texels, const uint8_t* skip) {
    const auto open = [skip](uint32_t x) { return !skip || !((skip[x >> 3] >> (x & 7)) & 1); };
    const uint64_t d = s.d, d7 = s.d7, d8 = s.d8, d15 = s.d15;
    const Eight& ramp = s.ramp;
    uint32_t x = x0;
    // Up to a multiple of eight columns, where a byte of the skip bits begins.
    for (; x < x1 && (x & 7); ++x, p += d)
        if (open(x)) out[x] = PenOf(texels, TexelIndex(p));
    if (x + 8 <= x1) {
        const Texel* first = texels - 0x8000;
        if (s.magnified) {
            for (; x + 16 <= x1; x += 16, p += 2 * d8) {
                uint32_t m = 0;
                if (skip) {
                    uint16_t bits;
                    std::memcpy(&bits, skip + (x >> 3), sizeof bits);
                    if (bits == 0xFFFFu) continue;
                    m = bits;
                }
                const uint32_t i = FirstTexelIndex(p), last = FirstTexelIndex(p + d15);
                if (i == last) {
                    const uint64_t pens = PenAt(first, i) * kEveryByte;
                    StoreGroup(out + x, pens, m & 0xFFu);
                    StoreGroup(out + x + 8, pens, m >> 8);
                    continue;
                }
                // Each half the same way, by the texels at its ends.
                if (i == FirstTexelIndex(p + d7))
                    StoreGroup(out + x, PenAt(first, i) * kEveryByte, m & 0xFFu);
                else
                    Group(out + x, p, ramp, first, m & 0xFFu);
                const uint32_t j = FirstTexelIndex(p + d8);
                if (j == last)
                    StoreGroup(out + x + 8, PenAt(first, j) * kEveryByte, m >> 8);
                else
                    Group(out + x + 8, p + d8, ramp, first, m >> 8);
            }
        }
        for (; x + 8 <= x1; x += 8, p += d8)
            Group(out + x, p, ramp, first, skip ? uint32_t{skip[x >> 3]} : 0u);
    }
    for (; x < x1; ++x, p += d)
        if (open(x)) out[x] = PenOf(texels, TexelIndex(p));
}

// Rows top .. bottom - 1, columns left .. right - 1 of the background, leaving the pixels whose
// bit is set in skip (row y's bits at skip + y * stride; null: none).
void BackgroundRows(const Background& b, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const uint8_t* skip, int32_t stride) {
    const uint32_t width = b.view->Width;
    Packed row = StepBy(b.first, b.rowStep, static_cast<uint32_t>(top));
    uint8_t* out = b.view->ChunkyBuffer + static_cast<size_t>(top) * width;
    // A step adds lo with its carry into hi: one 64-bit addition of hi:lo.
    const uint64_t d = uint64_t{b.pixelStep.hi} << 32 | b.pixelStep.lo;
    const PixelSteps steps = StepsOf(d);
    for (int32_t y = top; y < bottom; ++y) {
        const uint64_t p = (uint64_t{row.hi} << 32 | row.lo) + d * static_cast<uint64_t>(left);
        const uint8_t* bits = skip ? skip + static_cast<intptr_t>(y) * stride : nullptr;
        const auto x0 = static_cast<uint32_t>(left), x1 = static_cast<uint32_t>(right);
        if (b.pens)
            BackgroundRowUnder(out, x0, x1, p, steps, b.pens, bits);
        else
            BackgroundRowUnder(out, x0, x1, p, steps, b.origin, bits);
        out += width;
        Step(row, b.rowStep);
    }
}

void BackgroundBand(void* data, int32_t k, int32_t n) {
    const auto& b = *static_cast<const Background*>(data);
    int32_t top, bottom;
    ZELT_BandRows(k, n, static_cast<int32_t>(b.view->Height), &top, &bottom);
    BackgroundRows(b, 0, top, static_cast<int32_t>(b.view->Width), bottom, nullptr, 0);
}

Background BackgroundOf(int32_t uStart, int32_t vStart, int32_t dudx, int32_t dvdx, int32_t dudy,
                        int32_t dvdy, const ZELT_Scene* scene, ZELT_XView* view) {
    const ZELT_Map* map = scene->BackMap;
    return {map->Origin, map->Pens ? map->Pens + 0x8000 : nullptr, Pack(dudx, dvdx),
            Pack(dudy, dvdy), Pack(uStart, vStart), view};
}

// The flat background pen over part of rows, leaving the pixels whose skip bit is set.
void FillRows(ZELT_XView* view, uint8_t pen, int32_t left, int32_t top, int32_t right,
              int32_t bottom, const uint8_t* skip, int32_t stride) {
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* out = view->ChunkyBuffer + static_cast<size_t>(y) * view->Width;
        if (!skip) {
            std::memset(out + left, pen, static_cast<size_t>(right - left));
            continue;
        }
        const uint8_t* bits = skip + static_cast<intptr_t>(y) * stride;
        for (int32_t x = left; x < right; ++x)
            if (!((bits[x >> 3] >> (x & 7)) & 1)) out[x] = pen;
    }
}

} // namespace

uint32_t ror_u(uint32_t n, uint32_t x) {
    n &= 31;
    if (n == 0) return x;
    return (x >> n) | (x << (32 - n));
}

int32_t ror_s(uint32_t n, int32_t x) {
    n &= 31;
    if (n == 0) return x;
    const uint32_t low = static_cast<uint32_t>(x) & ((1u << n) - 1);
    return static_cast<int32_t>(static_cast<uint32_t>(x >> n) | (low << (32 - n)));
}

void ZELT_ClearXView(const ZELT_Scene* scene, ZELT_XView* view) {
    if (!scene || !HasPixels(view)) return;
    switch (scene->SceneFlags & ZELT_SF_BACKMASK) {
    case 0x000:
        FillBackColor(scene, view);
        break;
    case 0x100:
        // A scene that asks for the environment background but has no usable map shows its
        // background pen rather than the previous frame.
        if (IsBackgroundMap(scene->BackMap))
            ZELT_NewRenderEnvBackground(scene, view);
        else
            FillBackColor(scene, view);
        break;
    default: // the previous frame's pixels stay
        break;
    }
}

namespace {

Background EnvBackgroundOf(const ZELT_Scene* scene, ZELT_XView* view) {
    const ZELT_Entity* camera = scene->Camera;
    const int32_t heading = camera ? camera->Heading : 0;
    const int32_t pitch = camera ? camera->Pitch : 0;
    const int32_t bank = camera ? camera->Bank : 0;
    const int32_t repeat = scene->BackMapRepeat;

    // The low 16 bits of angle / 360 are the fraction of a full turn; one turn spans `repeat`
    // copies of the map (65536 units each).
    const int32_t uOff = Mul32(Neg32(heading) / 360 & 0xFFFF, repeat);
    const int32_t vOff = Mul32(Neg32(pitch) / 360 & 0xFFFF, repeat);
    const double beta = -static_cast<double>(bank) / 65536.0 * std::numbers::pi / 180.0;

    // Map distance covered by the screen width, then per pixel.
    const uint32_t span =
        (static_cast<uint32_t>(ZELT_AngleOfView) << 16) * static_cast<uint32_t>(repeat) / 360u;
    const float step = static_cast<float>(span) / static_cast<float>(view->Width);
    const int32_t a = TruncSat<int32_t>(static_cast<float>(std::cos(beta)) * step);
    const int32_t b = TruncSat<int32_t>(static_cast<float>(-std::sin(beta)) * step);

    // Start so that the screen centre samples (uOff, vOff).
    const int32_t w2 = static_cast<int32_t>(view->Width >> 1);
    const int32_t h2 = static_cast<int32_t>(view->Height >> 1);
    const int32_t uStart = Add32(Sub32(uOff, Mul32(a, w2)), Mul32(b, h2));
    const int32_t vStart = Sub32(Sub32(vOff, Mul32(b, w2)), Mul32(a, h2));
    return BackgroundOf(uStart, vStart, a, b, Neg32(b), a, scene, view);
}

} // namespace

void ZELT_NewRenderEnvBackground(const ZELT_Scene* scene, ZELT_XView* view) {
    if (!scene || !HasPixels(view) || !IsBackgroundMap(scene->BackMap)) return;
    Background b = EnvBackgroundOf(scene, view);
    ZELT_RunWorkers(BandCount(view->Height), BackgroundBand, &b);
}

void ZELT_RenderEnvBackgroundA(int32_t uStart, int32_t vStart, int32_t dudx, int32_t dvdx,
                               int32_t dudy, int32_t dvdy, const ZELT_Scene* scene,
                               ZELT_XView* view) {
    if (!scene || !HasPixels(view) || !IsBackgroundMap(scene->BackMap)) return;
    Background b = BackgroundOf(uStart, vStart, dudx, dvdx, dudy, dvdy, scene, view);
    ZELT_RunWorkers(BandCount(view->Height), BackgroundBand, &b);
}

void ZELT_ClearXViewPart(const ZELT_Scene* scene, ZELT_XView* view, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, const uint8_t* skip, int32_t stride) {
    if (!scene || !HasPixels(view)) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int32_t>(std::min<uint32_t>(view->Width, INT32_MAX)));
    bottom = std::min(bottom, static_cast<int32_t>(std::min<uint32_t>(view->Height, INT32_MAX)));
    if (left >= right || top >= bottom) return;
    const auto pen = static_cast<uint8_t>(scene->BackColorIndex & 0xFF);
    switch (scene->SceneFlags & ZELT_SF_BACKMASK) {
    case 0x000:
        FillRows(view, pen, left, top, right, bottom, skip, stride);
        break;
    case 0x100:
        if (IsBackgroundMap(scene->BackMap))
            BackgroundRows(EnvBackgroundOf(scene, view), left, top, right, bottom, skip, stride);
        else
            FillRows(view, pen, left, top, right, bottom, skip, stride);
        break;
    default: // the previous frame's pixels stay
        break;
    }
}
