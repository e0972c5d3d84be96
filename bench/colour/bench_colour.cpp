// Nearest-pen search through the octree, the hash table and pen by pen on a 256-colour palette,
// one query at a time and as a table's worth (65536 queries); building shine, blend and light
// tables against a 256-colour palette with an octree.
#include "colour_fixtures.h"

#include <benchmark/benchmark.h>

namespace {

// The values are the benchmark arguments, and the argument names spell them out, so order and
// names must change together.
enum Search { kOctree, kHash, kBrute };

PalettePtr BenchPalette(Search s) {
    // Built once and shared by the palettes made here; kBrute turns both aids off, which leaves
    // the pen-by-pen search.
    static const auto table = MakeTable(RandomColours(256, 42));
    return MakePalette(table, s == kHash, s == kOctree);
}

// The requests of a blend table: the mean of every pair of pens.
const std::vector<Rgb>& TableRequests() {
    static const std::vector<Rgb> q = [] {
        // The same count and seed as in BenchPalette, so the requests are blends of the palette's
        // own colours. Pair (i, j) lands at i * 256 + j; where i equals j the mean is the pen's
        // colour itself.
        const auto c = RandomColours(256, 42);
        std::vector<Rgb> v;
        v.reserve(65536);
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                v.push_back(
                    {(c[i][0] + c[j][0]) / 2, (c[i][1] + c[j][1]) / 2, (c[i][2] + c[j][2]) / 2});
        return v;
    }();
    return q;
}

void BM_FastFitBestPen(benchmark::State& state) {
    ZELT_InitFFBPpower2();
    PalettePtr pal = BenchPalette(static_cast<Search>(state.range(0)));
    const auto q = RandomColours(4096, 7);
    size_t i = 0;
    for (auto _ : state) {
        // The mask works because 4096 is a power of two: query 4096 is number 0 again. A different
        // count needs a different mask.
        const Rgb& c = q[i++ & 4095];
        benchmark::DoNotOptimize(ZELT_FastFitBestPen(pal.get(), c[0], c[1], c[2]));
    }
}
BENCHMARK(BM_FastFitBestPen)
    ->Arg(kOctree)
    ->Arg(kHash)
    ->Arg(kBrute)
    ->ArgName("octree0_hash1_brute2");

void BM_Table65536(benchmark::State& state) {
    ZELT_InitFFBPpower2();
    PalettePtr pal = BenchPalette(static_cast<Search>(state.range(0)));
    const auto& q = TableRequests();
    std::vector<uint8_t> out(65536);
    for (auto _ : state) {
        for (size_t k = 0; k < 65536; ++k)
            out[k] =
                static_cast<uint8_t>(ZELT_FastFitBestPen(pal.get(), q[k][0], q[k][1], q[k][2]));
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one query, so the rate compares with the time of a single search above.
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_Table65536)
    ->Arg(kOctree)
    ->Arg(kHash)
    ->Arg(kBrute)
    ->ArgName("octree0_hash1_brute2")
    ->Unit(benchmark::kMillisecond);

void BM_AllocPalette(benchmark::State& state) {
    const auto table = MakeTable(RandomColours(256, 42));
    for (auto _ : state) {
        // p dies at the end of each pass, so the time covers releasing the palette as well as
        // making it.
        PalettePtr p = MakePalette(table, state.range(0) == kHash, state.range(0) == kOctree);
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_AllocPalette)
    ->Arg(kOctree)
    ->Arg(kHash)
    ->ArgName("octree0_hash1")
    ->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void BM_PrecalcShineLUT(benchmark::State& state) {
    ZELT_InitFFBPpower2();
    PalettePtr pal = BenchPalette(kOctree);
    for (auto _ : state) {
        uint8_t* t = ZELT_PrecalcShineLUT(pal.get(), 45);
        benchmark::DoNotOptimize(t);
        // Every pass gets a new table and has to release it; the release is timed too.
        ZELT_FreeVec(t);
    }
}
BENCHMARK(BM_PrecalcShineLUT)->Unit(benchmark::kMillisecond);

void BM_PrecalcBlendLUT(benchmark::State& state) {
    ZELT_InitFFBPpower2();
    PalettePtr pal = BenchPalette(kOctree);
    ZELT_Entity e{};
    e.Type = ZELT_OBJECT;
    e.Color = 0x80C08040;
    e.RenderFlags = 3;
    for (auto _ : state) benchmark::DoNotOptimize(ZELT_PrecalcTransLUT(&e, pal.get()));
    // The entity holds the table in its TransLUT field, so it is released from there, after the
    // loop.
    ZELT_FreeVec(e.TransLUT);
}
BENCHMARK(BM_PrecalcBlendLUT)->Unit(benchmark::kMillisecond);

void BM_AllocLightLUT(benchmark::State& state) {
    ZELT_InitFFBPpower2();
    PalettePtr pal = BenchPalette(kOctree);
    // One list serves every pass: it holds the address of the palette, so pal has to outlive the
    // loop, and ZELT_TAG_DONE closes it.
    ZELT_TagItem tags[] = {{ZELT_LUT_KIND, static_cast<uintptr_t>(state.range(0))},
                           {ZELT_LUT_LEVEL, 0xC000},
                           {ZELT_LUT_PALETTE, ZELT_TagPtr(pal.get())},
                           {ZELT_TAG_DONE, 0}};
    for (auto _ : state) {
        ZELT_LUT* lut = ZELT_AllocLUT(tags);
        benchmark::DoNotOptimize(lut);
        ZELT_FreeLUT(lut, HardFreeTagList);
    }
}
BENCHMARK(BM_AllocLightLUT)
    ->Arg(ZELT_LUT_ADD)
    ->Arg(ZELT_LUT_SUB)
    ->Arg(ZELT_LUT_BLEND)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

} // namespace
