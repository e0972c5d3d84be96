// Clearing the frame: a flat background pen, or the environment background, a 256 x 256 map
// wrapped around the viewer that scrolls with the camera's heading and pitch and turns with its
// bank.
#include "view_private.h"
#include "zelt/texture.h"
#include "zelt/view.h"
#include "zelt/workers.h"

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

void BackgroundBand(void* data, int32_t k, int32_t n) {
    const auto& b = *static_cast<const Background*>(data);
    int32_t top, bottom;
    ZELT_BandRows(k, n, static_cast<int32_t>(b.view->Height), &top, &bottom);
    const uint32_t width = b.view->Width;
    Packed row = StepBy(b.first, b.rowStep, static_cast<uint32_t>(top));
    uint8_t* out = b.view->ChunkyBuffer + static_cast<size_t>(top) * width;
    // A step adds lo with its carry into hi: one 64-bit addition of hi:lo.
    const uint64_t d = uint64_t{b.pixelStep.hi} << 32 | b.pixelStep.lo;
    const uint8_t* pens = b.pens;
    for (int32_t y = top; y < bottom; ++y) {
        uint64_t p = uint64_t{row.hi} << 32 | row.lo;
        for (uint32_t x = 0; x < width; ++x) {
            // Row = bits 8..15 of u, column = bits 8..15 of v, as one signed 16-bit index.
            const auto i = static_cast<int16_t>((p & 0xFF00u) | ((p >> 32) & 0xFFu));
            out[x] = pens ? pens[i] : static_cast<uint8_t>(b.origin[i] >> 8);
            p += d;
        }
        out += width;
        Step(row, b.rowStep);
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

void ZELT_NewRenderEnvBackground(const ZELT_Scene* scene, ZELT_XView* view) {
    if (!scene || !HasPixels(view) || !IsBackgroundMap(scene->BackMap)) return;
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
    ZELT_RenderEnvBackgroundA(uStart, vStart, a, b, Neg32(b), a, scene, view);
}

void ZELT_RenderEnvBackgroundA(int32_t uStart, int32_t vStart, int32_t dudx, int32_t dvdx,
                               int32_t dudy, int32_t dvdy, const ZELT_Scene* scene,
                               ZELT_XView* view) {
    if (!scene || !HasPixels(view) || !IsBackgroundMap(scene->BackMap)) return;
    const ZELT_Map* map = scene->BackMap;
    Background b{map->Origin, map->Pens ? map->Pens + 0x8000 : nullptr, Pack(dudx, dvdx),
                 Pack(dudy, dvdy), Pack(uStart, vStart), view};
    ZELT_RunWorkers(BandCount(view->Height), BackgroundBand, &b);
}
