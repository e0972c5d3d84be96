// Bare colour tables: shine, transparency (tint and blend), mix and add tables. Each entry is
// the palette's nearest pen to a colour computed in integers, truncating as it goes.
#include "colour_private.h"

// Precomputes colour arithmetic as pen tables. Each builder splits the palette's 256 pens by
// channel, allocates a table, works out one colour per entry and passes it through Pen to the
// palette search. The transparency builder stores its table in the entity, while the others hand
// theirs to the caller.
uint8_t* ZELT_ShineLUT = nullptr;

namespace {
// The memory arrives uncleared, so a builder must write every entry before it returns the table.
uint8_t* NewTable(size_t bytes) {
    return static_cast<uint8_t*>(ZELT_AllocVec(bytes, ZELT_MEMF_ANY));
}

inline uint8_t Pen(const ZELT_Palette* palette, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint8_t>(ZELT_FastFitBestPen(palette, r, g, b));
}
} // namespace

uint8_t* ZELT_PrecalcShineLUT(const ZELT_Palette* palette, int32_t offset) {
    PenComponents pc;
    if (!ReadPenComponents(palette, pc)) return nullptr;
    uint8_t* t = NewTable(ZELT_LUT_BYTES);
    if (!t) return nullptr;
    const auto& [R, G, B] = pc.C;
    // The 64-bit level keeps l + R[p] - offset from overflowing for an extreme offset. With offset
    // 128, level 138 adds 10, so a channel of 250 becomes 260 and is clamped to 255.
    for (int64_t l = 0; l < 256; ++l)
        for (int p = 0; p < 256; ++p)
            t[l * 256 + p] = Pen(palette, Clamp255(l + R[p] - offset), Clamp255(l + G[p] - offset),
                                 Clamp255(l + B[p] - offset));
    return t;
}

uint8_t* ZELT_PrecalcTransLUT(ZELT_Entity* object, const ZELT_Palette* palette) {
    if (!object || !palette) return nullptr;
    ZELT_FreeVec(object->TransLUT);
    // Cleared at once, so the early return for an unsuitable palette leaves null rather than a
    // released pointer.
    object->TransLUT = nullptr;
    PenComponents pc;
    if (!ReadPenComponents(palette, pc)) return nullptr;

    // a: share of the destination (0 opaque object, 255 invisible); k: share of the object.
    const int32_t a = static_cast<int32_t>(object->Color >> 24);
    // Since a + k is 255, the two truncated shares can't sum above 255 and need no clamp.
    const int32_t k = 255 - a;
    const int32_t colour[3] = {static_cast<int32_t>((object->Color >> 16) & 0xFF),
                               static_cast<int32_t>((object->Color >> 8) & 0xFF),
                               static_cast<int32_t>(object->Color & 0xFF)};
    uint8_t* t = nullptr;
    switch (object->RenderFlags & ZELT_RF_TYPEMASK) {
    case 1: { // tint: the destination seen through the object's colour
        t = NewTable(ZELT_TINT_BYTES);
        if (!t) break;
        int32_t P[3];
        for (int c = 0; c < 3; ++c) P[c] = colour[c] * k / 255;
        for (int d = 0; d < 256; ++d)
            t[d] = Pen(palette, pc.C[0][d] * a / 255 + P[0], pc.C[1][d] * a / 255 + P[1],
                       pc.C[2][d] * a / 255 + P[2]);
        break;
    }
    case 3:
    case 7: { // blend: source pen (row) over destination pen (column)
        t = NewTable(ZELT_LUT_BYTES);
        if (!t) break;
        int32_t Src[3][256], Dst[3][256];
        // Scaling each pen once keeps the divisions out of the 65536-entry loop. Each share
        // truncates separately: with a = 128, blending 100 over 100 gives 49 + 50 = 99.
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 256; ++p) {
                Dst[c][p] = pc.C[c][p] * a / 255;
                Src[c][p] = pc.C[c][p] * k / 255;
            }
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                t[s * 256 + d] = Pen(palette, Src[0][s] + Dst[0][d], Src[1][s] + Dst[1][d],
                                     Src[2][s] + Dst[2][d]);
        break;
    }
    default:
        break;
    }
    object->TransLUT = t;
    return t;
}

// The weights total 256, so the shift keeps results in range without a clamp. Row and column
// aren't interchangeable: 255 mixed with 0 gives 99, but 0 with 255 gives 155.
uint8_t* ZELT_PrecalcMixLUT(const ZELT_Palette* palette) {
    PenComponents pc;
    if (!ReadPenComponents(palette, pc)) return nullptr;
    uint8_t* t = NewTable(ZELT_LUT_BYTES);
    if (!t) return nullptr;
    const auto& [R, G, B] = pc.C;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            t[i * 256 + j] = Pen(palette, (R[i] * 100 + R[j] * 156) >> 8,
                                 (G[i] * 100 + G[j] * 156) >> 8, (B[i] * 100 + B[j] * 156) >> 8);
    return t;
}

// Channels saturate separately, so 200 + 100 stops at 255 while the other two keep their sums.
uint8_t* ZELT_PrecalcAddLUT(const ZELT_Palette* palette) {
    PenComponents pc;
    if (!ReadPenComponents(palette, pc)) return nullptr;
    uint8_t* t = NewTable(ZELT_LUT_BYTES);
    if (!t) return nullptr;
    const auto& [R, G, B] = pc.C;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            t[i * 256 + j] =
                Pen(palette, Clamp255(R[i] + R[j]), Clamp255(G[i] + G[j]), Clamp255(B[i] + B[j]));
    return t;
}
