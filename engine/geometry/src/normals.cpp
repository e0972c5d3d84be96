// Vertex normals from face normals.
#include "zelt/normals.h"

#include <cmath>
#include <initializer_list>

namespace {

// Turns an object's triangles into averaged vertex normals. Each face whose three corners resolve
// to entries of the vertex array adds its normal to the accumulators of those vertices, held in a
// temporary array parallel to the vertices. A final pass writes the negated means back as integers
// scaled to 127.
struct NormalSum {
    float x, y, z;
    uint32_t count;
};

// Position of `v` in the array of `count` vertices at `base`, or -1 when it lies outside.
int64_t VertexIndex(const ZELT_Vertex* v, const ZELT_Vertex* base, uint32_t count) {
    // Unsigned subtraction makes a pointer below the base wrap to a huge offset, so the single
    // upper-bound test covers both ends.
    const uintptr_t off = reinterpret_cast<uintptr_t>(v) - reinterpret_cast<uintptr_t>(base);
    if (!v || off % sizeof(ZELT_Vertex) != 0 || off / sizeof(ZELT_Vertex) >= count) return -1;
    return static_cast<int64_t>(off / sizeof(ZELT_Vertex));
}

// The count must be nonzero. The mean is not renormalized, so diverging faces give a shorter
// normal: a sum of 1.5 over 2 faces gives -95.25, stored as -95.
int32_t Scaled(float sum, uint32_t count) {
    return static_cast<int32_t>(std::trunc(-static_cast<double>(sum) * 127.0 / count));
}

} // namespace

void ZELT_CalcFacesNormal(ZELT_Entity* object) {
    if (!object || !object->Vertices || object->VertexCount == 0) return;
    const uint32_t nv = object->VertexCount;
    ZELT_Vertex* verts = object->Vertices;
    auto* sums = static_cast<NormalSum*>(ZELT_AllocVec(size_t{nv} * sizeof(NormalSum),
                                                       ZELT_MEMF_CLEAR));
    // Without the accumulators the old normals stay untouched.
    if (!sums) return;

    // A null face list only skips this loop; the last pass still zeroes the normals.
    for (uint32_t f = 0; object->Faces && f < object->FaceCount; ++f) {
        const ZELT_Face& face = object->Faces[f];
        const int64_t ia = VertexIndex(face.Corner[0], verts, nv);
        const int64_t ib = VertexIndex(face.Corner[1], verts, nv);
        const int64_t ic = VertexIndex(face.Corner[2], verts, nv);
        if (ia < 0 || ib < 0 || ic < 0) continue;
        const ZELT_Vertex& a = verts[ia];
        const ZELT_Vertex& b = verts[ib];
        const ZELT_Vertex& c = verts[ic];
        // Edges and cross product in single precision. Huge coordinates may overflow the
        // squared length to infinity, which turns the normal into zero, never into NaN.
        const float e1x = static_cast<float>(b.ObjX) - static_cast<float>(a.ObjX);
        const float e1y = static_cast<float>(b.ObjY) - static_cast<float>(a.ObjY);
        const float e1z = static_cast<float>(b.ObjZ) - static_cast<float>(a.ObjZ);
        const float e2x = static_cast<float>(c.ObjX) - static_cast<float>(a.ObjX);
        const float e2y = static_cast<float>(c.ObjY) - static_cast<float>(a.ObjY);
        const float e2z = static_cast<float>(c.ObjZ) - static_cast<float>(a.ObjZ);
        float nx = e1y * e2z - e2y * e1z;
        float ny = e1z * e2x - e2z * e1x;
        float nz = e1x * e2y - e1y * e2x;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Unit length gives large and small faces equal weight. Corners (0,0,0), (10,0,0),
        // (0,10,0) give nz = 100 and len = 100, hence 1, and alone store NormZ = -127.
        if (len != 0.0f) {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        for (int64_t i : {ia, ib, ic}) {
            sums[i].x += nx;
            sums[i].y += ny;
            sums[i].z += nz;
            // Zero-area faces count too, pulling the mean toward zero.
            sums[i].count += 1;
        }
    }

    for (uint32_t i = 0; i < nv; ++i) {
        const NormalSum& s = sums[i];
        if (s.count == 0) {
            verts[i].NormX = verts[i].NormY = verts[i].NormZ = 0;
        } else {
            verts[i].NormX = Scaled(s.x, s.count);
            verts[i].NormY = Scaled(s.y, s.count);
            verts[i].NormZ = Scaled(s.z, s.count);
        }
    }
    ZELT_FreeVec(sums);
}
