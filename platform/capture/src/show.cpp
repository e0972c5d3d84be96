// Capturing a whole show: the presenter's image listener feeds one capture file, each image with
// the sound its frame has rendered. The music player renders that sound in lock-step; the
// capture only asks for it at its rate and takes each frame's samples. A capture that cannot
// start or stops writing asks the show to quit, so that it ends through its clean-up, which
// then reports the failure in its exit status.
#include "zelt/audio.h"
#include "zelt/plat_capture.h"
#include "zelt/plat_video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct ShowCapture {
    PlatCapture* Capture = nullptr;
    char Name[4096] = {};
    uint32_t FrameRate = 50;
    PlatFrameSamples Silence{}; // each frame's share, for the frames no music renders
    bool Failed = false;
};
ShowCapture show;
char chosenFile[4096] = {};

void FailShow() {
    show.Failed = true;
    PlatRequestQuit();
}

// The image of a frame, written with the sound the frame has rendered, or with silence of the
// frame's length while no music renders (before the music starts, without music, after the
// player closes).
void WriteFrame(void*, const PlatFrameImage* image) {
    if (!show.Capture || show.Failed) return;
    const uint32_t share = PlatFrameSamples_Next(&show.Silence);
    uint32_t frames = 0;
    const int16_t* sound = PlatAudio_TakeFrameSound(&frames);
    if (!PlatCapture_AddFrame(show.Capture, image->Pens, image->Width, image->Height, image->AspectW,
                              image->AspectH, image->Palette, sound, sound ? frames : share))
        FailShow();
}

} // namespace

bool PlatCapture_ShowFailed() { return show.Failed; }

void PlatCapture_SetShowFile(const char* path) {
    std::snprintf(chosenFile, sizeof chosenFile, "%s", path ? path : "");
}

void PlatCapture_ShowFileName(uint32_t format, char* buf, size_t size) {
    if (size == 0) return;
    if (chosenFile[0]) {
        std::snprintf(buf, size, "%s", chosenFile);
        return;
    }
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

bool PlatCapture_BeginShow(uint32_t modeID) {
    PlatCapture_EndShow();
    show.Failed = false;
    const uint32_t format = PlatCapture_ShowFormat(modeID);
    if (!format) return false;
    const PlatModeInfo* mode = PlatMode_Find(modeID);
    PlatCapture_ShowFileName(format, show.Name, sizeof show.Name);
    const PlatCaptureSpec spec{format,       mode->Width, mode->Height, mode->AspectW,
                               mode->AspectH, mode->Rate, PLAT_CAPTURE_AUDIO_RATE};
    show.Capture = PlatCapture_Open(show.Name, &spec);
    if (!show.Capture) {
        FailShow();
        return false;
    }
    show.FrameRate = mode->Rate;
    PlatFrameSamples_Init(&show.Silence, PLAT_CAPTURE_AUDIO_RATE, mode->Rate, 1);
    PlatAudio_RequestFrameSound(PLAT_CAPTURE_AUDIO_RATE, mode->Rate, 1);
    PlatPresent_SetImageListener(WriteFrame, nullptr);
    return true;
}

void PlatCapture_EndShow() {
    if (!show.Capture) return;
    PlatPresent_SetImageListener(nullptr, nullptr);
    PlatAudio_EndFrameSound();
    const uint64_t frames = PlatCapture_FrameCount(show.Capture);
    if (PlatCapture_Close(show.Capture)) {
        std::printf("Capture written to %s (%llu frames, %.2f s)\n", show.Name,
                    static_cast<unsigned long long>(frames), static_cast<double>(frames) / show.FrameRate);
    } else {
        show.Failed = true;
    }
    show.Capture = nullptr;
}
