// Clearing the frame: background modes and the environment background's sampling.
#include "zelt/texture.h"
#include "zelt/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A 256 x 256 colour map in the half-swapped layout, pen(row, column) given by `pen`.
template <class F> std::vector<uint16_t> MakeTexels(F pen) {
    std::vector<uint16_t> texels(65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
            texels[(r * 256 + c) ^ 0x8000] = static_cast<uint16_t>(pen(r, c) * 257);
    return texels;
}

struct Background : ::testing::Test {
    std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 200, 0x5A);
    ZELT_XView view{320, 200, frame.data(), nullptr, nullptr, 0};
    std::vector<uint16_t> texels;
    ZELT_Map map{};
    ZELT_Entity camera{};
    ZELT_Scene scene{};

    void SetUp() override {
        ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 1000), 1u);
        scene.Camera = &camera;
        scene.BackMapRepeat = 1;
        scene.BackColorIndex = 0x1A3;
    }
    void TearDown() override { ZELT_FreePerspectiveTable(); }

    template <class F> void UseMap(F pen) {
        texels = MakeTexels(pen);
        map.Width = map.Height = 256;
        map.Texels = texels.data();
        map.Origin = texels.data() + 0x8000;
        map.MapType = ZELT_MAP_COLOR;
        scene.BackMap = &map;
    }
    uint8_t Centre() const { return frame[100 * 320 + 160]; }
};

TEST_F(Background, ModeZeroFillsWithTheBackgroundPen) {
    scene.SceneFlags = 0x0;
    ZELT_ClearXView(&scene, &view);
    for (uint8_t p : frame) ASSERT_EQ(p, 0xA3);
}

TEST_F(Background, ModesTwoAndThreeKeepThePreviousFrame) {
    for (uint32_t mode : {0x200u, 0x300u}) {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
        scene.SceneFlags = mode | 0x1;
        ZELT_ClearXView(&scene, &view);
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(frame[i], static_cast<uint8_t>(i * 7)) << mode;
    }
}

TEST_F(Background, ModeOneWithoutAUsableMapFillsWithTheBackgroundPen) {
    scene.SceneFlags = 0x100;
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(Centre(), 0xA3);
    // A map of another layout (a sprite) would be read out of its texels.
    UseMap([](int r, int) { return r; });
    map.MapType = ZELT_MAP_SPRITE;
    map.Origin = map.Texels;
    std::memset(frame.data(), 0, frame.size());
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(Centre(), 0xA3);
}

TEST_F(Background, HeadingMovesTheCentreRowAndPitchTheColumn) {
    scene.SceneFlags = 0x100;
    struct Case {
        int32_t heading, pitch;
        int rowPen, columnPen;
    } cases[] = {
        {0, 0, 0, 0},
        {-90 * 65536, 0, 64, 0},
        {90 * 65536, 0, 192, 0},
        {0, -90 * 65536, 0, 64},
        {-180 * 65536, -45 * 65536, 128, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " pitch " << c.pitch);
        camera.Heading = c.heading;
        camera.Pitch = c.pitch;
        UseMap([](int r, int) { return r; });
        ZELT_ClearXView(&scene, &view);
        EXPECT_EQ(Centre(), c.rowPen);
        UseMap([](int, int col) { return col; });
        ZELT_ClearXView(&scene, &view);
        EXPECT_EQ(Centre(), c.columnPen);
    }
}

TEST_F(Background, RepeatAndAngleOfViewSetTheScale) {
    // 40 degrees of a full turn across 320 pixels: 7281 units, 22 per pixel with bank 0.
    scene.SceneFlags = 0x100;
    UseMap([](int r, int) { return r; });
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(frame[100 * 320 + 0], static_cast<uint8_t>((-22 * 160) >> 8)); // row 242
    EXPECT_EQ(frame[100 * 320 + 319], (22 * 159) >> 8);                      // row 13
    // Each row down moves the column the same way.
    UseMap([](int, int col) { return col; });
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(frame[0 * 320 + 160], static_cast<uint8_t>((-22 * 100) >> 8));
    EXPECT_EQ(frame[199 * 320 + 160], (22 * 99 + 1) >> 8);
    // Twice the repeat doubles the step.
    scene.BackMapRepeat = 2;
    camera.Pitch = -90 * 65536;
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(Centre(), 128);
}

TEST_F(Background, BankTurnsThePictureAboutTheCentre) {
    // A bank of 90 degrees swaps the axes: moving right now moves the column.
    scene.SceneFlags = 0x100;
    camera.Bank = 90 * 65536;
    UseMap([](int r, int) { return r; });
    ZELT_ClearXView(&scene, &view);
    EXPECT_EQ(Centre(), 0);
    const uint8_t left = frame[100 * 320 + 100], right = frame[100 * 320 + 220];
    EXPECT_EQ(left, right); // the row does not change along a screen row
    // One screen row down steps the map row by -22 units: row 40 is 60 screen rows above the
    // centre, row 160 as far below it.
    EXPECT_EQ(frame[40 * 320 + 160], (22 * 60) >> 8);                         // row 5
    EXPECT_EQ(frame[160 * 320 + 160], static_cast<uint8_t>((-22 * 60) >> 8)); // row 250
}

TEST_F(Background, PackedStepsCarryTheColumnFraction) {
    // Half a column per pixel, one row per screen row: the column advances every other pixel.
    UseMap([](int r, int c) { return (r * 16 + c) & 0xFF; });
    ZELT_RenderEnvBackgroundA(5 << 8, 3 << 8, 0, 0x80, 0x100, 0, &scene, &view);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int r = (5 + y) & 0xFF, c = (3 + x / 2) & 0xFF;
            ASSERT_EQ(frame[y * 320 + x], (r * 16 + c) & 0xFF) << x << "," << y;
        }
}

// The row loop takes eight pixels at a time with the 64-bit steps split into halves and their
// carries, and where a texel covers many pixels stores whole blocks from the texels at their
// ends: every pixel must be the one a plain 64-bit walk gives, for steps whose low halves carry
// often, for steps of a magnified map (on both sides of the bounds within which a block's ends
// decide it) and for widths around the group and block sizes.
TEST(BackgroundWalk, EveryPixelIsTheOneOfThePlainWalk) {
    const std::vector<uint16_t> texels = MakeTexels([](int r, int c) { return (r * 7 + c * 13) & 0xFF; });
    ZELT_Map map{};
    map.Width = map.Height = 256;
    map.Texels = const_cast<uint16_t*>(texels.data());
    map.Origin = map.Texels + 0x8000;
    map.MapType = ZELT_MAP_COLOR;
    // The pens as a plane of bytes too, which the loop reads when the map has one.
    std::vector<uint8_t> pens(65536);
    for (size_t k = 0; k < pens.size(); ++k) pens[k] = static_cast<uint8_t>(texels[k] >> 8);
    ZELT_Scene scene{};
    scene.BackMap = &map;
    const auto pack = [](int32_t u, int32_t v) {
        const uint32_t hi = ror_u(8, static_cast<uint32_t>(v));
        return uint64_t{hi} << 32 | ((hi & 0xFFFF0000u) | (static_cast<uint32_t>(u) & 0xFFFFu));
    };
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t width : {1u, 7u, 8u, 9u, 16u, 23u, 31u, 643u}) {
        for (int round = 0; round < 24; ++round) {
            map.Pens = round % 2 ? pens.data() : nullptr;
            SCOPED_TRACE(testing::Message() << "width " << width << ", round " << round);
            const auto u0 = static_cast<int32_t>(next()), v0 = static_cast<int32_t>(next());
            // Small steps first, then steps of any size.
            const auto step = [&](int shift) { return static_cast<int32_t>(next()) >> shift; };
            const int shift = std::array{20, 0, 26, 24, 28, 16}[round / 2 % 6];
            int32_t dudx = step(shift), dvdx = step(shift), dudy = step(shift), dvdy = step(shift);
            if (round >= 12) {
                // Steps at the bounds of a magnified map (16 texels a pixel), and steps that go
                // once round the map in fifteen pixels, so that a block's two ends read the
                // same texel with others between them.
                const int32_t bound[] = {-4097, -4096, 4096, 4097, 4369, -4369, 4370, -4370};
                dudx = bound[next() >> 29];
                dvdx = bound[next() >> 29];
                if (round % 4 == 0) dudx = step(26);
                if (round % 4 == 1) dvdx = step(26);
            }
            const uint32_t height = 5;
            std::vector<uint8_t> frame(size_t{width} * height, 0);
            ZELT_XView view{width, height, frame.data(), nullptr, nullptr, 0};
            ZELT_RenderEnvBackgroundA(u0, v0, dudx, dvdx, dudy, dvdy, &scene, &view);
            uint64_t row = pack(u0, v0);
            const uint64_t dx = pack(dudx, dvdx), dy = pack(dudy, dvdy);
            for (uint32_t y = 0; y < height; ++y, row += dy) {
                uint64_t p = row;
                for (uint32_t x = 0; x < width; ++x, p += dx) {
                    const auto i = static_cast<int16_t>((p & 0xFF00u) | ((p >> 32) & 0xFFu));
                    ASSERT_EQ(frame[y * width + x], map.Origin[i] >> 8) << x << "," << y;
                }
            }
        }
    }
}

// A part of the frame cleared under skip bits: inside the rectangle, the pixels whose bit is
// clear get what a whole clear gives them, and every other pixel keeps its pen; for the flat pen,
// the environment background (with and without a pen plane) and a mode that keeps the frame.
TEST_F(Background, PartUnderSkipBitsIsTheWholeClearThere) {
    UseMap([](int r, int c) { return (r * 5 + c * 3) & 0xFF; });
    std::vector<uint8_t> pens(65536);
    for (size_t k = 0; k < pens.size(); ++k) pens[k] = static_cast<uint8_t>(texels[k] >> 8);
    camera.Heading = 37 << 16;
    camera.Bank = 11 << 16;
    const int32_t stride = 48;
    std::vector<uint8_t> skip(size_t{stride} * 200);
    uint32_t seed = 7;
    for (uint8_t& b : skip) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (size_t k = 0; k < 64; ++k) skip[k * 37 % skip.size()] = 0; // some whole groups open
    struct Rect {
        int32_t left, top, right, bottom;
    };
    for (uint32_t flags : {0x000u, 0x100u, 0x200u})
        for (bool withPens : {false, true})
            for (Rect r : {Rect{0, 0, 320, 200}, Rect{3, 17, 301, 18}, Rect{-5, 190, 400, 300},
                           Rect{160, 100, 161, 101}}) {
                SCOPED_TRACE(testing::Message() << "flags " << flags << (withPens ? ", pens" : "")
                                                << ", left " << r.left << ", top " << r.top);
                scene.SceneFlags = flags;
                map.Pens = withPens ? pens.data() : nullptr;
                std::fill(frame.begin(), frame.end(), 0x5A);
                ZELT_ClearXView(&scene, &view);
                const std::vector<uint8_t> whole = frame;
                std::fill(frame.begin(), frame.end(), 0x5A);
                ZELT_ClearXViewPart(&scene, &view, r.left, r.top, r.right, r.bottom, skip.data(),
                                    stride);
                for (int32_t y = 0; y < 200; ++y)
                    for (int32_t x = 0; x < 320; ++x) {
                        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                                        !((skip[y * stride + (x >> 3)] >> (x & 7)) & 1);
                        ASSERT_EQ(frame[y * 320 + x], in ? whole[y * 320 + x] : 0x5A) << x << "," << y;
                    }
            }
}

TEST(Rotate, RightByN) {
    EXPECT_EQ(ror_u(8, 0x000001FFu), 0xFF000001u);
    EXPECT_EQ(ror_u(1, 0x00000001u), 0x80000000u);
    EXPECT_EQ(ror_u(31, 0x80000001u), 0x00000003u);
    EXPECT_EQ(ror_u(0, 0x12345678u), 0x12345678u);
    EXPECT_EQ(ror_s(8, static_cast<int32_t>(0x800001FFu)), static_cast<int32_t>(0xFF800001u));
    EXPECT_EQ(ror_s(4, 0x12345678), static_cast<int32_t>(0x81234567u));
}

} // namespace
