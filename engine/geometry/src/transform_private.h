// Fixed-point matrix and projection shared by the vertex and light passes.
#pragma once

#include "view_private.h"
#include "zelt/scene.h"
#include "zelt/view.h"

#include <cstdint>

// The twelve used elements of a matrix with 14 fraction bits, kept unsigned so that the
// products and sums wrap in 32 bits as the engine's arithmetic does.
struct Fixed14 {
    uint32_t m[4][3];
};

inline Fixed14 ToFixed14(const ZELT_Matrix& matrix) {
    Fixed14 f;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const double scaled = static_cast<double>(matrix.m[4 * r + c]) * 16384.0;
            f.m[r][c] = static_cast<uint32_t>(TruncSat<int32_t>(scaled));
        }
    }
    return f;
}

// The projection settings of the frame, read once per object: the loops store int32 fields,
// which could alias the globals and force a reload on every vertex.
struct Projection {
    const uint32_t* table; // null without a perspective table
    int32_t lastIndex;     // highest valid table index
    int32_t precision;     // depths below it use 8 fraction bits, others 16
    int32_t nearZ, farZ;
    int32_t centreX, centreY;
    int32_t width, height;
};

inline Projection CurrentProjection() {
    Projection p;
    p.table = ZELT_PerspectiveTableSize > 0 ? ZELT_PerspectiveTable : nullptr;
    p.lastIndex = p.table ? ZELT_PerspectiveTableSize - 1 : 0;
    p.precision = ZELT_PTPrecisionDecrese;
    p.nearZ = ZELT_NearPlaneDistance;
    p.farZ = ZELT_FarPlaneDistance;
    p.centreX = ZELT_ChunkyWidth2;
    p.centreY = ZELT_ChunkyHeight2;
    p.width = ZELT_ChunkyWidth;
    p.height = ZELT_ChunkyHeight;
    return p;
}

// Perspective factor for depth z. The index is limited to the table: depths past its end
// (beyond the far plane) take the last entry, and a depth below 0 (possible only with a near
// plane at or below 0) takes entry 0.
inline uint32_t PerspectiveFactor(const Projection& p, int32_t z) {
    if (!p.table) return 0;
    const int32_t i = z < 0 ? 0 : (z > p.lastIndex ? p.lastIndex : z);
    return p.table[i];
}

// (c * factor) >> shift with a wrapping 32-bit product and an arithmetic shift.
inline int32_t Project(int32_t c, uint32_t factor, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(c) * factor) >> shift;
}

// The vertex pass over vertices [first, first + count) of an object (count held to the object's
// vertices), with the environment coordinates when `normals`: ZELT_TransformObjectVN or
// ZELT_TransformObjectV on part of the object, so that workers can share one object.
void TransformVertexRange(ZELT_Entity* object, bool normals, uint32_t first, uint32_t count);
