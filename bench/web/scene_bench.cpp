// A scene of a show drawn off the clock, frame after frame as fast as the engine goes: the
// benchmark page's program, and the same program on the desktop for the figures beside it.
// Run in a show's folder:
//   zelt-scenebench [scene palette [frames [width]]]
// Draws `frames` frames spread over the whole scene (after a few unmeasured ones) and prints
// the time per frame; then draws the frame at kMomentSeconds once, from a fresh view, as the
// scene viewer draws it, and prints its hash (the page hands its pens to the browser tests).
// The last line is the result as JSON.
#include "zelt/files.h"
#include "zelt/viewer.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {

constexpr double kMomentSeconds = 2.0;
constexpr uint32_t kWarmUpFrames = 10;

zview::Frame moment; // the frame at kMomentSeconds

int Fail(const std::string& message) {
    std::printf("zelt-scenebench: %s\n", message.c_str());
    return 1;
}

} // namespace

#ifdef __EMSCRIPTEN__
// The frame at kMomentSeconds for the page: width, height, then the addresses of its pens and
// of its colours (3 bytes each).
extern "C" EMSCRIPTEN_KEEPALIVE void zelt_bench_moment(double* out) {
    out[0] = moment.width;
    out[1] = moment.height;
    out[2] = static_cast<double>(reinterpret_cast<uintptr_t>(moment.pens.data()));
    out[3] = static_cast<double>(reinterpret_cast<uintptr_t>(moment.rgb.data()));
}
#endif

int main(int argc, char** argv) {
    const std::string scene = argc > 2 ? argv[1] : "Data/Apache.zelt";
    const std::string palette = argc > 2 ? argv[2] : "Data/Apache.palette";
    const uint32_t frames = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1000;
    const uint32_t width = argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 320;
    if (frames == 0) return Fail("the frame count must be at least 1");

    std::string error;
    std::optional<zview::ViewScene> vs = zview::LoadViewScene(scene, palette, "", &error);
    if (!vs) return Fail(error);
    const zview::RenderOptions options{width, false, zview::kDefaultFar};

    std::vector<double> ms;
    double total = 0; // one measurement over all frames: browsers give coarse clocks
    {
        zview::RenderContext ctx;
        if (!ctx.Init(options, &error)) return Fail(error);
        const uint64_t end = std::max<uint32_t>(vs->endTicks, 1);
        for (uint32_t k = 0; k < kWarmUpFrames; ++k) ctx.Render(*vs, static_cast<uint32_t>(end * k / kWarmUpFrames));
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t k = 0; k < frames; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            ctx.Render(*vs, static_cast<uint32_t>(end * k / frames));
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double mean = total / frames, median = sorted[frames / 2];

    {
        zview::RenderContext ctx;
        if (!ctx.Init(options, &error)) return Fail(error);
        moment = ctx.Render(*vs, *zview::SecondsToTicks(kMomentSeconds));
    }
    const uint64_t hash = zview::FrameHash(moment);
    std::printf("%s: %u frames of %ux%u, %.3f ms per frame (median %.3f, best %.3f)\n",
                scene.c_str(), frames, width, zview::RenderHeight(width), mean, median, sorted[0]);
    std::printf("frame at %.1f s: hash 0x%016" PRIx64 "\n", kMomentSeconds, hash);
    std::printf("result: {\"scene\": \"%s\", \"frames\": %u, \"width\": %u, \"height\": %u, "
                "\"msPerFrame\": %.4f, \"medianMs\": %.4f, \"momentSeconds\": %.1f, "
                "\"hash\": \"%016" PRIx64 "\"}\n",
                scene.c_str(), frames, width, zview::RenderHeight(width), mean, median,
                kMomentSeconds, hash);
    XPK_Close();
    return 0;
}
