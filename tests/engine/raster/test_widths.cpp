// Whole frames at today's screen widths against the same frame at 640 pixels: the geometry pass,
// clearing and drawing of a scene must give the same picture at every width, only finer. Two
// scenes: a floor cut by a near far plane (1000), and a small face in front of a large far one
// (far plane 64000).
#include "raster_fixture.h"
#include "zelt/depth.h"
#include "zelt/raster.h"
#include "zelt/transform.h"

#include <array>
#include <memory>
#include <string>

using namespace rastertest;

namespace {

constexpr uint8_t kBack = 3;

// A flat quadrilateral of two two-sided triangles filled with one pen (a constant texture).
struct Quad {
    TiledMap texture;
    std::array<ZELT_Vertex, 4> v{};
    std::array<ZELT_Face, 2> faces{};
    ZELT_Entity entity{};

    Quad(uint8_t pen, const std::array<std::array<int32_t, 3>, 4>& corners)
        : texture([pen](int, int) { return pen * 257; }) {
        for (int i = 0; i < 4; ++i) {
            v[i].ObjX = corners[i][0];
            v[i].ObjY = corners[i][1];
            v[i].ObjZ = corners[i][2];
        }
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 3; ++k) faces[f].Corner[k] = &v[order[f][k]];
            faces[f].Owner = &entity;
        }
        entity.Type = ZELT_OBJECT;
        entity.EntityFlags = ZELT_EF_ACTIVE;
        entity.VertexCount = 4;
        entity.Vertices = v.data();
        entity.FaceCount = 2;
        entity.Faces = faces.data();
        entity.RenderFlags = ZELT_RF_TEXTURE | ZELT_RF_TWOSIDED;
        entity.TextureMap = &texture.map;
    }
};

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> pens;
    uint8_t At(int32_t x, int32_t y) const { return pens[static_cast<size_t>(y) * width + x]; }
};

// Renders the scene's quads (first in list order) at `width` x width * 10 / 16 with the
// programs' set-up: angle of view 40, a table of 64000 entries, near plane 1.
Picture Render(const std::vector<Quad*>& quads, int32_t width, int32_t farPlane) {
    const int32_t height = width * 10 / 16;
    EXPECT_EQ(ZELT_PrecalcPerspectiveTable(40, static_cast<uint32_t>(width), 64000), 1u);
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = farPlane;
    ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
    ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[farPlane]);
    const ZELT_TagItem size[] = {
        {ZELT_XV_WIDTH, ZELT_TagInt(width)}, {ZELT_XV_HEIGHT, ZELT_TagInt(height)}, {ZELT_TAG_DONE, 0}};
    std::unique_ptr<ZELT_XView, void (*)(ZELT_XView*)> view(ZELT_AllocXView(size), ZELT_FreeXView);
    EXPECT_NE(view, nullptr);

    ZELT_Entity camera{};
    ZELT_Scene scene{};
    scene.Camera = &camera;
    scene.BackColorIndex = kBack;
    ZELT_Entity** link = &scene.FirstEntity;
    for (Quad* q : quads) {
        q->entity.Next = nullptr;
        *link = &q->entity;
        link = &q->entity.Next;
    }
    EXPECT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    ZELT_TransformScene(&scene, scene.Camera, view.get());
    ZELT_ClearXView(&scene, view.get());
    ZELT_RenderScene(&scene, scene.Camera, view.get(), 1);
    ZELT_FreeDeepBuffer(&scene);
    ZELT_FreePerspectiveTable();
    const uint8_t* px = view->ChunkyBuffer;
    return {width, height, {px, px + static_cast<size_t>(width) * height}};
}

// Share of the wide picture's pixels whose pen differs from the 640 picture's at the same
// place (nearest sample of the 640 picture).
double Mismatch(const Picture& wide, const Picture& ref) {
    int64_t differ = 0;
    for (int32_t y = 0; y < wide.height; ++y)
        for (int32_t x = 0; x < wide.width; ++x) {
            const int32_t rx = static_cast<int32_t>(int64_t{x} * ref.width / wide.width);
            const int32_t ry = static_cast<int32_t>(int64_t{y} * ref.height / wide.height);
            differ += wide.At(x, y) != ref.At(rx, ry);
        }
    return static_cast<double>(differ) / (static_cast<double>(wide.width) * wide.height);
}

int64_t Count(const Picture& p, uint8_t pen) {
    int64_t n = 0;
    for (uint8_t q : p.pens) n += q == pen;
    return n;
}

constexpr int32_t kWidths[] = {729, 1001, 1920, 3840};

TEST(Widths, FloorCutByANearFarPlaneKeepsItsShape) {
    // A floor below the eye from depth 300 to 3000; the far plane at 1000 cuts it along a line
    // across the screen. From width 729 up the far factor has 8 fraction bits.
    Quad floor(0x40, {{{-900, 60, 300}, {900, 60, 300}, {900, 60, 3000}, {-900, 60, 3000}}});
    const Picture ref = Render({&floor}, 640, 1000);
    // At 640 the floor ends at the far plane: the row below 60 * 879.2 / 1001 pixels under the
    // centre is floor, the row above it background.
    const int32_t horizon = 200 + 60 * 879 / 1001;
    EXPECT_EQ(ref.At(320, horizon + 1), 0x40);
    EXPECT_EQ(ref.At(320, horizon - 2), kBack);
    const double share = static_cast<double>(Count(ref, 0x40)) / (640.0 * 400.0);
    EXPECT_GT(share, 0.2);
    for (int32_t w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const Picture wide = Render({&floor}, w, 1000);
        EXPECT_LT(Mismatch(wide, ref), 0.01);
        const double wideShare = static_cast<double>(Count(wide, 0x40)) / (double(w) * wide.height);
        EXPECT_NEAR(wideShare, share, 0.01);
    }
}

TEST(Widths, FarFaceStaysBehindANearerOne) {
    // A wide backdrop at depth 50000 (its key, 37500, is beyond 16 bits) behind a small face at
    // 3000 in the centre; karvelle's far plane 64000.
    Quad backdrop(0x30, {{{-60000, -40000, 50000}, {60000, -40000, 50000}, {60000, 40000, 50000},
                          {-60000, 40000, 50000}}});
    Quad front(0x40, {{{-500, -300, 3000}, {500, -300, 3000}, {500, 300, 3000}, {-500, 300, 3000}}});
    const Picture ref = Render({&front, &backdrop}, 640, 64000);
    EXPECT_EQ(ref.At(320, 200), 0x40);
    EXPECT_EQ(ref.At(5, 5), 0x30);
    const int64_t frontPixels = Count(ref, 0x40);
    // The face covers about (1000 / 3000 * 879)^2 * 0.6 pixels of the 640 frame.
    EXPECT_NEAR(static_cast<double>(frontPixels), 293.0 * 176.0, 2000.0);
    for (int32_t w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const Picture wide = Render({&front, &backdrop}, w, 64000);
        EXPECT_EQ(wide.At(w / 2, wide.height / 2), 0x40);
        EXPECT_LT(Mismatch(wide, ref), 0.01);
    }
}

} // namespace
