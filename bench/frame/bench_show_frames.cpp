// Frames of every scene of both generated shows at 1920 x 1200, on one worker and on as many as
// the programs use (ZELT_WORKERS, else the processors, at most 16; argument 0), 16 moments of
// each scene per iteration; frames_per_second is the scene's drawing rate.
#include "show_frames.h"

#include "zelt/workers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void DrawScene(benchmark::State& state, const dg::ShowScene* s) {
    constexpr uint32_t kMoments = 16;
    // The count the programs would use, read before any case sets one.
    static const int32_t everyWorker = ZELT_RenderWorkers();
    const auto workers = state.range(0) > 0 ? static_cast<int32_t>(state.range(0)) : everyWorker;
    showframes::Scene scene;
    std::string error;
    if (!scene.Open(*s, 1920, kMoments, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ZELT_SetRenderWorkers(workers);
    for (auto _ : state)
        for (uint32_t k = 0; k < kMoments; ++k) benchmark::DoNotOptimize(scene.Draw(k));
    state.counters["frames_per_second"] =
        benchmark::Counter(kMoments, benchmark::Counter::kIsIterationInvariantRate);
    ZELT_SetRenderWorkers(everyWorker);
}

const bool kRegistered = [] {
    for (const dg::ShowScene& s : dg::kShowScenes) {
        const std::string name = std::string(showframes::ShowName(s.show)) + "/" +
                                 (s.scene + 5) + "/1920x1200/workers";
        benchmark::RegisterBenchmark(name.c_str(), DrawScene, &s)
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
