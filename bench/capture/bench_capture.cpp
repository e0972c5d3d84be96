// Capturing one video frame of 640x400 (NTSC-like, 60 fps) with its sound, in each format: the
// image changes every frame, the sound is a 16-channel module rendered in lock-step.
#include "modules.h"
#include "zelt/audio.h"
#include "zelt/plat_capture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void CaptureFrame(benchmark::State& state) {
    const uint32_t format = static_cast<uint32_t>(state.range(0));
    const std::string path = std::string("/tmp/zelt-bench-capture") + PlatCapture_Extension(format);
    const PlatCaptureSpec spec{format, 640, 400, 4, 3, 60, 48000};
    PlatCapture* capture = PlatCapture_Open(path.c_str(), &spec);
    if (!capture) {
        state.SkipWithError("cannot open the capture");
        return;
    }
    const std::vector<uint8_t> image = Image(BusyModule(60));
    PlatAudio_BeginLockStep(48000, 60, 1);
    PlatMusicPlayer* player = PlatMusic_Open(1);
    PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()), 0, 0, 0);
    std::vector<uint8_t> pens(640 * 400);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; i++) palette[i] = i << 16 | (255 - i) << 8 | (i * 7 & 255);
    std::vector<int16_t> sound(PlatFrameSamples_Max(48000, 60, 1) * 2);
    uint32_t k = 0;
    for (auto _ : state) {
        // A moving gradient with a square: compresses like a rendered scene, not like noise.
        for (uint32_t y = 0; y < 400; y++) {
            for (uint32_t x = 0; x < 640; x++) {
                const bool square = (x - k * 3) % 640 < 100 && y > 150 && y < 250;
                pens[y * 640 + x] = static_cast<uint8_t>(square ? 255 : (x + y + k) / 4);
            }
        }
        const uint32_t n = PlatAudio_RenderFrame(sound.data(), static_cast<uint32_t>(sound.size() / 2));
        PlatCapture_AddFrame(capture, pens.data(), 640, 400, 4, 3, palette.data(), sound.data(), n);
        k++;
    }
    PlatCapture_Close(capture);
    PlatMusic_Close(player);
    PlatAudio_EndLockStep();
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CaptureFrame)->ArgName("format")->Arg(PLAT_CAPTURE_EXACT)->Arg(PLAT_CAPTURE_SHARE)->Unit(benchmark::kMillisecond);

} // namespace
