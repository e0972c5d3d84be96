// One frame through the whole per-frame pipeline: the geometry pass, clearing, and drawing with
// clipping and flares.
#include "raster_fixture.h"
#include "zelt/colour.h"
#include "zelt/depth.h"
#include "zelt/raster.h"
#include "zelt/transform.h"

#include <array>

using namespace rastertest;

namespace {

TEST(Pipeline, SquareAcrossTheLeftEdgeHidesTheLightBehindIt) {
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 1000), 1u);
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = 1000;
    ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
    ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1000]);
    const ZELT_TagItem size[] = {{ZELT_XV_WIDTH, 320}, {ZELT_XV_HEIGHT, 200}, {ZELT_TAG_DONE, 0}};
    ZELT_XView* view = ZELT_AllocXView(size);
    ASSERT_NE(view, nullptr);

    // A textured square 200 units ahead, from x = -100 (off the left edge) to x = 50.
    TiledMap texture([](int, int) { return 0x4040; });
    std::array<ZELT_Vertex, 4> v{};
    const int32_t corners[4][2] = {{-100, -40}, {50, -40}, {50, 40}, {-100, 40}};
    for (int i = 0; i < 4; ++i) {
        v[i].ObjX = corners[i][0];
        v[i].ObjY = corners[i][1];
    }
    ZELT_Entity square{};
    square.Type = ZELT_OBJECT;
    square.EntityFlags = ZELT_EF_ACTIVE;
    square.Position[2] = 200;
    square.VertexCount = 4;
    square.Vertices = v.data();
    square.RenderFlags = ZELT_RF_TEXTURE | ZELT_RF_TWOSIDED;
    square.TextureMap = &texture.map;
    std::array<ZELT_Face, 2> faces{};
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) faces[f].Corner[k] = &v[order[f][k]];
        faces[f].Owner = &square;
    }
    square.FaceCount = 2;
    square.Faces = faces.data();

    // Two lights farther away: one behind the square, one beside it.
    SpriteFlare flare;
    ZELT_Entity hidden{}, shown{};
    for (ZELT_Entity* light : {&hidden, &shown}) {
        light->Type = ZELT_LIGHT;
        light->EntityFlags = ZELT_EF_ACTIVE;
        light->Position[2] = 400;
        light->FlareEffect = &flare.effect;
    }
    shown.Position[0] = 120;

    ZELT_Entity camera{};
    ZELT_Scene scene{};
    scene.Camera = &camera;
    scene.FirstEntity = &square;
    square.Next = &hidden;
    hidden.Next = &shown;
    scene.BackColorIndex = 3;
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);

    ZELT_TransformScene(&scene, scene.Camera, view);
    ZELT_ClearXView(&scene, view);
    ZELT_RenderScene(&scene, scene.Camera, view, 1);

    // The square reaches the left edge through the clipper; its right edge lies at 2.18 * 50.
    EXPECT_NE(faces[0].FaceFlags & ZELT_FF_CLIP, 0u);
    const uint8_t* px = view->ChunkyBuffer;
    auto at = [&](int x, int y) { return px[y * 320 + x]; };
    for (int y = 20; y < 180; ++y) EXPECT_EQ(at(0, y), 0x40) << y;
    EXPECT_EQ(at(160, 100), 0x40); // the hidden light's flare is not drawn
    EXPECT_EQ(at(275, 100), 3);
    // The other light's flare sits at its projection: 160 + (120 * 280 >> 8) = 291.
    EXPECT_EQ(shown.ScreenX, 291);
    EXPECT_EQ(at(291, 100), 3 + 0x10);
    int flared = 0;
    for (int i = 0; i < 320 * 200; ++i) flared += px[i] == 3 + 0x10;
    EXPECT_EQ(flared, 8 * 8);

    ZELT_FreeDeepBuffer(&scene);
    ZELT_FreeXView(view);
    ZELT_FreePerspectiveTable();
}

} // namespace
