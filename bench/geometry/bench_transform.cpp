// The frame's geometry pass on one object of 10000 vertices, with and without environment
// coordinates, at the programs' projection settings.
#include "zelt/depth.h"
#include "zelt/transform.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Times ZELT_TransformScene on a single object, with the environment flag switched by the second
// argument. The arc sine and perspective tables and the plane distances are global state and are
// set before the timed loop; the vertices, entity and scene are local and linked by pointers. The
// deep buffer is allocated once the scene is linked up, and it and the tables are released after
// the loop.
static void BM_TransformScene(benchmark::State& state) {
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const bool env = state.range(1) != 0;
    if (!ZELT_PrecalcArcSineTable() || !ZELT_PrecalcPerspectiveTable(40, 320, 64000)) {
        state.SkipWithError("no memory");
        return;
    }
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = 64000;

    // A cloud of vertices around a point 3000 units ahead, some crossing the screen edges.
    std::mt19937 rng(9);
    std::vector<ZELT_Vertex> verts(count);
    for (ZELT_Vertex& v : verts) {
        v.ObjX = static_cast<int32_t>(rng() % 6000) - 3000;
        v.ObjY = static_cast<int32_t>(rng() % 5000) - 2500;
        v.ObjZ = static_cast<int32_t>(rng() % 4000) - 2000;
        // The remainder 0..254 less 127 gives -127..127, symmetric about zero; the three parts are
        // drawn independently, so normal lengths vary.
        v.NormX = static_cast<int32_t>(rng() % 255) - 127;
        v.NormY = static_cast<int32_t>(rng() % 255) - 127;
        v.NormZ = static_cast<int32_t>(rng() % 255) - 127;
    }
    ZELT_Entity obj{};
    obj.Type = ZELT_OBJECT;
    obj.EntityFlags = ZELT_EF_ACTIVE;
    obj.VertexCount = count;
    obj.Vertices = verts.data();
    obj.RenderFlags = env ? ZELT_RF_ENVIRONMENT : 0;
    obj.Position[2] = 3000;
    // Angles carry 16 fractional bits, so 25 << 16 is 25 whole units.
    obj.Heading = 25 << 16;
    obj.Pitch = 10 << 16;
    ZELT_Scene scene{};
    scene.FirstEntity = &obj;
    ZELT_Entity camera{};
    uint8_t pixel = 0;
    // The view claims 320 x 256 pixels but its buffer is one byte, so only calls that write no
    // pixels may be given it.
    ZELT_XView view{320, 256, &pixel, nullptr, nullptr, 0};
    if (!ZELT_AllocDeepBuffer(&scene)) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        ZELT_TransformScene(&scene, &camera, &view);
        benchmark::DoNotOptimize(verts[count - 1]);
    }
    // Rate plus invert yields seconds per vertex: 100 iterations of 10000 vertices in 0.05 s give
    // 5e-8, which is 50 ns.
    state.counters["ns_per_vertex"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ZELT_FreeDeepBuffer(&scene);
    ZELT_FreePerspectiveTable();
    ZELT_FreeArcSineTable();
}
BENCHMARK(BM_TransformScene)->Args({10000, 0})->Args({10000, 1})->ArgNames({"vertices", "env"});
