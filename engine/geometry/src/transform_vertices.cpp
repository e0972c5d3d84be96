// The vertex pass: view position, projection and clip code of every vertex, and for
// environment-mapped objects the environment coordinates from the vertex normals.
#include "transform_private.h"
#include "zelt/transform.h"

namespace {

constexpr uint32_t kNearScale = 0x1500; // the largest perspective factor, 21.0 with 8 fraction bits

// Sum of three wrapping products and an offset, back to an integer by an arithmetic shift.
inline int32_t Row(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t y,
                   uint32_t z) {
    return static_cast<int32_t>(a * x + b * y + c * z + d) >> 14;
}

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Vertices [first, first + count) of the object.
template <bool kNormals> void TransformVertices(ZELT_Entity* object, uint32_t first, uint32_t count) {
    if (!object || !object->Vertices || object->VertexCount == 0) return;
    if (first >= object->VertexCount) return;
    if (count > object->VertexCount - first) count = object->VertexCount - first;
    const Fixed14 f = ToFixed14(object->Matrix);
    const Projection p = CurrentProjection();
    const bool env = kNormals && ZELT_EnvCorrectionTable && ZELT_ArcSineTable;
    // Both tables indexed by a signed offset from their centre.
    const int32_t* correction = env ? ZELT_EnvCorrectionTable + ZELT_ENVCORRECTION_CENTRE : nullptr;
    const int32_t* arcSine = env ? ZELT_ArcSineTable + 128 : nullptr;

    ZELT_Vertex* v = object->Vertices + first;
    for (uint32_t n = count; n != 0; --n, ++v) {
        const uint32_t x = static_cast<uint32_t>(v->ObjX);
        const uint32_t y = static_cast<uint32_t>(v->ObjY);
        const uint32_t z = static_cast<uint32_t>(v->ObjZ);
        const int32_t vx = Row(f.m[0][0], f.m[1][0], f.m[2][0], f.m[3][0], x, y, z);
        const int32_t vy = Row(f.m[0][1], f.m[1][1], f.m[2][1], f.m[3][1], x, y, z);
        const int32_t vz = Row(f.m[0][2], f.m[1][2], f.m[2][2], f.m[3][2], x, y, z);

        int32_t px, py;
        uint8_t code;
        if (vz < p.nearZ) {
            px = Project(vx, kNearScale, 8);
            py = Project(vy, kNearScale, 8);
            code = ZELT_OC_NEAR;
        } else {
            // Vertices past the far plane still project (at most with the table's last
            // entry): only their x and y bits are used.
            const uint32_t factor = PerspectiveFactor(p, vz);
            const int shift = vz < p.precision ? 8 : 16;
            px = Project(vx, factor, shift);
            py = Project(vy, factor, shift);
            code = vz > p.farZ ? ZELT_OC_FAR : 0;
        }
        const int32_t sx = static_cast<int32_t>(static_cast<uint32_t>(p.centreX) + static_cast<uint32_t>(px));
        const int32_t sy = static_cast<int32_t>(static_cast<uint32_t>(p.centreY) + static_cast<uint32_t>(py));
        // The right and bottom bits are only set when left and top are clear; written without
        // branches, as vertices fall on either side of the edges at random.
        code |= (sx < 0 ? ZELT_OC_LEFT : 0) | (((sx >= 0) & (sx >= p.width)) ? ZELT_OC_RIGHT : 0) |
                (sy < 0 ? ZELT_OC_TOP : 0) | (((sy >= 0) & (sy >= p.height)) ? ZELT_OC_BOTTOM : 0);

        v->ViewX = vx;
        v->ViewY = vy;
        v->ViewZ = vz;
        v->ScreenX = sx;
        v->ScreenY = sy;
        v->SparkleBits &= static_cast<uint16_t>(~3u);
        v->Outcode = code;

        if constexpr (kNormals) {
            if (env) {
                // Screen offsets beyond the correction table (-16384..16383) and rotated normal
                // components beyond -128..127 (a matrix that scales) use the tables' end entries.
                int32_t cx = 0, cy = 0;
                if (!(code & ZELT_OC_NEAR)) {
                    cx = correction[Clamp(px, -ZELT_ENVCORRECTION_CENTRE, ZELT_ENVCORRECTION_CENTRE - 1)];
                    cy = correction[Clamp(py, -ZELT_ENVCORRECTION_CENTRE, ZELT_ENVCORRECTION_CENTRE - 1)];
                }
                const uint32_t nx0 = static_cast<uint32_t>(v->NormX);
                const uint32_t ny0 = static_cast<uint32_t>(v->NormY);
                const uint32_t nz0 = static_cast<uint32_t>(v->NormZ);
                const int32_t nx = Row(f.m[0][0], f.m[1][0], f.m[2][0], 0, nx0, ny0, nz0);
                const int32_t ny = Row(f.m[0][1], f.m[1][1], f.m[2][1], 0, nx0, ny0, nz0);
                v->EnvU = arcSine[Clamp(nx, -128, 127)] - cx;
                v->EnvV = arcSine[Clamp(ny, -128, 127)] - cy;
            }
        }
    }
}

} // namespace

void TransformVertexRange(ZELT_Entity* object, bool normals, uint32_t first, uint32_t count) {
    if (normals)
        TransformVertices<true>(object, first, count);
    else
        TransformVertices<false>(object, first, count);
}

void ZELT_TransformObjectV(ZELT_Entity* object) { TransformVertices<false>(object, 0, UINT32_MAX); }

void ZELT_TransformObjectVN(ZELT_Entity* object) { TransformVertices<true>(object, 0, UINT32_MAX); }
