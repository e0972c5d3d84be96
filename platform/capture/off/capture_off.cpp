// The capture without FFmpeg's libraries: every call fails, once with a line saying why.
#include "zelt/plat_capture.h"
#include "zelt/plat_video.h"

#include <cstdio>

namespace {

bool Unavailable() {
    std::printf("Capture failed: this build has no video encoders (FFmpeg's libraries were not installed)\n");
    return false;
}

} // namespace

const char* PlatCapture_Extension(uint32_t format) {
    return format == PLAT_CAPTURE_EXACT ? ".mkv" : format == PLAT_CAPTURE_SHARE ? ".mp4" : "";
}

void PlatCapture_FrameSize(const PlatCaptureSpec* spec, int32_t* width, int32_t* height) {
    *width = spec->Width;
    *height = spec->Height;
}

PlatCapture* PlatCapture_Open(const char*, const PlatCaptureSpec*) {
    Unavailable();
    return nullptr;
}

bool PlatCapture_AddFrame(PlatCapture*, const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                          const uint32_t*, const int16_t*, uint32_t) {
    return false;
}

uint64_t PlatCapture_FrameCount(const PlatCapture*) { return 0; }

bool PlatCapture_Close(PlatCapture*) { return false; }

bool failed = false;

// Only a mode that writes a file says that it cannot; the show then ends through its clean-up,
// which reports the failure.
bool PlatCapture_BeginShow(uint32_t modeID) {
    if (!PlatCapture_ShowFormat(modeID)) return false;
    failed = true;
    PlatRequestQuit();
    return Unavailable();
}

bool PlatCapture_ShowFailed() { return failed; }

void PlatCapture_EndShow() {}

namespace {
char chosenFile[4096] = {};
} // namespace

void PlatCapture_SetShowFile(const char* path) {
    std::snprintf(chosenFile, sizeof chosenFile, "%s", path ? path : "");
}

void PlatCapture_ShowFileName(uint32_t format, char* buf, size_t size) {
    if (!size) return;
    if (chosenFile[0])
        std::snprintf(buf, size, "%s", chosenFile);
    else
        std::snprintf(buf, size, "capture%s", PlatCapture_Extension(format));
}
