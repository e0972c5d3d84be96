// Capturing a whole show: the presenter's image listener and the virtual clock's frame listener
// feed one capture file, the music rendered in lock-step with the frames. A capture that cannot
// start or stops writing asks the show to quit, so that it ends through its clean-up, which
// then reports the failure in its exit status.
#include "zelt/audio.h"
#include "zelt/plat_capture.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct ShowCapture {
    PlatCapture* Capture = nullptr;
    char Name[128] = {};
    uint32_t FrameRate = 50;
    std::vector<int16_t> Sound; // the current frame's samples
    uint32_t SoundFrames = 0;
    bool Failed = false;
};
ShowCapture show;

void FailShow() {
    show.Failed = true;
    PlatRequestQuit();
}

// The frame listener comes first in a frame: its share of the music.
void RenderFrameSound(void*) {
    show.SoundFrames = PlatAudio_RenderFrame(show.Sound.data(), static_cast<uint32_t>(show.Sound.size() / 2));
}

// Then the image of the frame, written with that sound.
void WriteFrame(void*, const PlatFrameImage* image) {
    if (!show.Capture || show.Failed) return;
    if (!PlatCapture_AddFrame(show.Capture, image->Pens, image->Width, image->Height, image->AspectW,
                              image->AspectH, image->Palette, show.Sound.data(), show.SoundFrames))
        FailShow();
    show.SoundFrames = 0;
}

} // namespace

bool PlatCapture_ShowFailed() { return show.Failed; }

void PlatCapture_ShowFileName(uint32_t format, char* buf, size_t size) {
    if (size == 0) return;
    // The program's own name, kept to characters that are safe in a file name.
    char base[64] = {};
    const char* name = program_invocation_short_name ? program_invocation_short_name : "";
    size_t n = 0;
    for (; *name && n + 1 < sizeof base; name++) {
        const char c = *name;
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || (c == '.' && n > 0);
        if (safe) base[n++] = c;
    }
    std::snprintf(buf, size, "%s%s", n ? base : "capture", PlatCapture_Extension(format));
}

bool PlatCapture_BeginShow(uint32_t format, int32_t width, int32_t height, int32_t aspectW,
                           int32_t aspectH, uint32_t frameRate) {
    PlatCapture_EndShow();
    show.Failed = false;
    PlatCapture_ShowFileName(format, show.Name, sizeof show.Name);
    const PlatCaptureSpec spec{format, width, height, aspectW, aspectH, frameRate, PLAT_CAPTURE_AUDIO_RATE};
    show.Capture = PlatCapture_Open(show.Name, &spec);
    if (!show.Capture) {
        FailShow();
        return false;
    }
    show.FrameRate = frameRate;
    show.Sound.assign(size_t{PlatFrameSamples_Max(PLAT_CAPTURE_AUDIO_RATE, frameRate, 1)} * 2, 0);
    show.SoundFrames = 0;
    PlatAudio_BeginLockStep(PLAT_CAPTURE_AUDIO_RATE, frameRate, 1);
    PlatClock_SetFrameListener(RenderFrameSound, nullptr);
    PlatPresent_SetImageListener(WriteFrame, nullptr);
    return true;
}

void PlatCapture_EndShow() {
    if (!show.Capture) return;
    PlatPresent_SetImageListener(nullptr, nullptr);
    PlatClock_SetFrameListener(nullptr, nullptr);
    PlatAudio_EndLockStep();
    const uint64_t frames = PlatCapture_FrameCount(show.Capture);
    if (PlatCapture_Close(show.Capture)) {
        std::printf("Capture written to %s (%llu frames, %.2f s)\n", show.Name,
                    static_cast<unsigned long long>(frames), static_cast<double>(frames) / show.FrameRate);
    } else {
        show.Failed = true;
    }
    show.Capture = nullptr;
    show.Sound = std::vector<int16_t>();
}
