// Filling and sorting the deep buffer for 10000 faces.
#include "zelt/depth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

static void BM_UpdateAndSortDeepBuffer(benchmark::State& state) {
    const uint32_t faces = static_cast<uint32_t>(state.range(0));
    std::mt19937 rng(5);
    // A mesh-like object: each face shares corners with its neighbours, corners spread over a
    // 320 x 256 screen, depths 100..20000, a few vertices off screen.
    std::vector<ZELT_Vertex> verts(faces + 2);
    for (ZELT_Vertex& v : verts) {
        v.ScreenX = static_cast<int32_t>(rng() % 400) - 40;
        v.ScreenY = static_cast<int32_t>(rng() % 320) - 32;
        v.ViewZ = 100 + static_cast<int32_t>(rng() % 19900);
        v.Outcode = (v.ScreenX < 0 ? ZELT_OC_LEFT : v.ScreenX >= 320 ? ZELT_OC_RIGHT : 0) |
                    (v.ScreenY < 0 ? ZELT_OC_TOP : v.ScreenY >= 256 ? ZELT_OC_BOTTOM : 0);
    }
    std::vector<ZELT_Face> fs(faces);
    ZELT_Entity obj{};
    for (uint32_t f = 0; f < faces; ++f) {
        fs[f].Corner[0] = &verts[f];
        fs[f].Corner[1] = &verts[f + 1];
        fs[f].Corner[2] = &verts[f + 2];
        fs[f].Owner = &obj;
    }
    obj.Type = ZELT_OBJECT;
    obj.EntityFlags = ZELT_EF_ACTIVE;
    obj.VertexCount = static_cast<uint32_t>(verts.size());
    obj.Vertices = verts.data();
    obj.FaceCount = faces;
    obj.Faces = fs.data();
    ZELT_Scene scene{};
    scene.FirstEntity = &obj;
    if (!ZELT_AllocDeepBuffer(&scene)) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        ZELT_UpdateDeepBuffer(&scene);
        ZELT_SortDeepBuffer(&scene);
        benchmark::DoNotOptimize(scene.DeepBuffer[0]);
    }
    state.counters["entries"] = scene.DeepCount;
    state.SetItemsProcessed(state.iterations() * faces);
    ZELT_FreeDeepBuffer(&scene);
}
BENCHMARK(BM_UpdateAndSortDeepBuffer)->Arg(10000);

// The sort alone, on keys like a frame's: `entries` faces of one scene whose keys fall into a
// band of `values` depths (the benchmark frame has about 5600 entries over some 1400 depths);
// each round first copies the unsorted entries back, which the time includes.
static void BM_SortDeepBuffer(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const auto values = static_cast<uint32_t>(state.range(1));
    std::vector<ZELT_Face> faces(static_cast<size_t>(n));
    ZELT_Entity obj{};
    obj.Type = ZELT_OBJECT;
    obj.FaceCount = static_cast<uint32_t>(n);
    obj.Faces = faces.data();
    ZELT_Scene scene{};
    scene.FirstEntity = &obj;
    if (!ZELT_AllocDeepBuffer(&scene)) {
        state.SkipWithError("no memory");
        return;
    }
    std::mt19937 rng(7);
    std::vector<ZELT_DeepEntry> input(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        input[static_cast<size_t>(i)] = {ZELT_DE_FACE, static_cast<int16_t>(900 + rng() % values),
                                         &faces[static_cast<size_t>(i)]};
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), scene.DeepBuffer);
        scene.DeepCount = n;
        ZELT_SortDeepBuffer(&scene);
        benchmark::DoNotOptimize(scene.DeepBuffer[0]);
    }
    state.SetItemsProcessed(state.iterations() * n);
    ZELT_FreeDeepBuffer(&scene);
}
BENCHMARK(BM_SortDeepBuffer)->Args({5600, 1400})->Args({5600, 20000})->Args({20000, 4000});
