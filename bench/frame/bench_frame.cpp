// A whole frame as the programs make it (frame_scene.h): pose, transform and sort, clear,
// render. Measured for screens of 640 x 400, 1920 x 1080, 1920 x 1200 and 3840 x 2160, each at
// the render area the display gives it (the 16:10 area between the side bars on 16:9 screens:
// 1728 x 1080, 3456 x 2160); the scene is the same at every size, so the overdraw is too.
#include "frame_scene.h"

#include "zelt/display.h"
#include "zelt/view.h"
#include "zelt/workers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_Frame(benchmark::State& state) {
    const ZELT_RenderRect area = ZELT_RenderArea(static_cast<int32_t>(state.range(0)),
                                                 static_cast<int32_t>(state.range(1)), 0);
    const auto width = static_cast<uint32_t>(area.Width);
    const auto height = static_cast<uint32_t>(area.Height);
    benchframe::Setup s;
    if (!benchframe::Open(s, width, height)) {
        state.SkipWithError("the scene, its tables or the view could not be made");
    } else {
        const double overdraw = benchframe::Overdraw(s);
        benchframe::Frame(s);
        const int32_t drawn = s.scene->DeepCount;
        for (auto _ : state) {
            benchframe::Frame(s);
            benchmark::DoNotOptimize(s.view->ChunkyBuffer[0]);
            benchmark::ClobberMemory();
        }
        state.counters["triangles"] = benchframe::Triangles(s.scene);
        state.counters["faces_drawn"] = drawn;
        state.counters["overdraw"] = overdraw;
        state.counters["Mpixels_drawn/s"] = benchmark::Counter(
            overdraw * width * height * 1e-6 * double(state.iterations()),
            benchmark::Counter::kIsRate);
        // Frame pixels per second: the render area's pixels, each frame.
        state.counters["Mpixels/s"] = benchmark::Counter(
            double(width) * height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel("render area " + std::to_string(width) + "x" + std::to_string(height) +
                       ", " + std::to_string(ZELT_RenderWorkers()) + " workers");
    }
    benchframe::Close(s);
}
// screen width, height
BENCHMARK(BM_Frame)
    ->Args({640, 400})
    ->Args({1920, 1080})
    ->Args({1920, 1200})
    ->Args({3840, 2160})
    ->ArgNames({"screen_w", "screen_h"})
    ->Unit(benchmark::kMillisecond);

} // namespace
