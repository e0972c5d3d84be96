// Span fillers in nanoseconds per pixel, on triangles whose spans average 8, 64 and 640 pixels:
// a flat top 2L wide narrowing to a point 64 rows below.
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/texture.h"
#include "zelt/view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Filler = void (*)(const ZELT_Face*);

// Holds the frame, maps, tables and the one face a filler reads, joined by raw pointers into its
// own members and published through the renderer's globals. Run builds one per call, places the
// corners, counts the painted pixels once and then times the filler. A copied Bed would still
// point into the old one.
struct Bed {
    static constexpr int kWidth = 1920, kHeight = 1200;
    std::vector<uint8_t> frame = std::vector<uint8_t>(kWidth * kHeight, 0);
    std::vector<uint16_t> tex = std::vector<uint16_t>(65536), env = tex, bump = tex;
    ZELT_Map texMap{}, envMap{}, bumpMap{};
    std::vector<uint8_t> shine = std::vector<uint8_t>(65536), trans = shine;
    ZELT_Entity owner{};
    ZELT_Vertex v[3]{};
    ZELT_Face face{};

    Bed() {
        std::mt19937 rng(3);
        // Multiplying by 257 puts the same value in both bytes, so 3 becomes 0x0303; neither byte
        // is ever zero, which Pixels takes for unpainted.
        for (auto* t : {&tex, &env})
            std::generate(t->begin(), t->end(), [&] { return 257 * (1 + rng() % 255); });
        std::generate(bump.begin(), bump.end(),
                      [&] { return static_cast<uint16_t>(rng() % 5 * 256 + rng() % 5); });
        std::generate(shine.begin(), shine.end(), [&] { return 1 + rng() % 255; });
        std::generate(trans.begin(), trans.end(), [&] { return 1 + rng() % 255; });
        auto setMap = [](ZELT_Map& m, std::vector<uint16_t>& t, int32_t type) {
            m.Width = m.Height = 256;
            m.Texels = t.data();
            // Origin is the middle of the 65536 texels, so offsets from -32768 to 32767 stay
            // inside the table.
            m.Origin = t.data() + 0x8000;
            m.MapType = type;
        };
        setMap(texMap, tex, ZELT_MAP_COLOR);
        setMap(envMap, env, ZELT_MAP_COLOR);
        setMap(bumpMap, bump, ZELT_MAP_BUMP);
        owner.TextureMap = &texMap;
        owner.EnvMap = &envMap;
        owner.BumpMap = &bumpMap;
        owner.TransLUT = trans.data();
        ZELT_ShineLUT = shine.data();
        ZELT_Chunky = frame.data();
        ZELT_ChunkyWidth = kWidth;
        ZELT_ChunkyHeight = kHeight;
        ZELT_WireColor = 1;
        ZELT_FillColor = 2;
        face.Owner = &owner;
        for (int i = 0; i < 3; ++i) face.Corner[i] = &v[i];
    }
    // A span of 8 gives a top edge from x = 10 to 26 and the point at (18, 74): the width falls
    // from 16 to 0 and averages 8.
    void Triangle(int span) {
        const int x0 = 10, y0 = 10;
        auto corner = [](ZELT_Vertex& c, int x, int y, int u, int w) {
            c.ScreenX = x;
            c.ScreenY = y;
            c.TexU = c.EnvU = u;
            c.TexV = c.EnvV = w;
        };
        corner(v[0], x0, y0, 0, 0);
        corner(v[1], x0 + 2 * span, y0, 0, 255);
        corner(v[2], x0 + span, y0 + 64, 255, 128);
    }
    // Counts the non-zero bytes after one fill of a cleared frame, so the figure is what this
    // filler painted, not the triangle's area. The timed passes then draw over that picture.
    int64_t Pixels(Filler fill) {
        std::fill(frame.begin(), frame.end(), 0);
        fill(&face);
        return std::count_if(frame.begin(), frame.end(), [](uint8_t p) { return p != 0; });
    }
};

void Run(benchmark::State& state, Filler fill) {
    Bed bed;
    bed.Triangle(static_cast<int>(state.range(0)));
    const int64_t pixels = bed.Pixels(fill);
    for (auto _ : state) {
        fill(&bed.face);
        benchmark::ClobberMemory();
    }
    // kInvert turns pixels per second into time per pixel: 512 pixels in each of 1000 passes
    // taking 1.024 ms in all give 2e-9 seconds.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pixels"] = static_cast<double>(pixels);
    // The table is destroyed with bed on return, so the global lets go of it first.
    ZELT_ShineLUT = nullptr;
}

#define ZELT_FILLER_BENCH(name)                                                                    \
    void BM_##name(benchmark::State& state) {                                                      \
        Run(state, name);                                                                          \
    }                                                                                              \
    BENCHMARK(BM_##name)->Arg(8)->Arg(64)->Arg(640)

ZELT_FILLER_BENCH(RenderWireFace);
ZELT_FILLER_BENCH(RenderTransparentFace);
ZELT_FILLER_BENCH(RenderTextureFace);
ZELT_FILLER_BENCH(RenderTextureTransparentFace);
ZELT_FILLER_BENCH(RenderEnvironmentFace);
ZELT_FILLER_BENCH(RenderTextureEnvironmentFace);
ZELT_FILLER_BENCH(RenderTextureEnvironmentTranspar);
ZELT_FILLER_BENCH(RenderTextureEnvironmentBumpFace);

} // namespace
