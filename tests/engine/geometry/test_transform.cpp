// Vertex, normal and light transformation with the programs' projection (40 degrees, 320 x 256,
// near plane 1, far plane 64000).
#include "zelt/depth.h"
#include "zelt/matrix.h"
#include "zelt/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 320, kH = 256;
// With these settings the entry at depth 438 is 256: a scale of exactly 1.0 with 8 fraction
// bits, so a vertex there lands at (160 + x, 128 + y).
constexpr int32_t kUnitZ = 438;

struct Transform : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(ZELT_PrecalcArcSineTable(), 1u);
        ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, kW, 64000), 1u);
        ASSERT_EQ(ZELT_PerspectiveTable[kUnitZ], 256u);
        ZELT_NearPlaneDistance = 1;
        ZELT_FarPlaneDistance = 64000;
        ZELT_ChunkyWidth = kW;
        ZELT_ChunkyHeight = kH;
        ZELT_ChunkyWidth2 = kW / 2;
        ZELT_ChunkyHeight2 = kH / 2;
    }
    void TearDown() override {
        ZELT_FreePerspectiveTable();
        ZELT_FreeArcSineTable();
        ZELT_ChunkyWidth = ZELT_ChunkyHeight = ZELT_ChunkyWidth2 = ZELT_ChunkyHeight2 = 0;
        ZELT_NearPlaneDistance = ZELT_FarPlaneDistance = 0;
        ZELT_Chunky = nullptr;
    }
};

// A matrix that scales by s (identity for 1).
ZELT_Matrix Scale(float s) {
    ZELT_Matrix m;
    IdentityMatrix(&m);
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

struct Obj {
    std::vector<ZELT_Vertex> verts;
    ZELT_Entity e{};
    explicit Obj(size_t n, const ZELT_Matrix& m = Scale(1)) : verts(n) {
        e.Type = ZELT_OBJECT;
        e.EntityFlags = ZELT_EF_ACTIVE;
        e.VertexCount = static_cast<uint32_t>(n);
        e.Vertices = verts.data();
        e.Matrix = m;
    }
    ZELT_Vertex& At(size_t i, int32_t x, int32_t y, int32_t z) {
        verts[i].ObjX = x;
        verts[i].ObjY = y;
        verts[i].ObjZ = z;
        return verts[i];
    }
};

} // namespace

TEST_F(Transform, DepthPlanesAndScreenEdges) {
    struct Case {
        int32_t x, y, z;
        uint8_t code;
        int32_t sx, sy;
    };
    constexpr uint8_t L = ZELT_OC_LEFT, R = ZELT_OC_RIGHT, T = ZELT_OC_TOP, B = ZELT_OC_BOTTOM,
                      N = ZELT_OC_NEAR, F = ZELT_OC_FAR;
    const Case cases[] = {
        {0, 0, 1, 0, 160, 128},          // on the near plane: through the table, no near bit
        {10, -3, 1, R, 370, 65},         // entry 1 is clamped to 21.0
        {0, 0, 0, N, 160, 128},          // one unit closer: near
        {10, -3, 0, N | R, 370, 65},     // with the fixed scale 21.0
        {4, 0, -50, N, 244, 128},        // behind the viewer
        {0, 0, 64000, 0, 160, 128},      // on the far plane
        {0, 0, 64001, F, 160, 128},      // one unit beyond
        {100000, 0, 100000, F | R, 160 + 686, 128}, // past the table: its last entry (450)
        {-100000, 0, 70000, F | L, 160 - 687, 128},
        {159, 127, kUnitZ, 0, 319, 255}, // last column and row
        {160, 0, kUnitZ, R, 320, 128},
        {0, 128, kUnitZ, B, 160, 256},
        {-160, -128, kUnitZ, 0, 0, 0},
        {-161, 0, kUnitZ, L, -1, 128},
        {0, -129, kUnitZ, T, 160, -1},
        {-161, 128, kUnitZ, L | B, -1, 256},
        {500, -500, 0, N | R | T, 160 + 10500, 128 - 10500},
    };
    Obj o(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        o.At(i, cases[i].x, cases[i].y, cases[i].z).SparkleBits = 0xFFFF;
    }
    ZELT_TransformObjectV(&o.e);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("vertex " + std::to_string(i));
        const ZELT_Vertex& v = o.verts[i];
        EXPECT_EQ(v.ViewX, c.x);
        EXPECT_EQ(v.ViewY, c.y);
        EXPECT_EQ(v.ViewZ, c.z);
        EXPECT_EQ(v.Outcode, c.code);
        EXPECT_EQ(v.ScreenX, c.sx);
        EXPECT_EQ(v.ScreenY, c.sy);
        EXPECT_EQ(v.SparkleBits, 0xFFFC); // the sparkle state of the frame is cleared
    }
}

TEST_F(Transform, ProjectionFollowsTheFocalLength) {
    // Reference in double precision: offset = c * f / (z + 1), f = 160 / tan(20 degrees); the
    // table at index z holds the factor for depth z + 1. The engine's error is one unit of the
    // factor's precision (8 or 16 fraction bits) times |c|, plus the floor of the shift.
    const double focal = 160.0 / std::tan(20.0 * std::numbers::pi / 180.0);
    Obj o(1);
    for (int32_t z : {20, 21, 100, 437, 438, 439, 440, 1000, 5000, 30000, 63999}) {
        for (int32_t c : {-3000, -77, 1, 250, 12345}) {
            SCOPED_TRACE(std::to_string(c) + " at " + std::to_string(z));
            o.At(0, c, -c, z);
            ZELT_TransformObjectV(&o.e);
            const double want = c * focal / (z + 1);
            const double tol = std::abs(c) / (z < 439 ? 256.0 : 65536.0) + 1.0;
            EXPECT_NEAR(o.verts[0].ScreenX - 160, want, tol);
            EXPECT_NEAR(o.verts[0].ScreenY - 128, -want, tol);
        }
    }
}

TEST_F(Transform, FixedPointMatrixAndWrapping) {
    // A posed object through the whole frame pass, against the float matrix in double.
    ZELT_Entity cam{};
    cam.Position[2] = -500;
    cam.Heading = 8 << 16;
    Obj o(3);
    o.e.Position[0] = 100;
    o.e.Position[1] = -50;
    o.e.Position[2] = 2000;
    o.e.Heading = 30 << 16;
    o.e.Pitch = -12 << 16;
    o.e.Bank = 75 << 16;
    o.At(0, 300, 200, -100);
    o.At(1, -1000, 0, 4000);
    o.At(2, 7, -7, 7);
    ZELT_Scene scene{};
    scene.FirstEntity = &o.e;
    ZELT_XView view{kW, kH, nullptr, nullptr, nullptr, 0};
    ZELT_TransformScene(&scene, &cam, &view);
    const float* m = o.e.Matrix.m;
    for (const ZELT_Vertex& v : o.verts) {
        const double x = v.ObjX, y = v.ObjY, z = v.ObjZ;
        const double tol = (std::abs(x) + std::abs(y) + std::abs(z) + 1) / 16384.0 + 1.0;
        EXPECT_NEAR(v.ViewX, x * m[0] + y * m[4] + z * m[8] + m[12], tol);
        EXPECT_NEAR(v.ViewY, x * m[1] + y * m[5] + z * m[9] + m[13], tol);
        EXPECT_NEAR(v.ViewZ, x * m[2] + y * m[6] + z * m[10] + m[14], tol);
    }

    // Products and sums wrap in 32 bits: 16384 * 200000 = 3276800000 is -1018167296, which
    // shifted down by 14 bits (rounding down) is -62144.
    Obj w(1);
    w.At(0, 200000, -200000, 0);
    ZELT_TransformObjectV(&w.e);
    EXPECT_EQ(w.verts[0].ViewX, -62144);
    EXPECT_EQ(w.verts[0].ViewY, 62144);
}

TEST_F(Transform, LightVisibilityBits) {
    struct Case {
        float x, y, z;
        uint32_t bits;
        bool moved;
        int32_t sx, sy;
    };
    const Case cases[] = {
        {0, 0, 1, ZELT_LF_NEAR, false, 0, 0},          // at the near plane: near
        {500, 0, 0.9f, ZELT_LF_NEAR, false, 0, 0},
        {0, 0, -40, ZELT_LF_NEAR, false, 0, 0},
        {0, 0, 2, 0, true, 160, 128},
        {0, 0, 63999, 0, true, 160, 128},
        {0, 0, 64000, ZELT_LF_FAR, false, 0, 0},       // at the far plane: far
        {9e9f, 9e9f, 1e12f, ZELT_LF_FAR, false, 0, 0}, // beyond any integer depth
        {159.9f, 127.5f, kUnitZ, 0, true, 319, 255},   // coordinates truncate
        {-160.5f, -128.7f, kUnitZ, 0, true, 0, 0},
        {160, 0, kUnitZ, ZELT_LF_RIGHT, true, 320, 128},
        {-161, 0, kUnitZ, ZELT_LF_LEFT, true, -1, 128},
        {0, 128, kUnitZ, ZELT_LF_BOTTOM, true, 160, 256},
        {0, -129, kUnitZ, ZELT_LF_TOP, true, 160, -1},
        {-161, 200, kUnitZ, ZELT_LF_LEFT | ZELT_LF_BOTTOM, true, -1, 328},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z));
        for (uint32_t old : {0x00000000u, 0xFFFFFFFFu, 0x02345678u}) {
            ZELT_Entity light{};
            light.Type = ZELT_LIGHT;
            IdentityMatrix(&light.Matrix);
            light.Matrix.m[12] = c.x;
            light.Matrix.m[13] = c.y;
            light.Matrix.m[14] = c.z;
            light.ScreenX = 77;
            light.ScreenY = 88;
            light.Depth = 99;
            light.LightFlags = old;
            ZELT_TransformLight(&light);
            EXPECT_EQ(light.LightFlags, (old & 0x03FFFFFFu) | c.bits);
            EXPECT_EQ(light.ScreenX, c.moved ? c.sx : 77);
            EXPECT_EQ(light.ScreenY, c.moved ? c.sy : 88);
            EXPECT_EQ(light.Depth, c.moved ? static_cast<int32_t>(c.z) : 99);
        }
    }
}

TEST_F(Transform, EnvironmentCoordinates) {
    // Arc-sine entries: 128 (component 0) is 127, 255 (127) is 58, 0 (-128) is 196.
    // Correction: -offset * 200 / 320, truncated; the table ends at offsets -16384 and 16383.
    struct Case {
        int32_t x, y, z;
        int32_t nx, ny, nz;
        int32_t u, v;
    };
    const Case cases[] = {
        {0, 0, kUnitZ, 0, 0, 127, 127, 127},       // centre, facing the viewer
        {0, 50, kUnitZ, 0, 0, 127, 127, 127 + 31},  // on the centre line: no x correction
        {-160, 0, kUnitZ, 0, 0, 127, 127 - 100, 127},
        {0, 0, kUnitZ, 127, 0, 0, 58, 127},         // normal along x
        {0, 0, kUnitZ, 0, -127, 0, 127, 196},       // index 1 is 196 as well
        {10, -3, 0, 0, 0, 127, 127, 127},           // near: no correction
        {20000, -30000, kUnitZ, 0, 0, 127, 127 + 10239, 127 - 10240}, // offsets clamped
    };
    Obj o(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        ZELT_Vertex& v = o.At(i, cases[i].x, cases[i].y, cases[i].z);
        v.NormX = cases[i].nx;
        v.NormY = cases[i].ny;
        v.NormZ = cases[i].nz;
    }
    ZELT_TransformObjectVN(&o.e);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_EQ(o.verts[i].EnvU, cases[i].u);
        EXPECT_EQ(o.verts[i].EnvV, cases[i].v);
    }
    EXPECT_EQ(o.verts[5].Outcode, ZELT_OC_NEAR | ZELT_OC_RIGHT);

    // A matrix that scales by 4 turns the normals into components beyond the table: the ends
    // of the arc-sine table are used.
    Obj s(1, Scale(4));
    ZELT_Vertex& v = s.At(0, 0, 0, 110); // view depth 440
    v.NormX = 127;
    v.NormY = -127;
    ZELT_TransformObjectVN(&s.e);
    EXPECT_EQ(s.verts[0].EnvU, 58);
    EXPECT_EQ(s.verts[0].EnvV, 196);
}

TEST_F(Transform, FramePassPicksEntitiesAndFillsTheDeepBuffer) {
    // Objects are posed at the unit depth by their Position; the camera sits at the origin.
    Obj plain(3), env(1), empty(1), idle(1);
    plain.At(0, 10, 10, 0);
    plain.At(1, 10, 50, 0);
    plain.At(2, 50, 50, 0);
    ZELT_Face face{};
    face.Corner[0] = &plain.verts[0];
    face.Corner[1] = &plain.verts[1];
    face.Corner[2] = &plain.verts[2];
    face.Owner = &plain.e;
    plain.e.Faces = &face;
    plain.e.FaceCount = 1;
    env.At(0, 0, 0, 0).NormZ = 127;
    env.e.RenderFlags = ZELT_RF_ENVIRONMENT;
    env.e.Type = ZELT_MORPHOBJECT;
    plain.verts[0].EnvU = 1234;          // not environment-mapped: left alone
    empty.e.VertexCount = 0;             // has an array but no vertices: skipped
    empty.verts[0].Outcode = 0xAA;
    idle.e.EntityFlags = 0;              // inactive: skipped
    idle.verts[0].Outcode = 0xBB;
    ZELT_Entity light{};
    light.Type = ZELT_LIGHT;
    light.EntityFlags = ZELT_EF_ACTIVE;
    for (ZELT_Entity* e : {&plain.e, &env.e, &empty.e, &idle.e, &light}) e->Position[2] = kUnitZ;
    light.Position[0] = -20;

    ZELT_Scene scene{};
    ZELT_Entity* order[] = {&light, &plain.e, &env.e, &empty.e, &idle.e};
    scene.FirstEntity = order[0];
    for (size_t i = 0; i + 1 < std::size(order); ++i) order[i]->Next = order[i + 1];
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    uint8_t pixels[64];
    ZELT_XView view{kW, kH, pixels, nullptr, nullptr, 0};
    ZELT_ChunkyWidth = 0;
    ZELT_Entity cam{};
    ZELT_TransformScene(&scene, &cam, &view);

    EXPECT_EQ(ZELT_ChunkyWidth, kW);
    EXPECT_EQ(ZELT_ChunkyHeight2, kH / 2);
    EXPECT_EQ(ZELT_Chunky, pixels);
    EXPECT_EQ(plain.verts[2].ScreenX, 210);
    EXPECT_EQ(plain.verts[0].EnvU, 1234);
    EXPECT_EQ(env.verts[0].EnvU, 127);
    EXPECT_EQ(empty.verts[0].Outcode, 0xAA);
    EXPECT_EQ(idle.verts[0].Outcode, 0xBB);
    EXPECT_EQ(light.ScreenX, 140);
    EXPECT_EQ(light.Depth, kUnitZ);
    // The face (key 3 * 438 >> 2 = 328) and the light (key 328) are both in, sorted.
    ASSERT_EQ(scene.DeepCount, 2);
    EXPECT_EQ(scene.DeepBuffer[0].Key, 328);
    EXPECT_EQ(scene.DeepBuffer[1].Key, 328);
    ZELT_FreeDeepBuffer(&scene);
}
