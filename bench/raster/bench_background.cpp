// The environment background's pixel loop in nanoseconds per pixel, at 320 x 200 and
// 1920 x 1200, with a banked camera (both coordinates change along a row).
#include "zelt/texture.h"
#include "zelt/view.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times ZELT_RenderEnvBackgroundA filling a whole frame from a synthetic 256 x 256 map. The frame,
// texels, map and scene are built once and linked by pointers, so the timed loop holds just the
// call and a memory clobber that keeps its writes from being optimised away.
void BM_RenderEnvBackgroundA(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
    ZELT_XView view{width, height, frame.data(), nullptr, nullptr, 0};
    std::vector<uint16_t> texels(65536);
    // Multiplying by 257 repeats the byte in both halves: texel 3 is 21 * 257 = 0x1515.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint16_t>((i * 7 & 0xFF) * 257);
    ZELT_Map map{};
    map.Width = map.Height = 256;
    map.Texels = texels.data();
    // Origin sits mid-table, so signed 16-bit offsets from -32768 to 32767 reach all 65536 texels.
    map.Origin = texels.data() + 0x8000;
    ZELT_Scene scene{};
    scene.BackMap = &map;
    scene.BackMapRepeat = 1;
    for (auto _ : state) {
        ZELT_RenderEnvBackgroundA(-3520, -2200, 21, 8, -8, 21, &scene, &view);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(width) * height,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderEnvBackgroundA)->Args({320, 200})->Args({1920, 1200});

} // namespace
