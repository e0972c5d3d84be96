// Loading and releasing a scene of 20000 faces with 20 maps from memory.
#include "datagen.h"

#include "zelt/colour.h"
#include "zelt/scenefile.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Serves every map name with the same raw 256 x 256 picture.
uintptr_t RawMap(ZELT_Hook*, void*, void* size) {
    auto* data = static_cast<uint8_t*>(ZELT_AllocVec(65536, 0));
    if (!data) return 0;
    for (int i = 0; i < 65536; ++i) data[i] = uint8_t(i * 13);
    *static_cast<uint32_t*>(size) = 65536;
    return reinterpret_cast<uintptr_t>(data);
}

dg::Bytes BigScene() {
    dg::SceneBuilder sb;
    for (int k = 0; k < 20; ++k) {
        // 20 objects of 1000 faces each, every one with a texture map of its own.
        dg::Mesh m = dg::Grid(1000, 1000, 25, 20, nullptr);
        ZELT_Entity* e = sb.Object("part" + std::to_string(k), m, 6);
        sb.Maps(e, "tex" + std::to_string(k), "env");
        sb.MapUV(e, 0, 1, {4, 4, 4});
        sb.Keys(e, {{0, {float(k * 100), 0, 0}, {0, 0, 0}}, {10, {float(k * 100), 0, 500}, {90, 0, 0}}});
    }
    return sb.Write();
}

void BM_LoadAndFreeScene(benchmark::State& state) {
    const dg::Bytes image = BigScene();
    ZELT_Hook hook{RawMap, nullptr};
    for (auto _ : state) {
        ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image.data())},
                               {ZELT_LS_LENGTH, image.size()},
                               {ZELT_LS_FILEHOOK, ZELT_TagPtr(&hook)},
                               {ZELT_TAG_DONE, 0}};
        ZELT_Scene* s = ZELT_LoadScene(tags);
        if (!s) state.SkipWithError("scene did not load");
        ZELT_FreeScene(s);
    }
    state.counters["faces"] = 20000;
    state.counters["maps"] = 21;
}
BENCHMARK(BM_LoadAndFreeScene)->Unit(benchmark::kMillisecond);

} // namespace
