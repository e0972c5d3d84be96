// Texture coordinates from planar, cylindrical and spherical projections.
#include "zelt/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Tri {
    std::array<ZELT_Vertex, 3> v{};
    ZELT_Face face{};
    ZELT_Entity object{};

    Tri(std::array<std::array<int32_t, 3>, 3> corners) {
        for (int k = 0; k < 3; ++k) {
            v[k].ObjX = corners[k][0];
            v[k].ObjY = corners[k][1];
            v[k].ObjZ = corners[k][2];
            face.Corner[k] = &v[k];
        }
        face.Owner = &object;
        object.Type = ZELT_OBJECT;
        object.FaceCount = 1;
        object.Faces = &face;
    }
    std::array<int32_t, 6> Map(std::vector<ZELT_TagItem> tags) {
        tags.push_back({ZELT_TAG_DONE, 0});
        ZELT_MapObject(&object, tags.data());
        std::array<int32_t, 6> uv;
        for (int i = 0; i < 6; ++i) uv[i] = face.CornerUV[i];
        return uv;
    }
};

using UV = std::array<int32_t, 6>;

} // namespace

TEST(Planar, CornerNumbersAlongZAndX) {
    Tri t({{{10, 20, 30}, {-5, 7, 100}, {3, -40, 2}}});
    EXPECT_EQ(t.Map({{ZELT_MO_AXIS, 2}}), (UV{266, 236, 251, 249, 259, 296}));
    EXPECT_EQ(t.Map({{ZELT_MO_AXIS, 0}}), (UV{236, 30, 249, 100, 296, 2}));
    // Along X the first coordinate is divided by the Z size and the second by the Y size.
    const float two = 2.0f, four = 4.0f;
    EXPECT_EQ(t.Map({{ZELT_MO_AXIS, 0},
                     {ZELT_MO_SIZEZ, ZELT_TagPtr(&two)},
                     {ZELT_MO_SIZEY, ZELT_TagPtr(&four)}}),
              (UV{246, 7, 253, 25, 276, 0}));
    // Along Y: (x - cx) / sx and (z - cz) / sz; a negative minimum rounds down to a multiple of
    // 256 (-300 -> -512).
    const float cx = 310.0f;
    EXPECT_EQ(t.Map({{ZELT_MO_AXIS, 1}, {ZELT_MO_CENTERX, ZELT_TagPtr(&cx)}}),
              (UV{212, 30, 197, 100, 205, 2}));
    EXPECT_EQ(MType, ZELT_MT_PLANAR);
    EXPECT_EQ(MCenterX, 310.0f);
    // Absent tags take their defaults again.
    EXPECT_EQ(t.Map({}), (UV{236, 30, 249, 100, 296, 2}));
    EXPECT_EQ(MCenterX, 0.0f);
    EXPECT_EQ(MSizeZ, 1.0f);
}

// Around the Y axis the angle runs from +Z towards +X; one turn is 256 texels per wrap.
TEST(Cylindrical, QuarterTurnsAndWrapWidth) {
    Tri t({{{0, 0, 100}, {100, 5, 0}, {0, 10, -100}}});
    std::vector<ZELT_TagItem> tags = {{ZELT_MO_TYPE, ZELT_MT_CYLINDRICAL}, {ZELT_MO_AXIS, 1}};
    EXPECT_EQ(t.Map(tags), (UV{0, 0, 64, 5, 128, 10}));
    const float two = 2.0f, half = 0.5f;
    tags.push_back({ZELT_MO_WRAPWIDTH, ZELT_TagPtr(&two)});
    tags.push_back({ZELT_MO_SIZEY, ZELT_TagPtr(&half)});
    EXPECT_EQ(t.Map(tags), (UV{0, 0, 128, 10, 256, 20}));
}

// A corner on the axis takes the mean angle of the two others.
TEST(Cylindrical, CornerOnTheAxisTakesTheMean) {
    const std::vector<ZELT_TagItem> tags = {{ZELT_MO_TYPE, ZELT_MT_CYLINDRICAL}, {ZELT_MO_AXIS, 1}};
    Tri last({{{0, 0, 100}, {100, 0, 0}, {0, 7, 0}}});
    EXPECT_EQ(last.Map(tags), (UV{0, 0, 64, 0, 32, 7}));
    Tri middle({{{0, 0, 100}, {0, 7, 0}, {100, 0, 0}}});
    EXPECT_EQ(middle.Map(tags), (UV{0, 0, 32, 7, 64, 0}));
    Tri first({{{0, 7, 0}, {0, 0, 100}, {100, 0, 0}}});
    EXPECT_EQ(first.Map(tags), (UV{32, 7, 0, 0, 64, 0}));
    Tri two({{{0, 7, 0}, {0, 3, 0}, {100, 0, 0}}}); // both others on the axis: the one angle
    EXPECT_EQ(two.Map(tags), (UV{64, 7, 64, 3, 64, 0}));
    Tri all({{{0, 7, 0}, {0, 3, 0}, {0, 0, 0}}});
    EXPECT_EQ(all.Map(tags), (UV{0, 7, 0, 3, 0, 0}));
}

// Corners just either side of the -B direction: the angles continue across the seam instead of
// jumping by a whole turn.
TEST(Cylindrical, FaceAcrossTheSeamStaysContinuous) {
    for (float wrap : {1.0f, 2.0f}) {
        SCOPED_TRACE(wrap);
        Tri t({{{-2, 0, -100}, {2, 0, -100}, {1, 9, -100}}});
        const UV uv = t.Map({{ZELT_MO_TYPE, ZELT_MT_CYLINDRICAL},
                             {ZELT_MO_AXIS, 1},
                             {ZELT_MO_WRAPWIDTH, ZELT_TagPtr(&wrap)}});
        const int32_t lo = std::min({uv[0], uv[2], uv[4]}), hi = std::max({uv[0], uv[2], uv[4]});
        EXPECT_GE(lo, 0);
        EXPECT_LE(lo, 255);
        EXPECT_LE(hi - lo, 4) << uv[0] << " " << uv[2] << " " << uv[4];
        // The corner at -x is on the negative side of the seam, the others beyond +pi.
        EXPECT_LT(uv[2], uv[0]);
    }
}

// Away from the seam the angles equal the double-precision polar angles (atan2 from +B towards
// +A), and the pole angle equals acos(C / R).
TEST(Projections, MatchAPolarReference) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> coord(-1000, 1000);
    const double kTurn = 2 * 3.14159265358979;
    int checked = 0;
    for (int n = 0; n < 2000; ++n) {
        std::array<std::array<int32_t, 3>, 3> c;
        for (auto& p : c)
            for (int32_t& q : p) q = coord(rng);
        // Axis Z: A = x, B = -y, C = z.
        double theta[3], phi[3];
        for (int k = 0; k < 3; ++k) {
            const double a = c[k][0], b = -c[k][1], z = c[k][2];
            theta[k] = std::atan2(a, b);
            phi[k] = std::acos(z / std::sqrt(a * a + b * b + z * z));
        }
        const double lo = std::min({theta[0], theta[1], theta[2]}),
                     hi = std::max({theta[0], theta[1], theta[2]});
        if (hi - lo > 3.0) continue; // across the seam or wider than half a turn
        Tri t(c);
        const UV uv = t.Map({{ZELT_MO_TYPE, ZELT_MT_SPHERICAL}, {ZELT_MO_AXIS, 2}});
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = std::trunc(theta[k] * 256 / kTurn);
            v[k] = std::trunc(phi[k] * 256 / (kTurn / 2));
        }
        const double mu = std::floor(std::min({u[0], u[1], u[2]}) / 256) * 256;
        const double mv = std::floor(std::min({v[0], v[1], v[2]}) / 256) * 256;
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(uv[2 * k], u[k] - mu, 1.0) << "face " << n << " corner " << k;
            ASSERT_NEAR(uv[2 * k + 1], v[k] - mv, 1.0) << "face " << n << " corner " << k;
        }
        ++checked;
    }
    EXPECT_GT(checked, 500);
}

// From the pole: 0 towards +C, pi (256 texels per wrap) towards -C; a corner at the centre takes
// the mean of the others. Corners on the axis take the one angle around it there is.
TEST(Spherical, PoleAnglesAndCentreCorner) {
    Tri t({{{0, 0, 100}, {100, 0, 0}, {0, 0, -100}}});
    EXPECT_EQ(t.Map({{ZELT_MO_TYPE, ZELT_MT_SPHERICAL}, {ZELT_MO_AXIS, 2}}),
              (UV{64, 0, 64, 128, 64, 256}));
    const float two = 2.0f;
    Tri centre({{{0, 0, 100}, {100, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(centre.Map({{ZELT_MO_TYPE, ZELT_MT_SPHERICAL},
                          {ZELT_MO_AXIS, 2},
                          {ZELT_MO_WRAPHEIGHT, ZELT_TagPtr(&two)}}),
              (UV{64, 0, 64, 256, 64, 128}));
}

TEST(SafeAcos, ClampsOutsideTheDomain) {
    EXPECT_EQ(safe_acos(-1.0f), 3.14159274f);
    EXPECT_EQ(safe_acos(-1.5f), 3.14159274f);
    EXPECT_EQ(safe_acos(std::nanf("")), 3.14159274f);
    EXPECT_EQ(safe_acos(1.0f), 0.0f);
    EXPECT_EQ(safe_acos(7.0f), 0.0f);
    EXPECT_EQ(safe_acos(0.5f), std::acos(0.5f));
}

// A size of 0 gives no meaningful U, but the conversion stays defined and V is unaffected.
TEST(Planar, ZeroSizeLeavesTheOtherCoordinate) {
    Tri t({{{10, 20, 30}, {-5, 7, 100}, {0, 0, 2}}});
    const float zero = 0.0f;
    const UV uv = t.Map({{ZELT_MO_AXIS, 2}, {ZELT_MO_SIZEX, ZELT_TagPtr(&zero)}});
    EXPECT_EQ(uv[1], 236);
    EXPECT_EQ(uv[3], 249);
    EXPECT_EQ(uv[5], 256);
}
