// Vertex normals from faces.
#include "zelt/depth.h"
#include "zelt/normals.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

struct Mesh {
    std::vector<ZELT_Vertex> verts;
    std::vector<ZELT_Face> faces;
    ZELT_Entity object{};

    Mesh(std::initializer_list<std::array<int32_t, 3>> points,
         std::initializer_list<std::array<int, 3>> tris) {
        for (const auto& p : points) {
            ZELT_Vertex v{};
            v.ObjX = p[0];
            v.ObjY = p[1];
            v.ObjZ = p[2];
            v.NormX = v.NormY = v.NormZ = 55; // stale values the call must replace
            verts.push_back(v);
        }
        for (const auto& t : tris) {
            ZELT_Face f{};
            for (int i = 0; i < 3; ++i) f.Corner[i] = &verts[t[i]];
            f.Owner = &object;
            faces.push_back(f);
        }
        object.Type = ZELT_OBJECT;
        object.VertexCount = static_cast<uint32_t>(verts.size());
        object.Vertices = verts.data();
        object.FaceCount = static_cast<uint32_t>(faces.size());
        object.Faces = faces.data();
    }
};

void ExpectNormal(const ZELT_Vertex& v, int32_t x, int32_t y, int32_t z) {
    EXPECT_EQ(v.NormX, x);
    EXPECT_EQ(v.NormY, y);
    EXPECT_EQ(v.NormZ, z);
}

} // namespace

TEST(FaceNormals, FlatSquareFacingTheViewer) {
    // Two triangles in the plane z = 10 with object space = view space and the screen position
    // equal to (x, y): the depth pass keeps both, and the stored normals point away (+z).
    Mesh m({{0, 0, 10}, {0, 8, 10}, {8, 8, 10}, {8, 0, 10}}, {{0, 1, 2}, {0, 2, 3}});
    ZELT_CalcFacesNormal(&m.object);
    for (const ZELT_Vertex& v : m.verts) ExpectNormal(v, 0, 0, 127);

    ZELT_Scene scene{};
    scene.FirstEntity = &m.object;
    m.object.EntityFlags = ZELT_EF_ACTIVE;
    for (ZELT_Vertex& v : m.verts) {
        v.ScreenX = v.ObjX;
        v.ScreenY = v.ObjY;
        v.ViewZ = v.ObjZ;
    }
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 2);
    ZELT_FreeDeepBuffer(&scene);
}

TEST(FaceNormals, UnusedDegenerateAndSharedVertices) {
    // Vertex 4 is used by no face. Face 2 has no area: it adds nothing to vertices 0 and 1 but
    // counts. Vertices 0 and 1 lie on the fold between a face with normal +z and one with +x.
    Mesh m({{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 4}, {9, 9, 9}, {0, 8, 0}},
           {{0, 1, 2}, {0, 3, 1}, {0, 1, 5}});
    ZELT_CalcFacesNormal(&m.object);
    // Face 0: e1 = (0,4,0), e2 = (4,4,0), e1 x e2 = (0,0,-16) -> unit (0,0,-1).
    // Face 1: e1 = (0,0,4), e2 = (0,4,0), e1 x e2 = (-16,0,0) -> unit (-1,0,0).
    // Vertex 0 and 1: sum (-1,0,-1) over three faces: trunc(127/3) = 42.
    ExpectNormal(m.verts[0], 42, 0, 42);
    ExpectNormal(m.verts[1], 42, 0, 42);
    ExpectNormal(m.verts[2], 0, 0, 127);
    ExpectNormal(m.verts[3], 127, 0, 0);
    ExpectNormal(m.verts[4], 0, 0, 0);
    ExpectNormal(m.verts[5], 0, 0, 0); // only the degenerate face uses it
}

TEST(FaceNormals, TiltedFaceIsUnitLengthBeforeScaling) {
    // A face in the plane x + y + z = const, wound so that its normal points towards -(1,1,1):
    // each component is 127 / sqrt(3) = 73.3, truncated to 73.
    Mesh m({{100, 0, 0}, {0, 0, 100}, {0, 100, 0}}, {{0, 1, 2}});
    ZELT_CalcFacesNormal(&m.object);
    for (const ZELT_Vertex& v : m.verts) ExpectNormal(v, 73, 73, 73);
    // The opposite winding flips every component.
    std::swap(m.faces[0].Corner[1], m.faces[0].Corner[2]);
    ZELT_CalcFacesNormal(&m.object);
    for (const ZELT_Vertex& v : m.verts) ExpectNormal(v, -73, -73, -73);
}

TEST(FaceNormals, FailedScratchKeepsOldNormalsAndBadCornersAreIgnored) {
    Mesh m({{0, 0, 0}, {0, 4, 0}, {4, 4, 0}}, {{0, 1, 2}});
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_AllocFailAfter(1);
    ZELT_CalcFacesNormal(&m.object);
    ZELT_AllocFailAfter(0);
    for (const ZELT_Vertex& v : m.verts) ExpectNormal(v, 55, 55, 55);

    // A corner that does not point into the vertex array takes its face out of the sums.
    ZELT_Vertex stray{};
    m.faces[0].Corner[2] = &stray;
    ZELT_CalcFacesNormal(&m.object);
    for (const ZELT_Vertex& v : m.verts) ExpectNormal(v, 0, 0, 0);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_CalcFacesNormal(nullptr);
}
