// Span fillers: coverage rules, map wrapping, bump offsets, the wire pens, data checks, frame
// bounds, and a per-pixel reference of every filler's formula.
#include "raster_fixture.h"
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/raster.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>

using namespace rastertest;

namespace {

using Filler = void (*)(const ZELT_Face*);

// What a filler needs and how it covers a triangle.
struct Member {
    const char* name;
    Filler fill;
    uint32_t type;           // render type
    char setup;              // 'A' .. 'D'
    bool openBottom;         // bottom row left out
    int rightTrim;           // long edge left: columns L .. S - rightTrim
    int leftShift, leftTrim; // long edge right: columns S - leftTrim .. L - leftShift
};

const Member kMembers[] = {
    {"Transparent", RenderTransparentFace, 1, 'A', true, 1, 1, 0},
    {"Texture", RenderTextureFace, 2, 'C', false, 0, 0, 0},
    {"TextureTransparent", RenderTextureTransparentFace, 3, 'C', false, 1, 1, 0},
    {"Environment", RenderEnvironmentFace, 4, 'B', false, 0, 0, 0},
    {"TextureEnvironment", RenderTextureEnvironmentFace, 6, 'D', false, 0, 0, 0},
    {"TextureEnvironmentTranspar", RenderTextureEnvironmentTranspar, 7, 'D', false, 0, 1, 1},
    {"TextureEnvironmentBump", RenderTextureEnvironmentBumpFace, 14, 'D', false, 0, 0, 0},
};

// An object with every map and table a filler may read, and one face of three corners.
struct Scene {
    TiledMap tex, env, bump;
    std::vector<uint8_t> shine = std::vector<uint8_t>(65536);
    std::vector<uint8_t> trans = std::vector<uint8_t>(65536);
    ZELT_Entity owner{};
    std::array<ZELT_Vertex, 3> v{};
    ZELT_Face face{};

    template <class T, class E, class B>
    Scene(T texel, E envel, B bumpel) : tex(texel), env(envel), bump(bumpel, ZELT_MAP_BUMP) {
        owner.Type = ZELT_OBJECT;
        owner.TextureMap = &tex.map;
        owner.EnvMap = &env.map;
        owner.BumpMap = &bump.map;
        owner.TransLUT = trans.data();
        ZELT_ShineLUT = shine.data();
        face.Owner = &owner;
        for (int i = 0; i < 3; ++i) face.Corner[i] = &v[i];
    }
    ~Scene() { ZELT_ShineLUT = nullptr; }
    void Corners(ZELT_Vertex a, ZELT_Vertex b, ZELT_Vertex c) {
        v = {a, b, c};
        for (int i = 0; i < 3; ++i) face.Corner[i] = &v[i];
    }
};

// Pen a member writes for channel values c (8.8) over the pen d, computed from the maps by row
// and column.
uint8_t ReferencePen(const Member& m, const Scene& s, const std::array<int32_t, 4>& c, uint8_t d) {
    auto cell = [](int32_t q) { return (q >> 8) & 0xFF; };
    auto hi = [](uint16_t t) { return t >> 8; };
    auto lo = [](uint16_t t) { return t & 0xFF; };
    switch (m.type) {
    case 1:
        return s.trans[d];
    case 2:
        return static_cast<uint8_t>(lo(s.tex.At(cell(c[0]), cell(c[1]))));
    case 3:
        return s.trans[hi(s.tex.At(cell(c[0]), cell(c[1]))) * 256 + d];
    case 4:
        return static_cast<uint8_t>(lo(s.env.At(cell(c[0]), cell(c[1]))));
    case 6:
    case 7: {
        const uint8_t lit = s.shine[hi(s.env.At(cell(c[0]), cell(c[1]))) * 256 +
                                    lo(s.tex.At(cell(c[2]), cell(c[3])))];
        return m.type == 6 ? lit : s.trans[lit * 256 + d];
    }
    case 14: {
        const uint16_t texel = s.tex.At(cell(c[2]), cell(c[3]));
        const auto shift = static_cast<int16_t>(s.bump.At(cell(c[2]), cell(c[3])));
        const int e = (cell(c[0]) * 256 + cell(c[1]) + shift) & 0xFFFF;
        return s.shine[hi(s.env.At(e >> 8, e & 0xFF)) * 256 + lo(texel)];
    }
    }
    return d;
}

// The frame a member should leave, pixel by pixel in closed form: row r of the triangle has its
// long edge at a.x + r * dxl, its short edge at a.x + r * dxs1 above the middle corner and at
// b.x + (r - h1) * dxs2 from there on, and channel k at the long edge is ouvst + r * ouvstd,
// moving by iuvstd per pixel in the direction of the span.
// `touched`, when given, gets 1 at every pixel of the face's spans.
std::vector<uint8_t> Reference(const Member& m, const Scene& s, std::vector<uint8_t> frame,
                               int width, int height, std::vector<uint8_t>* touched = nullptr) {
    const ZELT_Vertex *a = &s.v[0], *b = &s.v[1], *c = &s.v[2];
    if (b->ScreenY < a->ScreenY) std::swap(a, b);
    if (a->ScreenY > c->ScreenY) std::swap(a, c);
    if (b->ScreenY > c->ScreenY) std::swap(b, c);
    const int hl = c->ScreenY - a->ScreenY;
    if (hl == 0) return frame;
    std::array<int32_t, 4> start{}, perRow{}, perPixel{};
    if (m.setup != 'A') {
        const int t = ((b->ScreenY - a->ScreenY) << 8) / hl;
        const int w = a->ScreenX + (((c->ScreenX - a->ScreenX) * t) >> 8) - b->ScreenX;
        if (w == 0) return frame;
        auto channel = [&](int k, int32_t ZELT_Vertex::*q) {
            perPixel[k] = ((c->*q - a->*q) * t - ((b->*q - a->*q) << 8)) / w;
            perRow[k] = ((c->*q - a->*q) << 8) / hl + 1;
            start[k] = a->*q << 8;
        };
        if (m.setup == 'C') {
            channel(0, &ZELT_Vertex::TexU);
            channel(1, &ZELT_Vertex::TexV);
        } else {
            channel(0, &ZELT_Vertex::EnvU);
            channel(1, &ZELT_Vertex::EnvV);
            if (m.setup == 'D') {
                channel(2, &ZELT_Vertex::TexU);
                channel(3, &ZELT_Vertex::TexV);
            }
        }
    }
    const int h1r = b->ScreenY - a->ScreenY, h2r = c->ScreenY - b->ScreenY;
    const int dxlr = ((c->ScreenX - a->ScreenX) << 16) / hl + 1;
    const int dxs1r = h1r ? ((b->ScreenX - a->ScreenX) << 16) / h1r + 1 : 0;
    const int dxs2r = h2r ? ((c->ScreenX - b->ScreenX) << 16) / h2r + 1 : 0;
    const int side = h1r ? dxlr - dxs1r : dxs2r - dxlr;
    const int rows = m.openBottom ? hl : hl + 1;
    for (int r = 0; r < rows; ++r) {
        const int y = a->ScreenY + r;
        const int longX = ((a->ScreenX << 16) + r * dxlr) >> 16 & 0xFFFF;
        const int shortX =
            (r < h1r ? (a->ScreenX << 16) + r * dxs1r : (b->ScreenX << 16) + (r - h1r) * dxs2r) >>
                16 &
            0xFFFF;
        auto plot = [&](int x, int j) {
            if (x < 0 || x >= width || y < 0 || y >= height) return;
            std::array<int32_t, 4> ch{};
            for (int k = 0; k < 4; ++k) ch[k] = start[k] + r * perRow[k] + j * perPixel[k];
            uint8_t& px = frame[y * width + x];
            px = ReferencePen(m, s, ch, px);
            if (touched) (*touched)[y * width + x] = 1;
        };
        if (side < 0) {
            for (int x = longX; x <= shortX - m.rightTrim; ++x) plot(x, x - longX);
        } else {
            const int first = longX - m.leftShift;
            for (int x = first; x >= shortX - m.leftTrim; --x) plot(x, -(first - x));
        }
    }
    return frame;
}

// Random maps, tables and corners for the tests against the reference: every map texel and
// table entry random (bump entries within a few rows and columns), channel values at the
// corners spread beyond one map's width.
struct Random {
    std::mt19937 rng;
    explicit Random(uint32_t seed) : rng(seed) {}
    int Any(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    std::unique_ptr<Scene> NewScene() {
        auto s = std::make_unique<Scene>([&](int, int) { return Any(0, 0xFFFF); },
                                         [&](int, int) { return Any(0, 0xFFFF); },
                                         [&](int, int) { return Any(-600, 600) & 0xFFFF; });
        for (auto& b : s->shine) b = static_cast<uint8_t>(Any(0, 255));
        for (auto& b : s->trans) b = static_cast<uint8_t>(Any(0, 255));
        return s;
    }
    ZELT_Vertex Corner(int x, int y) {
        ZELT_Vertex v = Vertex(x, y, Any(-300, 700), Any(-300, 700));
        v.TexU = Any(-300, 700);
        v.TexV = Any(-300, 700);
        return v;
    }
    // A corner anywhere on the test frame.
    ZELT_Vertex Corner() {
        const int x = Any(0, 63);
        return Corner(x, Any(0, 47));
    }
};

class Fillers : public ::testing::Test {
  protected:
    Frame frame{64, 48};
    void TearDown() override { EXPECT_TRUE(frame.GuardsIntact()); }
};

TEST_F(Fillers, MatchThePerPixelReference) {
    Random random(20241);
    auto any = [&](int lo, int hi) { return random.Any(lo, hi); };
    const std::unique_ptr<Scene> scene = random.NewScene();
    Scene& s = *scene;
    int drawn = 0;
    for (const Member& m : kMembers) {
        for (int n = 0; n < 150; ++n) {
            SCOPED_TRACE(testing::Message() << m.name << " triangle " << n);
            const ZELT_Vertex a = random.Corner(), b = random.Corner(), c = random.Corner();
            s.Corners(a, b, c);
            if (n % 10 == 0) s.v[1].ScreenY = s.v[0].ScreenY; // flat tops and bottoms
            std::generate(frame.Pixels(), frame.Pixels() + 64 * 48,
                          [&] { return static_cast<uint8_t>(any(0, 255)); });
            const std::vector<uint8_t> before = frame.Copy();
            const std::vector<uint8_t> want = Reference(m, s, before, 64, 48);
            m.fill(&s.face);
            ASSERT_EQ(frame.Copy(), want);
            drawn += frame.Copy() != before;
        }
    }
    EXPECT_GT(drawn, 7 * 100); // most triangles are not degenerate
}

// Drawn front to back under a cover: a pixel whose done bit is set keeps its pen, every other
// pixel of the face gets the reference pen, and the face's pixels get their done bits (the
// plain transparent type only reads them). Rows are free, drawn whole, or drawn in random
// patterns, so that spans are passed over, drawn without reading bits, and drawn in part,
// with partly drawn groups at both ends of rows and in the middle.
TEST_F(Fillers, UnderACoverOnlyPixelsNoNearerFaceDrewAreWritten) {
    Random random(515);
    auto any = [&](int lo, int hi) { return random.Any(lo, hi); };
    const std::unique_ptr<Scene> scene = random.NewScene();
    Scene& s = *scene;
    constexpr int kStride = 16; // the renderer's stride for 64 columns
    std::vector<uint8_t> done(kStride * 48), pending(kStride * 48, 0);
    struct Reset {
        ~Reset() { ZELT_Cover = {}; }
    } reset;
    auto bit = [&](int x, int y) { return (done[y * kStride + x / 8] >> (x % 8)) & 1; };
    int kept = 0, written = 0;
    for (const Member& m : kMembers) {
        for (int n = 0; n < 150; ++n) {
            SCOPED_TRACE(testing::Message() << m.name << " triangle " << n);
            const ZELT_Vertex a = random.Corner(), b = random.Corner(), c = random.Corner();
            s.Corners(a, b, c);
            for (int y = 0; y < 48; ++y) {
                const int kind = any(0, 3), density = any(1, 7);
                for (int k = 0; k < kStride; ++k) {
                    uint8_t bits = 0;
                    for (int j = 0; j < 8; ++j) {
                        const bool set = kind == 1 || (kind >= 2 && any(0, 7) < density);
                        bits |= static_cast<uint8_t>(set << j);
                    }
                    done[y * kStride + k] = bits;
                }
            }
            const std::vector<uint8_t> doneBefore = done;
            ZELT_Cover = {done.data(), pending.data(), done.data(), kStride, true,
                          INT32_MAX,   -1,             INT32_MAX,   -1};
            std::generate(frame.Pixels(), frame.Pixels() + 64 * 48,
                          [&] { return static_cast<uint8_t>(any(0, 255)); });
            const std::vector<uint8_t> before = frame.Copy();
            std::vector<uint8_t> touched(64 * 48, 0);
            std::vector<uint8_t> want = Reference(m, s, before, 64, 48, &touched);
            auto wasDone = [&](int x, int y) {
                return (doneBefore[y * kStride + x / 8] >> (x % 8)) & 1;
            };
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    if (wasDone(x, y)) want[y * 64 + x] = before[y * 64 + x];
            m.fill(&s.face);
            ASSERT_EQ(frame.Copy(), want);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const int was = wasDone(x, y);
                    const int marked = m.type == 1 ? was : was | touched[y * 64 + x];
                    ASSERT_EQ(bit(x, y), marked) << x << "," << y;
                    if (touched[y * 64 + x]) (was ? kept : written)++;
                }
            for (uint8_t bits : pending) ASSERT_EQ(bits, 0);
        }
    }
    EXPECT_GT(kept, 20000);
    EXPECT_GT(written, 20000);
}

// A frame of exactly its pens (no guard around it, so that the sanitizer build sees any read
// or write beyond it) and spans that end in its first and last columns, rightwards and
// leftwards, in its first and last rows: whatever a filler does with the pens next to a span's
// end stays inside the frame.
TEST_F(Fillers, SpansAtTheFrameCornersStayInsideIt) {
    constexpr int kWidth = 61, kHeight = 9;
    Random random(77);
    auto any = [&](int lo, int hi) { return random.Any(lo, hi); };
    const std::unique_ptr<Scene> scene = random.NewScene();
    Scene& s = *scene;
    auto exact = std::make_unique<uint8_t[]>(kWidth * kHeight);
    struct Restore {
        Frame& f;
        ~Restore() { f.Use(); }
    } restore{frame};
    ZELT_Chunky = exact.get();
    ZELT_ChunkyWidth = kWidth;
    ZELT_ChunkyHeight = kHeight;
    const int corners[4][2] = {
        {0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}};
    for (const Member& m : kMembers) {
        for (int n = 0; n < 40; ++n) {
            SCOPED_TRACE(testing::Message() << m.name << " triangle " << n);
            // Two corners of the frame and a third point anywhere on it.
            const int i = n % 4, j = (n / 4 + 1 + i) % 4;
            const ZELT_Vertex a = random.Corner(corners[i][0], corners[i][1]);
            const ZELT_Vertex b = random.Corner(corners[j][0], corners[j][1]);
            const int x = any(0, kWidth - 1);
            s.Corners(a, b, random.Corner(x, any(0, kHeight - 1)));
            for (int k = 0; k < kWidth * kHeight; ++k) exact[k] = static_cast<uint8_t>(any(0, 255));
            const std::vector<uint8_t> before(exact.get(), exact.get() + kWidth * kHeight);
            const std::vector<uint8_t> want = Reference(m, s, before, kWidth, kHeight);
            m.fill(&s.face);
            ASSERT_EQ(std::vector<uint8_t>(exact.get(), exact.get() + kWidth * kHeight), want);
        }
    }
}

// Two right triangles over rows 2..12: long edge on the right (L = 15 + r, S = 15) and on the
// left (L = 25 - r, S = 25), r = 0 .. 10.
TEST_F(Fillers, CoverRowsAndColumnsByTheirRules) {
    Scene s([](int, int) { return 0x1111; }, [](int, int) { return 0x2222; },
            [](int, int) { return 0; });
    std::fill(s.shine.begin(), s.shine.end(), 0x33);
    std::fill(s.trans.begin(), s.trans.end(), 0x44);
    for (const Member& m : kMembers) {
        for (bool longRight : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << m.name << (longRight ? " long right" : " long left"));
            frame.Fill(0);
            if (longRight)
                s.Corners(Vertex(15, 2), Vertex(15, 12), Vertex(25, 12));
            else
                s.Corners(Vertex(25, 2), Vertex(25, 12), Vertex(15, 12));
            m.fill(&s.face);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const int r = y - 2;
                    bool in = r >= 0 && r <= (m.openBottom ? 9 : 10);
                    if (longRight)
                        in = in && x >= 15 - m.leftTrim && x <= 15 + r - m.leftShift;
                    else
                        in = in && x >= 25 - r && x <= 25 - m.rightTrim;
                    ASSERT_EQ(frame.At(x, y) != 0, in) << x << "," << y;
                }
        }
    }
}

TEST_F(Fillers, OneColumnSpans) {
    // The top row of a triangle with a sharp top is one column wide (L = S).
    Scene s([](int, int) { return 0x1111; }, [](int, int) { return 0x2222; },
            [](int, int) { return 0; });
    std::fill(s.trans.begin(), s.trans.end(), 0x44);
    s.Corners(Vertex(20, 0), Vertex(10, 10), Vertex(30, 10));
    RenderTextureFace(&s.face);
    EXPECT_EQ(frame.At(20, 0), 0x11);
    EXPECT_EQ(frame.At(19, 0) | frame.At(21, 0), 0);
    frame.Fill(0);
    RenderTextureTransparentFace(&s.face);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(frame.At(x, 0), 0) << x;
    EXPECT_EQ(frame.At(20, 1), 0x44);
}

TEST_F(Fillers, MapCoordinatesWrapAt256) {
    Scene s([](int r, int c) { return (r * 7 + c * 3) & 0xFFFF; },
            [](int r, int c) { return (r * 5 + c * 11) & 0xFFFF; }, [](int, int) { return 0; });
    for (size_t i = 0; i < s.shine.size(); ++i) s.shine[i] = static_cast<uint8_t>(i * 13 >> 8 ^ i);
    auto draw = [&](int32_t shift) {
        ZELT_Vertex a = Vertex(5, 3, 10 + shift, 250 + shift),
                    b = Vertex(50, 20, 80 + shift, 40 + shift),
                    c = Vertex(12, 44, 200 + shift, 130 + shift);
        a.TexU = 255 + shift;
        a.TexV = 0 + shift;
        b.TexU = 3 + shift;
        b.TexV = 90 + shift;
        c.TexU = 100 + shift;
        c.TexV = 254 + shift;
        s.Corners(a, b, c);
        frame.Fill(0);
        RenderTextureEnvironmentFace(&s.face);
        return frame.Copy();
    };
    const std::vector<uint8_t> base = draw(0);
    EXPECT_EQ(draw(256), base);
    EXPECT_EQ(draw(-512), base);
    EXPECT_NE(draw(1), base);
}

TEST_F(Fillers, BumpEntriesShiftTheEnvironmentRead) {
    // The shine table passes the light level through: the pen is the environment texel's high
    // byte, read at (row 5, column 0) everywhere on this face.
    auto envPen = [](int r, int c) { return ((r * 16 + c) & 0xFF) * 257; };
    for (uint16_t entry : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x0102}}) {
        SCOPED_TRACE(entry);
        Scene s([](int r, int c) { return (r ^ c) * 257; }, envPen,
                [entry](int, int) { return entry; });
        for (size_t i = 0; i < s.shine.size(); ++i) s.shine[i] = static_cast<uint8_t>(i >> 8);
        ZELT_Vertex a = Vertex(10, 5, 5, 0), b = Vertex(40, 15, 5, 0), c = Vertex(20, 30, 5, 0);
        a.TexU = 0;
        a.TexV = 0;
        b.TexU = 90;
        b.TexV = 200;
        c.TexU = 250;
        c.TexV = 40;
        s.Corners(a, b, c);
        frame.Fill(0);
        RenderTextureEnvironmentFace(&s.face);
        const std::vector<uint8_t> plain = frame.Copy();
        frame.Fill(0);
        RenderTextureEnvironmentBumpFace(&s.face);
        const uint8_t want = entry == 0 ? 80 : entry == 0xFFFF ? 4 * 16 + 255 - 256 : 6 * 16 + 2;
        int pixels = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (plain[y * 64 + x] == 0) continue;
                ++pixels;
                ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
                if (entry == 0) {
                    ASSERT_EQ(frame.At(x, y), plain[y * 64 + x]);
                }
            }
        EXPECT_GT(pixels, 300);
    }
}

TEST_F(Fillers, WireOutlinesEverySpan) {
    ZELT_Entity owner{};
    std::array<ZELT_Vertex, 3> v = {Vertex(15, 2), Vertex(15, 12), Vertex(25, 12)};
    ZELT_Face face{{&v[0], &v[1], &v[2]}, {}, 0, &owner, 0};
    ZELT_WireColor = 0x1F7; // the pens are the low bytes
    ZELT_FillColor = 0x2E9;
    RenderWireFace(&face);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int r = y - 2;
            uint8_t want = 0;
            if (r >= 0 && r <= 10 && x >= 15 && x <= 15 + r)
                want = (x == 15 || x == 15 + r) ? 0xF7 : 0xE9;
            ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(frame.At(15, 2), 0xF7); // a one-pixel span gets the outline pen
    // A triangle on one row is rejected even in the wire mode.
    frame.Fill(0);
    v = {Vertex(3, 7), Vertex(30, 7), Vertex(12, 7)};
    RenderWireFace(&face);
    for (uint8_t p : frame.Copy()) ASSERT_EQ(p, 0);
}

TEST_F(Fillers, MissingMapsAndTablesDrawNothing) {
    Scene s([](int, int) { return 0x1111; }, [](int, int) { return 0x2222; },
            [](int, int) { return 0; });
    std::fill(s.shine.begin(), s.shine.end(), 0x33);
    std::fill(s.trans.begin(), s.trans.end(), 0x44);
    s.Corners(Vertex(15, 2), Vertex(15, 12), Vertex(25, 12));
    TiledMap sprite([](int, int) { return 0x5555; }, ZELT_MAP_SPRITE);
    sprite.map.Origin = sprite.map.Texels; // a sprite's layout: negative indices leave it
    struct Removal {
        const char* what;
        std::function<void()> apply;
        std::vector<uint32_t> types; // render types that need it
    } removals[] = {
        {"texture map", [&] { s.owner.TextureMap = nullptr; }, {2, 3, 6, 7, 14}},
        {"sprite as texture", [&] { s.owner.TextureMap = &sprite.map; }, {2, 3, 6, 7, 14}},
        {"environment map", [&] { s.owner.EnvMap = nullptr; }, {4, 6, 7, 14}},
        {"bump map", [&] { s.owner.BumpMap = nullptr; }, {14}},
        {"transparency table", [&] { s.owner.TransLUT = nullptr; }, {1, 3, 7}},
        {"shine table", [&] { ZELT_ShineLUT = nullptr; }, {6, 7, 14}},
    };
    for (const Removal& r : removals) {
        for (const Member& m : kMembers) {
            SCOPED_TRACE(testing::Message() << m.name << " without " << r.what);
            s.owner.TextureMap = &s.tex.map;
            s.owner.EnvMap = &s.env.map;
            s.owner.BumpMap = &s.bump.map;
            s.owner.TransLUT = s.trans.data();
            ZELT_ShineLUT = s.shine.data();
            r.apply();
            frame.Fill(0);
            m.fill(&s.face);
            const bool needed = std::count(r.types.begin(), r.types.end(), m.type) != 0;
            const std::vector<uint8_t> after = frame.Copy();
            EXPECT_EQ(std::all_of(after.begin(), after.end(), [](uint8_t p) { return p == 0; }),
                      needed);
        }
    }
}

TEST_F(Fillers, NeverWriteOutsideTheFrame) {
    // Corners that break the on-screen contract, near the edges and far beyond them.
    std::mt19937 rng(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Scene s([&](int, int) { return any(1, 0xFFFF); }, [&](int, int) { return any(1, 0xFFFF); },
            [&](int, int) { return any(0, 0xFFFF); });
    for (auto& b : s.shine) b = static_cast<uint8_t>(any(1, 255));
    for (auto& b : s.trans) b = static_cast<uint8_t>(any(1, 255));
    ZELT_WireColor = 1;
    ZELT_FillColor = 2;
    std::vector<Filler> fills{RenderWireFace};
    for (const Member& m : kMembers) fills.push_back(m.fill);
    for (int n = 0; n < 400; ++n) {
        const int range = n % 2 ? 70 : 200000;
        auto corner = [&] {
            ZELT_Vertex v = Vertex(any(-range, range), any(-range, range), any(-1 << 20, 1 << 20),
                                   any(-1 << 20, 1 << 20));
            v.TexU = any(-1 << 20, 1 << 20);
            v.TexV = any(-1 << 20, 1 << 20);
            return v;
        };
        s.Corners(corner(), corner(), corner());
        for (Filler f : fills) f(&s.face);
        ASSERT_TRUE(frame.GuardsIntact()) << n;
    }
    // The L - 1 start of the shifted leftward rule at column 0 of the top row.
    s.Corners(Vertex(0, 0), Vertex(0, 5), Vertex(2, 10));
    RenderTextureEnvironmentTranspar(&s.face);
    EXPECT_TRUE(frame.GuardsIntact());
}

TEST_F(Fillers, EdgeStateIsWrittenBackAfterTheWalk) {
    Scene s([](int, int) { return 0x1111; }, [](int, int) { return 0x2222; },
            [](int, int) { return 0; });
    s.Corners(Vertex(15, 2), Vertex(15, 12), Vertex(25, 12));
    RenderTextureFace(&s.face);
    // Eleven rows walked: the long edge moved by 11 steps, the second section is used up.
    EXPECT_EQ(xl, (15 << 16) + 11 * 65537);
    EXPECT_EQ(h1, -1);
    EXPECT_EQ(section, 0);
    EXPECT_EQ(StartOfChunky, frame.Pixels() + 13 * 64);
    EXPECT_EQ(ouvst1, 11 * ouvstd1);
}

} // namespace
