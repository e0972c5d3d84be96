// The first show's text overlay: a whole 320 x 200 layout of text lines drawn over frames of
// today's widths, in nanoseconds per frame pixel. The layout has lines of letters (a quarter of
// their pens ink) with blank lines between them, as the show's credits and captions do.
#include "zelt/textoverlay.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_PutScaledTextA(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = width * 10 / 16;
    std::vector<uint8_t> layout(320 * 200, 0);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < 200; ++y)
        if (y % 12 < 8) // eight rows of letters, four blank
            for (int32_t x = 16; x < 304; ++x)
                if (rng() % 4 == 0) layout[y * 320 + x] = static_cast<uint8_t>(1 + rng() % 255);
    std::vector<uint8_t> frame(size_t(width) * height, 7);
    CalcLinea(layout.data(), 320, 200);
    for (auto _ : state) {
        PutScaledTextA(frame.data(), 0, 0, 320, 200, width);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_PutScaledTextA)->Arg(640)->Arg(1920)->Arg(3840);

} // namespace
