// Nearest-pen search: the square table and ZELT_FastFitBestPen.
#include "colour_private.h"

namespace {
constexpr int32_t kFar = 3 * 255 * 255 + 1; // beyond every distance in 8-bit RGB

struct SquareTable {
    int32_t v[512];
};
constexpr SquareTable MakeSquares() {
    SquareTable t{};
    for (int32_t d = -256; d < 256; ++d) t.v[d + 256] = d * d;
    return t;
}
// Filled at compile time so that a search before ZELT_InitFFBPpower2 is still correct.
constinit SquareTable FFBPpower2 = MakeSquares();

// Distance from pen p to (r, g, b): squared Euclidean, squares looked up.
inline int32_t Distance(const int32_t* rgb8, uint32_t p, int32_t r, int32_t g, int32_t b) {
    const int32_t* sq = ZELT_FFBPpower2;
    const int32_t* c = rgb8 + 3 * p;
    return sq[c[0] - r] + sq[c[1] - g] + sq[c[2] - b];
}
} // namespace

const int32_t* ZELT_FFBPpower2 = FFBPpower2.v + 256;

void ZELT_InitFFBPpower2() {
    for (int32_t d = -256; d < 256; ++d) FFBPpower2.v[d + 256] = d * d;
    ZELT_FFBPpower2 = FFBPpower2.v + 256;
}

uint32_t ZELT_FastFitBestPen(const ZELT_Palette* palette, int32_t r, int32_t g, int32_t b) {
    if (!palette) return 0;
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
    if (palette->Octree) return ZELT_FFBPOctree(palette->Octree, r, g, b);

    const int32_t* rgb8 = palette->RGB8;
    if (!palette->HashTable) {
        // No search structure: every pen, same metric and tie rule as a bucket.
        const uint32_t count = PaletteCount(palette);
        int32_t best = kFar;
        uint32_t result = 0;
        for (uint32_t p = 0; p < count; ++p) {
            const int32_t d = Distance(rgb8, p, r, g, b);
            if (d < best) {
                result = p;
                if (d == 0) break;
                best = d;
            }
        }
        return result;
    }

    const uint8_t* list = palette->HashTable->List[ColourKey(r, g, b)];
    if (!list) list = palette->HashTable->List[ZELT_HASH_ALLPENS];
    if (list[0] == 0) return list[1];
    int32_t best = kFar;
    uint32_t result = 0;
    for (uint32_t i = 1; i <= uint32_t{list[0]} + 1; ++i) {
        const uint32_t p = list[i];
        const int32_t d = Distance(rgb8, p, r, g, b);
        if (d < best) {
            result = p;
            if (d == 0) break;
            best = d;
        }
    }
    return result;
}
