// Face set-up: corner sorting, edge slopes and channel gradients.
#include "raster_fixture.h"
#include "raster_state.h"

#include <algorithm>
#include <array>

using namespace rastertest;

namespace {

// These tests run the face set-up functions on hand-built triangles and compare the edge slopes,
// heights, side and channel gradients with values worked out from the corners. The set-up
// functions leave their results in globals shared by all of them, so a result must be copied
// before the next call. The fixture owns the corners and points the face at them, which lets a
// test change a channel and set up again.
struct EdgeState {
    int32_t xl, dxl, xs1, dxs1, h1, xs2, dxs2, h2, side;
    uint8_t* start;
    bool operator==(const EdgeState&) const = default;
};

EdgeState Capture() {
    return {xl, dxl, xs1, dxs1, h1, xs2, dxs2, h2, Side, StartOfChunky};
}

struct Setup : ::testing::Test {
    Frame frame{64, 48};
    ZELT_Entity owner{};
    ZELT_Face face{};
    std::array<ZELT_Vertex, 3> v{};

    void Corners(ZELT_Vertex a, ZELT_Vertex b, ZELT_Vertex c) {
        // The face points into v rather than at the arguments, so a later change to v[i] reaches
        // the next set-up without another call here.
        v = {a, b, c};
        face.Corner[0] = &v[0];
        face.Corner[1] = &v[1];
        face.Corner[2] = &v[2];
        face.Owner = &owner;
    }
};

TEST_F(Setup, LongEdgeOnTheRight) {
    Corners(Vertex(10, 0), Vertex(0, 10), Vertex(20, 10));
    ASSERT_EQ(CalcRenderFaceParamsA(&face), 0);
    // Slopes are 16.16 steps per row plus one: (20 - 10) << 16 over 10 rows gives 65536 + 1, and
    // the short edge gives -65536 + 1. Side is then 65537 + 65535 = 131072.
    EXPECT_EQ(dxl, 65537);
    EXPECT_EQ(dxs1, -65535);
    EXPECT_EQ(h1, 10);
    EXPECT_EQ(h2, 0);
    EXPECT_EQ(dxs2, 0);
    EXPECT_EQ(Side, 131072);
    EXPECT_EQ(xl, 10 << 16);
    EXPECT_EQ(xs1, 10 << 16);
    EXPECT_EQ(xs2, 0);
    EXPECT_EQ(StartOfChunky, frame.Pixels());

    // The mapped set-up interpolates across w = 20 pixels at t = 256 (b's row is the bottom).
    v[0].EnvU = 100;
    v[1].EnvU = 20;
    v[2].EnvU = 60;
    v[0].EnvV = 5;
    v[1].EnvV = 5;
    v[2].EnvV = 5;
    ASSERT_EQ(CalcRenderFaceParamsB(&face), 0);
    EXPECT_EQ(iuvstd1, ((60 - 100) * 256 - ((20 - 100) << 8)) / 20); // (-10240 + 20480) / 20
    EXPECT_EQ(iuvstd1, 512);
    // The outer gradient follows the long edge from 100 to 60 over 10 rows: -10240 / 10 + 1 =
    // -1023.
    EXPECT_EQ(ouvstd1, ((60 - 100) << 8) / 10 + 1);
    EXPECT_EQ(ouvst1, 100 << 8);
    EXPECT_EQ(iuvstd2, 0);
    // V is the same at the three corners, yet the outer step is 1 because the added one applies to
    // a zero difference too.
    EXPECT_EQ(ouvstd2, 1);
    EXPECT_EQ(ouvst2, 5 << 8);
}

TEST_F(Setup, CornerOrderDoesNotMatter) {
    const ZELT_Vertex corners[3] = {Vertex(13, 4, 10, 200), Vertex(2, 30, 90, 40),
                                    Vertex(40, 17, 250, 7)};
    std::array<int, 3> order{0, 1, 2};
    // The sorted order is set up first as the reference; next_permutation then yields the other
    // five.
    Corners(corners[0], corners[1], corners[2]);
    ASSERT_EQ(CalcRenderFaceParamsB(&face), 0);
    const EdgeState first = Capture();
    const std::array<int32_t, 6> gradients{ouvst1, ouvstd1, iuvstd1, ouvst2, ouvstd2, iuvstd2};
    while (std::next_permutation(order.begin(), order.end())) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        Corners(corners[order[0]], corners[order[1]], corners[order[2]]);
        ASSERT_EQ(CalcRenderFaceParamsB(&face), 0);
        EXPECT_TRUE(Capture() == first);
        EXPECT_EQ((std::array<int32_t, 6>{ouvst1, ouvstd1, iuvstd1, ouvst2, ouvstd2, iuvstd2}),
                  gradients);
    }
    EXPECT_EQ(first.h1, 13);
    EXPECT_EQ(first.h2, 13);
    // The start is the first pixel of the top corner's row: y = 4 in a frame 64 pixels wide. The
    // corner's x is not part of it.
    EXPECT_EQ(first.start, frame.Pixels() + 4 * 64);
}

TEST_F(Setup, FlatTopComparesWithTheSecondShortEdge) {
    Corners(Vertex(30, 5), Vertex(10, 5), Vertex(20, 25));
    ASSERT_EQ(CalcRenderFaceParamsA(&face), 0);
    EXPECT_EQ(h1, 0);
    EXPECT_EQ(dxs1, 0);
    EXPECT_EQ(h2, 20);
    // Sorting leaves (30, 5) on top: the long edge runs from it, the second short edge from
    // (10, 5).
    EXPECT_EQ(xl, 30 << 16);
    EXPECT_EQ(xs2, 10 << 16);
    // Worked out, dxl is -32768 + 1 and dxs2 is 32768 + 1, so Side is 65536.
    EXPECT_EQ(dxl, ((20 - 30) << 16) / 20 + 1);
    EXPECT_EQ(dxs2, ((20 - 10) << 16) / 20 + 1);
    EXPECT_EQ(Side, dxs2 - dxl);
    EXPECT_GT(Side, 0); // long edge on the right
}

TEST_F(Setup, DegenerateFacesAreRejected) {
    // All corners on one row: every set-up rejects the face.
    Corners(Vertex(3, 7), Vertex(30, 7), Vertex(12, 7));
    for (auto setup : {CalcRenderFaceParamsA, CalcRenderFaceParamsB, CalcRenderFaceParamsC,
                       CalcRenderFaceParamsD})
        EXPECT_EQ(setup(&face), 1);
    // The middle corner on the long edge: only the edge set-up accepts it.
    Corners(Vertex(0, 0), Vertex(10, 10), Vertex(20, 20));
    // The width at the middle row is 0 here, and the mapped set-up divides its inner gradients by
    // that width.
    EXPECT_EQ(CalcRenderFaceParamsA(&face), 0);
    for (auto setup : {CalcRenderFaceParamsB, CalcRenderFaceParamsC, CalcRenderFaceParamsD})
        EXPECT_EQ(setup(&face), 1);
}

TEST_F(Setup, VerticalLongEdgeStepsByOne) {
    Corners(Vertex(5, 2), Vertex(30, 20), Vertex(5, 40));
    ASSERT_EQ(CalcRenderFaceParamsA(&face), 0);
    // Both ends have x = 5, so the slope is 0 / 38 and only the added one remains.
    EXPECT_EQ(dxl, 1);
    EXPECT_LT(Side, 0); // long edge on the left
}

TEST_F(Setup, DifferencesKeepTheirLow16BitsInTheShift) {
    // A 40000-pixel difference does not fit the 16.16 slope: the shift keeps its low 16 bits.
    Corners(Vertex(0, 0), Vertex(40000, 5), Vertex(0, 10));
    ASSERT_EQ(CalcRenderFaceParamsA(&face), 0);
    // 40000 << 16 wraps to -1673527296, so the edge steps left although its end lies to the right.
    // The unsigned cast keeps the shift itself well defined.
    EXPECT_EQ(dxs1, static_cast<int32_t>(static_cast<uint32_t>(40000) << 16) / 5 + 1);
}

TEST_F(Setup, TextureSetupReadsTexturesAndBothMappedSetupsAgree) {
    Corners(Vertex(13, 4), Vertex(2, 30), Vertex(40, 17));
    for (int i = 0; i < 3; ++i) {
        v[i].TexU = 17 * i + 3;
        v[i].TexV = 255 - 40 * i;
        v[i].EnvU = 2 * i;
        v[i].EnvV = 9 - i;
    }
    ASSERT_EQ(CalcRenderFaceParamsC(&face), 0);
    const std::array<int32_t, 6> tex{ouvst1, ouvstd1, iuvstd1, ouvst2, ouvstd2, iuvstd2};
    ASSERT_EQ(CalcRenderFaceParamsB(&face), 0);
    const std::array<int32_t, 6> env{ouvst1, ouvstd1, iuvstd1, ouvst2, ouvstd2, iuvstd2};
    ASSERT_EQ(CalcRenderFaceParamsD(&face), 0);
    // D puts the EnvU and EnvV gradients in the first two channels and the TexU and TexV gradients
    // in channels 3 and 4, so each group must equal what B and C gave alone.
    EXPECT_EQ((std::array<int32_t, 6>{ouvst1, ouvstd1, iuvstd1, ouvst2, ouvstd2, iuvstd2}), env);
    EXPECT_EQ((std::array<int32_t, 6>{ouvst3, ouvstd3, iuvstd3, ouvst4, ouvstd4, iuvstd4}), tex);
    // Corner 0 at y = 4 is the top one, so the channels start from its TexU 3 and TexV 255.
    EXPECT_EQ(tex[0], 3 << 8);
    EXPECT_EQ(tex[3], 255 << 8);
}

} // namespace
