// Face dispatch and polygon clipping.
#include "raster_fixture.h"
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/raster.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace rastertest;

namespace {

uint8_t Outcode(int32_t x, int32_t y) {
    return static_cast<uint8_t>((x < 0                   ? ZELT_OC_LEFT
                                 : x >= ZELT_ChunkyWidth ? ZELT_OC_RIGHT
                                                         : 0) |
                                (y < 0                    ? ZELT_OC_TOP
                                 : y >= ZELT_ChunkyHeight ? ZELT_OC_BOTTOM
                                                          : 0));
}

// A screen-space corner with its outcode.
ZELT_Vertex Corner(int32_t x, int32_t y, int32_t texU = 0, int32_t texV = 0) {
    ZELT_Vertex v = Vertex(x, y);
    v.TexU = texU;
    v.TexV = texV;
    v.Outcode = Outcode(x, y);
    return v;
}

// The clip interpolation: p's value moved by the 16.16 fraction t towards q's.
int32_t Moved(int32_t p, int32_t q, int32_t t) {
    return p - static_cast<int32_t>((static_cast<int64_t>(q - p) * t) >> 16);
}

// The view settings the clipper reads, as a case found them: each case starts from the same
// settings whatever the cases before it set (the perspective table's set-up also leaves the
// depth where its factors gain precision behind).
struct ViewSettings {
    int32_t nearDistance = ZELT_NearPlaneDistance, farDistance = ZELT_FarPlaneDistance;
    int32_t nearParam = ZELT_NearPerspectiveParam, farParam = ZELT_FarPerspectiveParam;
    int32_t precision = ZELT_PTPrecisionDecrese;
    void Restore() const {
        ZELT_NearPlaneDistance = nearDistance;
        ZELT_FarPlaneDistance = farDistance;
        ZELT_NearPerspectiveParam = nearParam;
        ZELT_FarPerspectiveParam = farParam;
        ZELT_PTPrecisionDecrese = precision;
    }
};

struct Clip : ::testing::Test {
    Frame frame{200, 200};
    ZELT_Entity owner{};
    std::array<ZELT_Vertex, 3> v{};
    ZELT_Face face{};
    ViewSettings saved;

    void SetUp() override {
        ZELT_RenderTypeMask = 16;
        ZELT_WireColor = 1;
        ZELT_FillColor = 2;
        owner.RenderFlags = 0; // no filler: only the clipper's output is looked at
        face.Owner = &owner;
        face.FaceFlags = ZELT_FF_CLIP;
    }
    void TearDown() override {
        EXPECT_TRUE(frame.GuardsIntact());
        EXPECT_EQ(RenderingTypeClipped, 0);
        ZELT_FreePerspectiveTable();
        saved.Restore();
    }
    void Corners(ZELT_Vertex a, ZELT_Vertex b, ZELT_Vertex c) {
        v = {a, b, c};
        for (int i = 0; i < 3; ++i) face.Corner[i] = &v[i];
    }
    int Drawn() const {
        const std::vector<uint8_t> px = frame.Copy();
        return static_cast<int>(std::count_if(px.begin(), px.end(), [](uint8_t p) { return p; }));
    }
};

TEST_F(Clip, CornerLeftOfTheScreenGivesTwoPieces) {
    Corners(Corner(-20, 50, 0, 0), Corner(100, 20, 120, 10), Corner(100, 150, 60, 200));
    ZELT_RenderFace(&face);
    ASSERT_EQ(VerticesCounter2, 3); // four vertices after the x pass
    EXPECT_EQ(VerticesCounter, 2);  // drawn as two pieces
    // Edge 0 -> 1 starts at the corner moved onto x = 0: t = (-20 << 16) / 120.
    const int32_t t01 = (-20 * 65536) / 120;
    EXPECT_EQ(rcf_tmp2Vertices[0].ScreenX, 0);
    EXPECT_EQ(rcf_tmp2Vertices[0].ScreenY, Moved(50, 20, t01));
    EXPECT_EQ(rcf_tmp2Vertices[0].ScreenY, 46); // 45.0 on the line, rounded by the shift
    EXPECT_EQ(rcf_tmp2Vertices[0].TexU, Moved(0, 120, t01));
    EXPECT_EQ(rcf_tmp2Vertices[1].ScreenX, 100);
    EXPECT_EQ(rcf_tmp2Vertices[2].ScreenX, 100);
    // Edge 2 -> 0 ends at the corner moved onto x = 0 towards corner 2.
    const int32_t t20 = (-20 * 65536) / 120;
    EXPECT_EQ(rcf_tmp2Vertices[3].ScreenX, 0);
    EXPECT_EQ(rcf_tmp2Vertices[3].ScreenY, Moved(50, 150, t20));
    EXPECT_EQ(rcf_tmp2Vertices[3].TexV, Moved(0, 200, t20));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rcf_tmp2Vertices[i].Outcode & 0x0F, 0) << i;

    // The pieces fill the visible quadrilateral, in the wire mode as well.
    ZELT_RenderTypeMask = 0;
    ZELT_RenderFace(&face);
    EXPECT_NEAR(Drawn(), 100 * (21 + 130) / 2, 250); // the trapezoid x = 0 .. 100
    EXPECT_NE(frame.At(0, 56), 0);
    EXPECT_EQ(frame.At(101, 56), 0);
}

TEST_F(Clip, EdgeCrossingBothSidesGivesBothPoints) {
    Corners(Corner(-50, 100), Corner(250, 140), Corner(100, 10));
    RenderClipFace(&face);
    ASSERT_GE(VerticesCounter2, 1);
    const int32_t tStart = (-50 * 65536) / 300;        // corner 0 onto x = 0
    const int32_t tEnd = ((250 - 199) * 65536) / -300; // corner 1 onto x = 199, towards 0
    EXPECT_EQ(rcf_tmp2Vertices[0].ScreenX, 0);
    EXPECT_EQ(rcf_tmp2Vertices[0].ScreenY, Moved(100, 140, tStart));
    EXPECT_EQ(rcf_tmp2Vertices[1].ScreenX, 199);
    EXPECT_EQ(rcf_tmp2Vertices[1].ScreenY, Moved(140, 100, tEnd));
    EXPECT_EQ(VerticesCounter2, 4); // then 199 on edge 1 -> 2, corner 2, 0 on edge 2 -> 0
    EXPECT_EQ(rcf_tmp2Vertices[2].ScreenX, 199);
    EXPECT_EQ(rcf_tmp2Vertices[3].ScreenX, 100);
    EXPECT_EQ(rcf_tmp2Vertices[4].ScreenX, 0);
}

TEST_F(Clip, NearCornerIsProjectedWithTheNearFactor) {
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 200, 1000), 1u);
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = 1000;
    ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
    ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1000]);
    ASSERT_EQ(ZELT_NearPerspectiveParam, 0x1500);
    auto viewCorner = [](int32_t x, int32_t y, int32_t z, int32_t env, int32_t tex) {
        ZELT_Vertex c{};
        c.ViewX = x;
        c.ViewY = y;
        c.ViewZ = z;
        const int32_t f = z < 1 ? 0x1500 : static_cast<int32_t>(ZELT_PerspectiveTable[z]);
        const int s = z < 1 || z < ZELT_PTPrecisionDecrese ? 8 : 16;
        c.ScreenX = 100 + ((x * f) >> s);
        c.ScreenY = 100 + ((y * f) >> s);
        c.Outcode =
            static_cast<uint8_t>(Outcode(c.ScreenX, c.ScreenY) | (z < 1 ? ZELT_OC_NEAR : 0));
        c.EnvU = c.EnvV = env;
        c.TexU = c.TexV = tex;
        return c;
    };
    Corners(viewCorner(-20, 10, -10, 40, 10), viewCorner(600, -300, 100, 200, 250),
            viewCorner(-200, 800, 200, 120, 90));
    tmpClipVertices = rcf_tmpVertices;
    tmpClipEnd = rcf_tmpVertices + ZELT_CLIP_VERTICES;
    VerticesCounter = -1;
    rcf_ZClipEdge(face.Corner[0], face.Corner[1]);
    rcf_ZClipEdge(face.Corner[1], face.Corner[2]);
    rcf_ZClipEdge(face.Corner[2], face.Corner[0]);
    ASSERT_EQ(VerticesCounter, 3); // two new vertices and the two far corners

    const int32_t* correction = ZELT_EnvCorrectionTable + ZELT_ENVCORRECTION_CENTRE;
    struct Expect {
        int slot;
        const ZELT_Vertex &near, &other;
    } cases[] = {{0, v[0], v[1]}, {3, v[0], v[2]}};
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.slot);
        const int32_t t = ((e.near.ViewZ - 1) * 65536) / (e.other.ViewZ - e.near.ViewZ);
        const int32_t sx = (Moved(e.near.ViewX, e.other.ViewX, t) * 0x1500) >> 8;
        const int32_t sy = (Moved(e.near.ViewY, e.other.ViewY, t) * 0x1500) >> 8;
        const ZELT_Vertex& got = rcf_tmpVertices[e.slot];
        EXPECT_EQ(got.ScreenX, 100 + sx);
        EXPECT_EQ(got.ScreenY, 100 + sy);
        EXPECT_NE(correction[sx], 0);
        EXPECT_EQ(got.EnvU, Moved(e.near.EnvU, e.other.EnvU, t) - correction[sx]);
        EXPECT_EQ(got.EnvV, Moved(e.near.EnvV, e.other.EnvV, t) - correction[sy]);
        EXPECT_EQ(got.TexU, Moved(e.near.TexU, e.other.TexU, t));
        EXPECT_EQ(got.Outcode & 0x0F, Outcode(got.ScreenX, got.ScreenY));
    }
    EXPECT_EQ(rcf_tmpVertices[1].ScreenX, v[1].ScreenX); // copies of the corners in front
    EXPECT_EQ(rcf_tmpVertices[2].ScreenX, v[2].ScreenX);
}

TEST_F(Clip, FaceOutsideNearACornerDrawsNothing) {
    // Beyond different edges (so not rejected before), yet wholly above-left of the screen.
    Corners(Corner(-20, 10), Corner(10, -20), Corner(-20, -20));
    ZELT_RenderTypeMask = 0;
    ZELT_RenderFace(&face);
    EXPECT_EQ(VerticesCounter2, 2); // the x pass leaves three vertices above the screen
    EXPECT_LT(VerticesCounter, 0);  // and the y pass none
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(Clip, SixPlanesGiveNineVerticesAndSevenPieces) {
    // Corner 0 above-left of the screen, corner 1 nearer than the near plane, corner 2 beyond
    // the far plane; new depth vertices project at the centre plus their view position.
    ZELT_NearPlaneDistance = 10;
    ZELT_FarPlaneDistance = 100;
    ZELT_NearPerspectiveParam = 256;
    ZELT_FarPerspectiveParam = 65536;
    ZELT_PTPrecisionDecrese = 0; // the far factor has 16 fraction bits
    ZELT_Vertex a = Corner(-22, -14), b{}, c{};
    a.ViewX = -61, a.ViewY = -57, a.ViewZ = 50;
    b.ViewX = 137, b.ViewY = 31, b.ViewZ = 0, b.Outcode = ZELT_OC_NEAR;
    c.ViewX = -131, c.ViewY = 293, c.ViewZ = 200, c.Outcode = ZELT_OC_FAR;
    Corners(a, b, c);
    ZELT_RenderTypeMask = 0;
    ZELT_RenderFace(&face);
    ASSERT_EQ(VerticesCounter, 7);
    std::array<std::pair<int, int>, 9> polygon;
    for (int i = 0; i < 9; ++i) {
        const ZELT_Vertex& p = rcf_tmpVertices[i];
        EXPECT_TRUE(p.ScreenX >= 0 && p.ScreenX < 200 && p.ScreenY >= 0 && p.ScreenY < 200) << i;
        polygon[i] = {p.ScreenX, p.ScreenY};
    }
    // Every screen edge cuts the polygon: each one holds two of its vertices.
    for (auto onEdge : {+[](int x, int) { return x == 0; }, +[](int x, int) { return x == 199; },
                        +[](int, int y) { return y == 0; }, +[](int, int y) { return y == 199; }})
        EXPECT_EQ(std::count_if(polygon.begin(), polygon.end(),
                                [&](auto p) { return onEdge(p.first, p.second); }),
                  2);
    // The seven pieces cover the polygon's area (shoelace), give or take their edges.
    int64_t twice = 0;
    for (int i = 0; i < 9; ++i) {
        const auto [x0, y0] = polygon[i];
        const auto [x1, y1] = polygon[(i + 1) % 9];
        twice += int64_t{x0} * y1 - int64_t{x1} * y0;
    }
    EXPECT_NEAR(Drawn(), std::abs(twice) / 2, 600);
}

TEST_F(Clip, CornersWhoseOutcodesDisagreeKeepToTheScratchArrays) {
    // Outcodes that disagree with the coordinates (as a damaged scene file can leave them; this
    // face was found by a search) make the y pass ask for ten vertices. It keeps to the nine
    // of its own array: it must not run on into the x pass's array, which it is reading (the two
    // may lie next to each other), and the fan keeps to its seven pieces.
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = 1000;
    ZELT_NearPerspectiveParam = 0x1500;
    ZELT_FarPerspectiveParam = 300;
    auto corner = [](int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t z, uint8_t outcode) {
        ZELT_Vertex c{};
        c.ScreenX = sx, c.ScreenY = sy, c.ViewX = x, c.ViewY = y, c.ViewZ = z, c.Outcode = outcode;
        return c;
    };
    Corners(corner(-276, -290, -162, 286, 712, 0x11), corner(436, 333, 344, -481, 386, 0x23),
            corner(90, -149, 183, -151, 763, 0x0a));
    // The x pass's output, made again by hand.
    tmpClipVertices = rcf_tmpVertices;
    tmpClipEnd = rcf_tmpVertices + ZELT_CLIP_VERTICES;
    VerticesCounter = -1;
    for (int i = 0; i < 3; ++i) rcf_ZClipEdge(face.Corner[i], face.Corner[(i + 1) % 3]);
    tmpClipVertices = rcf_tmp2Vertices;
    tmpClipEnd = rcf_tmp2Vertices + ZELT_CLIP_VERTICES;
    VerticesCounter2 = -1;
    const int32_t lastZ = VerticesCounter;
    for (int32_t i = 0; i <= lastZ; ++i)
        rcf_XClipEdge(&rcf_tmpVertices[i], &rcf_tmpVertices[i == lastZ ? 0 : i + 1]);
    ASSERT_EQ(VerticesCounter2, 7);
    std::vector<int32_t> xPass;
    for (int i = 0; i <= VerticesCounter2; ++i)
        xPass.insert(xPass.end(), {rcf_tmp2Vertices[i].ScreenX, rcf_tmp2Vertices[i].ScreenY});

    ZELT_RenderTypeMask = 0;
    ZELT_RenderFace(&face);
    EXPECT_EQ(VerticesCounter, ZELT_CLIP_VERTICES - 2);
    std::vector<int32_t> after;
    for (int i = 0; i <= VerticesCounter2; ++i)
        after.insert(after.end(), {rcf_tmp2Vertices[i].ScreenX, rcf_tmp2Vertices[i].ScreenY});
    EXPECT_EQ(after, xPass);

    // Whichever way the arrays lie, a pass whose cursor is at the end of its own array writes
    // nothing more, into neither array.
    const ZELT_Vertex a = Corner(10, 10), b = Corner(20, 30);
    struct Pass {
        ZELT_Vertex* array;
        void (*edge)(const ZELT_Vertex*, const ZELT_Vertex*);
    };
    for (const Pass& p : {Pass{rcf_tmp2Vertices, rcf_XClipEdge}, Pass{rcf_tmpVertices, rcf_YClipEdge}}) {
        SCOPED_TRACE(p.array == rcf_tmpVertices ? "y pass" : "x pass");
        for (int i = 0; i < ZELT_CLIP_VERTICES; ++i) rcf_tmpVertices[i].ScreenX = rcf_tmp2Vertices[i].ScreenX = -7;
        tmpClipVertices = tmpClipEnd = p.array + ZELT_CLIP_VERTICES;
        int32_t& counter = p.array == rcf_tmpVertices ? VerticesCounter : VerticesCounter2;
        counter = 4;
        p.edge(&a, &b);
        EXPECT_EQ(counter, 4);
        for (int i = 0; i < ZELT_CLIP_VERTICES; ++i) {
            EXPECT_EQ(rcf_tmpVertices[i].ScreenX, -7) << i;
            EXPECT_EQ(rcf_tmp2Vertices[i].ScreenX, -7) << i;
        }
    }
}

TEST_F(Clip, CornersFarOffScreenStillClipToTheScreen) {
    // The slopes toward a corner 100000 pixels away need more than 16 bits.
    Corners(Corner(-100000, 100), Corner(100, 0), Corner(100, 199));
    ZELT_RenderTypeMask = 0;
    ZELT_RenderFace(&face);
    for (int i = 0; i <= VerticesCounter2; ++i) {
        EXPECT_GE(rcf_tmp2Vertices[i].ScreenY, 0);
        EXPECT_LE(rcf_tmp2Vertices[i].ScreenY, 199);
    }
    EXPECT_NEAR(Drawn(), 101 * 200, 400);
}

TEST_F(Clip, DispatchByRenderType) {
    // Every map and table present; only the listed types have a filler.
    TiledMap tex([](int, int) { return 0x1111; }), env([](int, int) { return 0x2222; }),
        bump([](int, int) { return 0; }, ZELT_MAP_BUMP);
    std::vector<uint8_t> shine(65536, 0x33), trans(65536, 0x44);
    owner.TextureMap = &tex.map;
    owner.EnvMap = &env.map;
    owner.BumpMap = &bump.map;
    owner.TransLUT = trans.data();
    ZELT_ShineLUT = shine.data();
    face.FaceFlags = 0;
    face.CornerUV[0] = 7;
    face.CornerUV[5] = 9;
    for (uint32_t type = 0; type < 16; ++type) {
        for (int32_t mask : {16, 0}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " mask " << mask);
            Corners(Corner(15, 2), Corner(15, 40), Corner(60, 40));
            owner.RenderFlags = type | ZELT_RF_TWOSIDED;
            ZELT_RenderTypeMask = mask;
            frame.Fill(0);
            ZELT_RenderFace(&face);
            const bool filler = type == 1 || type == 2 || type == 3 || type == 4 || type == 6 ||
                                type == 7 || type == 14;
            EXPECT_EQ(Drawn() > 0, mask == 0 || filler);
            // Texture coordinates come from the face for every textured type.
            const bool textured = (type & ZELT_RF_TEXTURE) != 0;
            EXPECT_EQ(v[0].TexU, textured ? 7 : 0);
            EXPECT_EQ(v[2].TexV, textured ? 9 : 0);
        }
    }
    // A clipped piece keeps its own coordinates.
    owner.RenderFlags = 2;
    RenderingTypeClipped = 1;
    Corners(Corner(15, 2), Corner(15, 40), Corner(60, 40));
    ZELT_RenderFace(&face);
    EXPECT_EQ(v[0].TexU, 0);
    ZELT_ShineLUT = nullptr;

    // No owner, or a missing corner: nothing at all.
    frame.Fill(0);
    ZELT_RenderTypeMask = 0;
    face.Corner[1] = nullptr;
    ZELT_RenderFace(&face);
    face.Corner[1] = &v[1];
    face.Owner = nullptr;
    ZELT_RenderFace(&face);
    ZELT_RenderFace(nullptr);
    EXPECT_EQ(Drawn(), 0);
}

} // namespace
