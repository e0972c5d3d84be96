// Chunky-to-planar beside memcpy of the same frame, and a whole present (conversion, flip,
// planes back to pens and palette for the presenter) at three sizes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "zelt/display.h"

namespace {

struct Frame {
    int32_t w, h;
    std::vector<uint8_t> pens;
    std::vector<uint8_t> planes[8];
    PlatBitMap bm{};
    Frame(int32_t w_, int32_t h_) : w(w_), h(h_), pens(size_t(w_) * size_t(h_)) {
        std::mt19937 rng(1);
        for (uint8_t& p : pens) p = static_cast<uint8_t>(rng());
        bm.BytesPerRow = static_cast<uint16_t>(w / 8);
        bm.Rows = static_cast<uint16_t>(h);
        bm.Depth = 8;
        for (int p = 0; p < 8; p++) {
            planes[p].assign(size_t(w / 8) * size_t(h), 0);
            bm.Planes[p] = planes[p].data();
        }
    }
};

int32_t W(const benchmark::State& s) { return static_cast<int32_t>(s.range(0)); }
int32_t H(const benchmark::State& s) { return static_cast<int32_t>(s.range(1)); }

// The whole frame as one run of groups, as the display converts it.
void BM_C2PReference(benchmark::State& state) {
    Frame f(W(state), H(state));
    for (auto _ : state) {
        ppc_c2p_line(0, f.pens.data(), &f.bm, f.w / 32 * f.h);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.pens.size()));
}

void BM_C2PSIMD(benchmark::State& state) {
    const char* kinds[] = {"scalar", "sse2", "avx2"};
    if (!C2PLineSIMDSelect(kinds[state.range(2)])) {
        state.SkipWithError("not on this processor");
        return;
    }
    Frame f(W(state), H(state));
    for (auto _ : state) {
        C2PLineSIMD(0, f.pens.data(), &f.bm, f.w / 32 * f.h);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.pens.size()));
    state.SetLabel(C2PLineSIMDKind());
    C2PLineSIMDSelect("avx2");
}

void BM_Memcpy(benchmark::State& state) {
    Frame f(W(state), H(state));
    std::vector<uint8_t> dst(f.pens.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), f.pens.data(), f.pens.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.pens.size()));
}

// One frame of the show loop on the virtual clock: ZELT_C2P, ZELT_SwitchView (the frame passes
// and the presenter builds its image from the planes or the chunky screen).
void BM_Present(benchmark::State& state) {
    const uint32_t size = static_cast<uint32_t>(state.range(2));
    const uint32_t family = static_cast<uint32_t>(state.range(3));
    DisplayID = PlatMakeModeID(PLAT_PRESENT_CAPTURE, family, size);
    if (!ZELT_InitGFX()) {
        state.SkipWithError("no display");
        return;
    }
    ZELT_DView* view = ZELT_OpenView();
    if (!view) {
        state.SkipWithError("no view");
        ZELT_CloseGFX();
        return;
    }
    std::mt19937 rng(2);
    for (int32_t i = 0; i < view->ChunkySize; i++) view->XView->ChunkyBuffer[i] = static_cast<uint8_t>(rng());
    for (auto _ : state) {
        ZELT_C2P(view);
        ZELT_SwitchView(view);
    }
    state.SetLabel(CyberGraphXFlag ? "chunky path" : "planar path");
    ZELT_CloseView(view);
    ZELT_CloseGFX();
}

} // namespace

BENCHMARK(BM_Memcpy)->Args({320, 200})->Args({640, 400})->Args({1920, 1200});
BENCHMARK(BM_C2PReference)->Args({320, 200})->Args({640, 400})->Args({1920, 1200});
// width, height, converter (1 SSE2, 2 AVX2)
BENCHMARK(BM_C2PSIMD)
    ->Args({320, 200, 1})->Args({640, 400, 1})->Args({1920, 1200, 1})
    ->Args({320, 200, 2})->Args({640, 400, 2})->Args({1920, 1200, 2});
// width, height (for the name), size index, family
BENCHMARK(BM_Present)
    ->Args({320, 200, 0, PLAT_FAMILY_NTSC})
    ->Args({640, 400, 1, PLAT_FAMILY_NTSC})
    ->Args({1920, 1080, 11, PLAT_FAMILY_CARD})
    ->Args({1920, 1200, 12, PLAT_FAMILY_CARD})
    ->Args({3840, 2160, 16, PLAT_FAMILY_CARD});
