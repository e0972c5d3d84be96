// Rendering one second of a busy 16-channel module through the player, per resampler.
#include "modules.h"
#include "zelt/audio.h"

#include <benchmark/benchmark.h>

namespace {

void RenderOneSecond(benchmark::State& state) {
    const uint32_t mode = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> image = Image(BusyModule(60));
    PlatAudio_BeginLockStep(48000, 50, 1);
    PlatMusicPlayer* player = PlatMusic_Open(1);
    PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()), mode, 0, 0);
    std::vector<int16_t> frame(960 * 2);
    for (auto _ : state) {
        for (int i = 0; i < 50; i++) PlatAudio_RenderFrame(frame.data(), 960);
        benchmark::DoNotOptimize(frame.data());
    }
    // items: seconds of sound; the rate is the real-time factor.
    state.SetItemsProcessed(state.iterations());
    PlatMusic_Close(player);
    PlatAudio_EndLockStep();
}
BENCHMARK(RenderOneSecond)
    ->ArgName("mode")
    ->Arg(ZELT_AUDIO_RESAMPLER_DEFAULT)
    ->Arg(ZELT_AUDIO_RESAMPLER_NONE)
    ->Arg(ZELT_AUDIO_RESAMPLER_LINEAR)
    ->Arg(ZELT_AUDIO_RESAMPLER_CUBIC)
    ->Arg(ZELT_AUDIO_RESAMPLER_SINC)
    ->Arg(ZELT_AUDIO_MONO)
    ->Unit(benchmark::kMillisecond);

} // namespace
