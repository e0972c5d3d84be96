// The frame: faces in deep-buffer order, the marker protocol of flares and sparkles, and the
// sprite blit.
#include "raster_fixture.h"
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/raster.h"

#include <array>
#include <memory>
#include <random>

using namespace rastertest;

namespace {

// A sprite map of type 3 whose texel at (row, column) is value(row, column) * 257.
struct SpriteMap {
    std::vector<uint16_t> texels;
    std::vector<uint16_t*> rows;
    ZELT_Map map{};
    template <class F> SpriteMap(int w, int h, F value) : texels(w * h), rows(h) {
        for (int y = 0; y < h; ++y) {
            rows[y] = texels.data() + y * w;
            for (int x = 0; x < w; ++x) rows[y][x] = static_cast<uint16_t>(value(y, x) * 257);
        }
        map.Width = w;
        map.Height = h;
        map.Texels = map.Origin = texels.data();
        map.Rows = rows.data();
        map.MapType = ZELT_MAP_SPRITE;
    }
};

struct FrameTest : ::testing::Test {
    static constexpr uint8_t kBack = 0x05;
    Frame frame{64, 48, kBack};
    // Sprite of 16 x 16 whose pen is its column; the table adds the sprite pen to the pen below.
    SpriteMap sprite{16, 16, [](int, int x) { return 0x10 + x; }};
    std::vector<uint8_t> table = std::vector<uint8_t>(65536);
    ZELT_LUT lut{};
    ZELT_LEffectElement element{};
    ZELT_LightEffect effect{};
    TiledMap texture{[](int, int) { return 0x4040; }};
    ZELT_Entity object{};
    std::vector<ZELT_DeepEntry> deep, flares;
    ZELT_Scene scene{};

    void SetUp() override {
        ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 64, 1000), 1u);
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) table[s * 256 + d] = static_cast<uint8_t>(s + d);
        lut.Kind = ZELT_LUT_ADD;
        lut.Table = table.data();
        element.Map = &sprite.map;
        element.Position = 0x10000; // at the light
        element.Scale = 0x4000;     // a quarter of the map's size before perspective
        element.LUT = &lut;
        effect.Elements = &element;
        object.Type = ZELT_OBJECT;
        object.RenderFlags = ZELT_RF_TEXTURE;
        object.TextureMap = &texture.map;
    }
    void TearDown() override {
        EXPECT_TRUE(frame.GuardsIntact());
        ZELT_FreePerspectiveTable();
    }
    void Draw(std::vector<ZELT_DeepEntry> entries, int flareCapacity = 8) {
        deep = std::move(entries);
        flares.assign(flareCapacity + 2, ZELT_DeepEntry{});
        scene.DeepBuffer = deep.data();
        scene.DeepCapacity = scene.DeepCount = static_cast<int32_t>(deep.size());
        scene.FlareBuffer = flares.data();
        scene.FlareCapacity = flareCapacity;
        ZELT_RenderScene(&scene, nullptr, nullptr, 1);
    }
    // Width of the flare sprite at depth z, from the perspective table.
    static int32_t SpriteSize(int32_t z) {
        const auto f = static_cast<int32_t>(ZELT_PerspectiveTable[z]);
        return ((16 * 0x4000 >> 16) * f) >> (z < ZELT_PTPrecisionDecrese ? 8 : 16);
    }
};

struct Light {
    ZELT_Entity e{};
    Light(int32_t x, int32_t y, int32_t z, ZELT_LightEffect* effect) {
        e.Type = ZELT_LIGHT;
        e.ScreenX = x;
        e.ScreenY = y;
        e.Depth = z;
        e.FlareEffect = effect;
    }
    ZELT_DeepEntry Entry() { return {ZELT_DE_FLARE, 0, &e}; }
};

struct Triangle {
    std::array<ZELT_Vertex, 3> v;
    ZELT_Face face{};
    Triangle(ZELT_Entity* owner, ZELT_Vertex a, ZELT_Vertex b, ZELT_Vertex c) : v{a, b, c} {
        for (int i = 0; i < 3; ++i) face.Corner[i] = &v[i];
        face.Owner = owner;
        face.CornerUV[0] = 1;
    }
    ZELT_DeepEntry Entry() { return {ZELT_DE_FACE, 0, &face}; }
};

TEST_F(FrameTest, EmptySceneDrawsNothing) {
    Draw({});
    for (uint8_t p : frame.Copy()) ASSERT_EQ(p, kBack);
    EXPECT_EQ(ZELT_RenderTypeMask, 16);
    ZELT_RenderScene(&scene, nullptr, nullptr, 0);
    EXPECT_EQ(ZELT_RenderTypeMask, 0);
    ZELT_RenderScene(nullptr, nullptr, nullptr, 1);
    scene.DeepBuffer = nullptr;
    scene.DeepCount = 5;
    ZELT_RenderScene(&scene, nullptr, nullptr, 1);
    for (uint8_t p : frame.Copy()) ASSERT_EQ(p, kBack);
}

TEST_F(FrameTest, UncoveredLightShowsItsFlare) {
    Light light(30, 20, 50, &effect);
    Draw({light.Entry()});
    ASSERT_EQ(flares[0].Kind, ZELT_DE_FLARE);
    const int32_t w = SpriteSize(50);
    ASSERT_GT(w, 2);
    const int32_t x0 = 30 - (w >> 1), y0 = 20 - (w >> 1);
    const int32_t du = (16 << 16) / w;
    // The marker is gone: the sprite is added to the background pen everywhere it covers.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + w;
            const uint8_t want =
                in ? static_cast<uint8_t>(kBack + 0x10 + ((x - x0) * du >> 16)) : kBack;
            ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
        }
}

TEST_F(FrameTest, LightCoveredByANearerFaceHasNoFlare) {
    Light light(30, 20, 50, &effect);
    Triangle nearer(&object, Vertex(10, 2), Vertex(10, 40), Vertex(60, 40));
    Draw({light.Entry(), nearer.Entry()});
    EXPECT_EQ(flares[0].Kind, ZELT_DE_HIDDEN);
    EXPECT_EQ(frame.At(30, 20), 0x40); // the face's pen stays
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_TRUE(frame.At(x, y) == 0x40 || frame.At(x, y) == kBack);
}

TEST_F(FrameTest, MarkerPenDrawnByAFaceCountsAsUncovered) {
    TiledMap white([](int, int) { return 0xFFFF; });
    object.TextureMap = &white.map;
    Light light(30, 20, 50, &effect);
    Triangle nearer(&object, Vertex(10, 2), Vertex(10, 40), Vertex(60, 40));
    Draw({light.Entry(), nearer.Entry()});
    EXPECT_EQ(flares[0].Kind, ZELT_DE_FLARE);
    // The pen saved under the marker comes back and the sprite goes over it; around it the face
    // pen 0xFF gets the sprite added.
    const int32_t w = SpriteSize(50), x0 = 30 - (w >> 1), du = (16 << 16) / w;
    EXPECT_EQ(frame.At(30, 20), static_cast<uint8_t>(kBack + 0x10 + ((30 - x0) * du >> 16)));
    EXPECT_EQ(frame.At(31, 20), static_cast<uint8_t>(0xFF + 0x10 + ((31 - x0) * du >> 16)));
}

TEST_F(FrameTest, SharedMarkerPixelRestoresTheFirstPen) {
    element.Map = nullptr; // markers only, no sprites
    Light first(30, 20, 50, &effect), second(30, 20, 60, &effect);
    Draw({first.Entry(), second.Entry()});
    EXPECT_EQ(frame.At(30, 20), kBack);
    EXPECT_EQ(flares[0].Kind, ZELT_DE_FLARE);
    EXPECT_EQ(flares[1].Kind, ZELT_DE_FLARE);
}

TEST_F(FrameTest, SpriteOverTheLeftEdgeStartsInsideTheMap) {
    Light light(1, 20, 50, &effect);
    Draw({light.Entry()});
    const int32_t w = SpriteSize(50), x0 = 1 - (w >> 1), du = (16 << 16) / w;
    ASSERT_LT(x0, 0);
    const int32_t u = -x0 * du; // the texture column of screen column 0
    for (int x = 0; x < x0 + w; ++x)
        EXPECT_EQ(frame.At(x, 20), static_cast<uint8_t>(kBack + 0x10 + ((u + x * du) >> 16))) << x;
    EXPECT_EQ(frame.At(x0 + w, 20), kBack);
}

TEST_F(FrameTest, ElementsWithoutTableOrMapAreSkipped) {
    ZELT_LEffectElement bare = element, blank = element;
    bare.LUT = nullptr;
    blank.Map = nullptr;
    bare.Next = &blank;
    effect.Elements = &bare;
    Light light(30, 20, 50, &effect);
    Draw({light.Entry()});
    for (uint8_t p : frame.Copy()) ASSERT_EQ(p, kBack);
    // A sprite far larger than the frame is clipped to it.
    element.Scale = 0x100000;
    effect.Elements = &element;
    Draw({light.Entry()});
    EXPECT_NE(frame.At(0, 0), kBack);
}

TEST_F(FrameTest, SparklesShowWhereTheNormalFacesTheViewAxis) {
    object.RenderFlags = ZELT_RF_TEXTURE | ZELT_RF_SPARKLES;
    object.SparkleEffect = &effect;
    object.SparkleAngle = 10 << 16;
    object.Matrix.m[2] = 0.0f, object.Matrix.m[6] = 0.0f, object.Matrix.m[10] = 1.0f;
    element.Map = nullptr; // look at the markers only
    auto corner = [](int32_t x, int32_t y, int32_t nx, int32_t nz) {
        ZELT_Vertex v = Vertex(x, y);
        v.NormX = nx;
        v.NormZ = nz;
        v.ViewZ = 50;
        return v;
    };
    // Corner 0 faces the view axis, corner 1 lies 90 degrees off it, corner 2 off screen.
    Triangle t(&object, corner(10, 2, 0, 127), corner(10, 40, 127, 0), corner(60, 40, 0, 127));
    t.v[2].Outcode = ZELT_OC_RIGHT;
    Draw({t.Entry()});
    EXPECT_EQ(t.v[0].SparkleBits, 3);
    EXPECT_EQ(t.v[1].SparkleBits, 2);
    EXPECT_EQ(t.v[2].SparkleBits, 2);
    ASSERT_EQ(flares[0].Kind, ZELT_DE_SPARKLE);
    EXPECT_EQ(flares[0].Key, 0);
    EXPECT_EQ(flares[0].Item, &t.face);
    EXPECT_EQ(flares[1].Kind, ZELT_DE_HIDDEN); // nothing else was listed
    EXPECT_EQ(frame.At(10, 2), 0x40);          // the marker gave the face's pen back
}

TEST_F(FrameTest, SparkleSurvivesItsNeighboursAndHidesBehindNearerFaces) {
    object.RenderFlags = ZELT_RF_TEXTURE | ZELT_RF_SPARKLES | ZELT_RF_TWOSIDED;
    object.SparkleEffect = &effect;
    object.SparkleAngle = 10 << 16;
    object.Matrix.m[10] = 1.0f;
    ZELT_Vertex shared = Vertex(30, 20);
    shared.NormZ = 127;
    shared.ViewZ = 50;
    Triangle left(&object, Vertex(5, 2), Vertex(5, 40), Vertex(30, 20));
    Triangle right(&object, Vertex(55, 2), Vertex(30, 20), Vertex(55, 40));
    left.face.Corner[2] = right.face.Corner[1] = &shared;
    for (ZELT_Vertex* v : {&left.v[0], &left.v[1], &right.v[0], &right.v[2]}) v->NormX = 127;
    // The second face drawn over the shared corner does not hide the first face's sparkle.
    Draw({left.Entry(), right.Entry()});
    ASSERT_EQ(flares[0].Kind, ZELT_DE_SPARKLE);
    EXPECT_NE(frame.At(30, 20), 0x40); // the sparkle's sprite was drawn over the corner

    // A nearer face of another object drawn after them does.
    frame.Fill(kBack);
    shared.SparkleBits = 0;
    ZELT_Entity other{};
    other.Type = ZELT_OBJECT;
    other.RenderFlags = ZELT_RF_TEXTURE;
    other.TextureMap = &texture.map;
    Triangle nearer(&other, Vertex(20, 10), Vertex(20, 30), Vertex(40, 30));
    Draw({left.Entry(), right.Entry(), nearer.Entry()});
    EXPECT_EQ(flares[0].Kind, ZELT_DE_HIDDEN);
    EXPECT_EQ(frame.At(30, 20), 0x40);
}

// Drawn from a deep buffer of the renderer's own (which is when a frame draws its front part
// first, nearest first, and the entries behind it afterwards), the marker protocol must give the
// same frame and the same flare list as drawing every entry back to front: a light or sparkle
// behind a front face whose pen is the marker pen, behind one whose pen is not, with
// transparent faces and other lights before and after it.
TEST_F(FrameTest, FrontPartDrawnFirstKeepsTheMarkerProtocol) {
    TiledMap white([](int, int) { return 0xFFFF; });
    ZELT_Entity front{}, sparkling{}, glass{};
    front.Type = sparkling.Type = glass.Type = ZELT_OBJECT;
    front.RenderFlags = ZELT_RF_TEXTURE;
    sparkling.RenderFlags = ZELT_RF_TEXTURE | ZELT_RF_SPARKLES | ZELT_RF_TWOSIDED;
    sparkling.TextureMap = &texture.map;
    sparkling.SparkleEffect = &effect;
    sparkling.SparkleAngle = 10 << 16;
    sparkling.Matrix.m[10] = 1.0f;
    std::vector<uint8_t> tint(256);
    for (int k = 0; k < 256; ++k) tint[k] = static_cast<uint8_t>(k ^ 0x21);
    glass.RenderFlags = ZELT_RF_TRANSPARENT;
    glass.TransLUT = tint.data();
    Light light(30, 20, 50, &effect), far(12, 30, 70, &effect);
    ZELT_Vertex corner = Vertex(30, 20);
    corner.NormZ = 127;
    corner.ViewZ = 60;
    Triangle shiny(&sparkling, Vertex(5, 2), Vertex(5, 40), Vertex(30, 20));
    shiny.face.Corner[2] = &corner;
    Triangle pane(&glass, Vertex(0, 0), Vertex(0, 47), Vertex(50, 47));
    Triangle cover(&front, Vertex(10, 2), Vertex(10, 40), Vertex(60, 40));
    Triangle cover2(&front, Vertex(20, 0), Vertex(63, 0), Vertex(63, 30));
    int64_t order = 0;
    scene.DeepOrder = &order; // the frame is drawn as for a buffer the renderer made
    for (const ZELT_Map* pen : {&white.map, &texture.map}) {
        front.TextureMap = const_cast<ZELT_Map*>(pen);
        const std::vector<std::vector<ZELT_DeepEntry>> cases = {
            {light.Entry(), cover.Entry()},
            {far.Entry(), light.Entry(), pane.Entry(), cover.Entry(), cover2.Entry()},
            {light.Entry(), pane.Entry(), far.Entry(), cover2.Entry(), cover.Entry()},
            {shiny.Entry(), cover.Entry()},
            {shiny.Entry(), light.Entry(), pane.Entry(), cover2.Entry(), cover.Entry()},
        };
        for (size_t c = 0; c < cases.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "case " << c << (pen == &white.map ? ", white" : ""));
            std::vector<uint8_t> pens[2];
            std::vector<ZELT_DeepEntry> listed[2];
            for (int frontFirst = 0; frontFirst < 2; ++frontFirst) {
                ZELT_SetFrontToBack(frontFirst);
                frame.Fill(kBack);
                for (ZELT_Vertex* v : {&corner, &shiny.v[0], &shiny.v[1]}) v->SparkleBits = 0;
                Draw(cases[c]);
                pens[frontFirst] = frame.Copy();
                listed[frontFirst] = flares;
            }
            EXPECT_EQ(pens[1], pens[0]);
            for (size_t k = 0; k < flares.size(); ++k) {
                EXPECT_EQ(listed[1][k].Kind, listed[0][k].Kind) << k;
                EXPECT_EQ(listed[1][k].Item, listed[0][k].Item) << k;
            }
        }
    }
    ZELT_SetFrontToBack(ZELT_FTB_AUTO);
    ZELT_FreeVec(scene.BandScratch);
    scene.BandScratch = nullptr;
}

// By default a frame is drawn nearest first only where the deep buffer's faces cover it 1.25
// times over or more; the cover planes, which only that way needs, show which way was taken.
TEST_F(FrameTest, NearestFirstIsChosenByHowOftenTheFacesCoverTheFrame) {
    Triangle a(&object, Vertex(10, 2), Vertex(10, 40), Vertex(60, 40));
    Triangle b(&object, Vertex(20, 0), Vertex(63, 0), Vertex(63, 30));
    int64_t order = 0;
    scene.DeepOrder = &order; // the frame is drawn as for a buffer the renderer made
    const int32_t workers = ZELT_RenderWorkers();
    ZELT_SetRenderWorkers(1); // banded frames make the block whichever way they draw
    const int64_t pixels = 64 * 48, atThreshold = pixels * 5 / 2; // twice the area
    struct Case {
        int32_t mode;
        int64_t twiceArea;
        bool nearestFirst;
    };
    for (const Case& c : {Case{ZELT_FTB_AUTO, 0, false}, Case{ZELT_FTB_AUTO, atThreshold - 1, false},
                          Case{ZELT_FTB_AUTO, atThreshold, true},
                          Case{ZELT_FTB_AUTO, INT64_MAX, true}, Case{ZELT_FTB_ALWAYS, 0, true},
                          Case{ZELT_FTB_NEVER, INT64_MAX, false}, Case{7, atThreshold, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", area " << c.twiceArea);
        ZELT_SetFrontToBack(c.mode);
        scene.DeepArea = c.twiceArea;
        frame.Fill(kBack);
        Draw({a.Entry(), b.Entry()});
        EXPECT_EQ(scene.BandScratch != nullptr, c.nearestFirst);
        ZELT_FreeVec(scene.BandScratch);
        scene.BandScratch = nullptr;
    }
    ZELT_SetFrontToBack(ZELT_FTB_AUTO);
    ZELT_SetRenderWorkers(workers);
}

TEST(MapRect, BlitsThroughTheTable) {
    SpriteMap sprite(4, 3, [](int y, int x) { return y * 16 + x; });
    std::vector<uint8_t> table(65536);
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) table[s * 256 + d] = static_cast<uint8_t>(s ^ d);
    std::vector<uint8_t> dest(10 * 8, 0x80);
    // Twice the size: 8 columns and 6 rows at half a texel per step, from (row 0, column 0),
    // placed at (1, 1) of a 10-pixel-wide destination.
    ZELT_MapRect(0, 0, 0x8000, 0x8000, 6, 8, dest.data() + 10 + 1, sprite.rows.data(), table.data(),
                 10 - 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = y >= 1 && y < 7 && x >= 1 && x < 9;
            const int texel = (y - 1) / 2 * 16 + (x - 1) / 2;
            EXPECT_EQ(dest[y * 10 + x], in ? (texel ^ 0x80) : 0x80) << x << "," << y;
        }
}

// Wide blits (more columns than one strip of texel columns, with odd steps and start points),
// sprites drawn larger than their map (rows read again, upwards too) and sprites with a dark
// margin under a table whose first row leaves the frame as it is, against the blit written out
// pixel by pixel, on a destination of random pens.
TEST(MapRect, WideBlitsMatchThePixelByPixelBlit) {
    std::mt19937 rng(7);
    const SpriteMap plain(300, 40, [&rng](int, int) { return static_cast<int>(rng() % 256); });
    // Pen 0 outside a disc, in the first three rows and at random inside.
    const SpriteMap flare(300, 40, [&rng](int y, int x) {
        const int dx = x - 150, dy = y - 20;
        if (y < 3 || dx * dx / 9 + dy * dy > 18 * 18 || rng() % 5 == 0) return 0;
        return static_cast<int>(rng() % 256);
    });
    // Pen 0 in every other column, up to the last one.
    const SpriteMap comb(300, 40, [](int, int x) { return x % 2 ? 0 : 1 + x % 255; });
    std::vector<uint8_t> table(65536);
    for (auto& t : table) t = static_cast<uint8_t>(rng());
    struct Case {
        int32_t u, v, du, dv, rows, columns, pitch;
    } cases[] = {
        {0, 0, 0x4000, 0x10000, 5, 1100, 1200},     // three strips, the last one short
        {0x1234, 0x8000, 0x3FFF, 0x7777, 7, 512, 513}, // exactly one strip
        {0xFFFF, 0x20000, 0x11111, 0x3000, 3, 1025, 1025}, // one pixel in a third strip, no gap
        {0x5000, 0, 0x100, 0x8000, 9, 37, 50},         // a small sprite
        {0, 0, 0x8000, 0x1999, 40 * 10 - 9, 600, 611}, // ten frame rows to a source row
        {0x12345, 0x27FFFF, 0x6000, -0x5000, 120, 700, 700}, // upwards, from the last row
        {0x10000, 0x14000, 0x6000, 0xFFFF, 38, 520, 530}, // a new source row almost every row
        {0x8000, 0x30000, 0x10000, 0x4000, 100, 299, 305}, // a texel to a column, rows read again
    };
    // The first row of the table: random, the identity, the identity but for one pen.
    for (int firstRow : {0, 1, 2}) {
        const bool identityFirstRow = firstRow != 0;
        for (uint32_t d = 0; d < 256; ++d)
            table[d] = identityFirstRow ? static_cast<uint8_t>(d) : static_cast<uint8_t>(rng());
        if (firstRow == 2) table[0x37] = 0x99;
        for (const SpriteMap* sprite : {&plain, &flare, &comb})
            for (const Case& c : cases) {
                const char* name = sprite == &plain ? "plain" : sprite == &flare ? "flare" : "comb";
                SCOPED_TRACE(testing::Message() << c.columns << " columns, first table row "
                                                << firstRow << ", sprite " << name);
                std::vector<uint8_t> got(static_cast<size_t>(c.pitch) * c.rows + 16);
                for (auto& p : got) p = static_cast<uint8_t>(rng());
                std::vector<uint8_t> want = got;
                auto vv = static_cast<uint32_t>(c.v);
                for (int32_t r = 0; r < c.rows; ++r, vv += static_cast<uint32_t>(c.dv)) {
                    auto uu = static_cast<uint32_t>(c.u);
                    for (int32_t x = 0; x < c.columns; ++x, uu += static_cast<uint32_t>(c.du)) {
                        uint8_t& d = want[static_cast<size_t>(r) * c.pitch + x];
                        d = table[(sprite->rows[vv >> 16][uu >> 16] & 0xFF00u) | d];
                    }
                }
                ZELT_MapRect(c.u, c.v, c.du, c.dv, c.rows, c.columns, got.data(),
                             sprite->rows.data(), table.data(), c.pitch - c.columns);
                EXPECT_EQ(got, want);
            }
    }
}

} // namespace
