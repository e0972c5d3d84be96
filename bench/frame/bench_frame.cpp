// A whole frame as the programs make it (frame_scene.h): pose, transform and sort, clear,
// render, at 640 x 400 and 1920 x 1200.
#include "frame_scene.h"

#include "zelt/view.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Frame(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const uint32_t height = width * 10 / 16;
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
    }
    benchframe::Close(s);
}
BENCHMARK(BM_Frame)->Arg(640)->Arg(1920)->ArgName("width")->Unit(benchmark::kMillisecond);

} // namespace
