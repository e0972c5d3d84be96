// The capture calls of the programs: they load the encoder module (and with it FFmpeg's
// libraries) the first time a capture is opened, so that a show that records nothing starts
// without them. The module is looked for beside the program, then where an install puts it
// (prefix/lib/zelt/ for prefix/bin/), then where the build put it.
#include "capture_private.h"

#include "zelt/plat_capture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kModule = "libzelt-capture.so";

const CaptureEncoders* g_encoders = nullptr;

void* OpenModule(std::string* why) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, static_cast<size_t>(n));
        dir = dir.substr(0, dir.rfind('/') + 1);
        if (void* h = dlopen((dir + kModule).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
        // An installed program: prefix/bin/<program>, the module in prefix/lib/zelt/.
        if (void* h = dlopen((dir + "../lib/zelt/" + kModule).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    }
    if (void* h = dlopen(ZELT_CAPTURE_MODULE, RTLD_NOW | RTLD_LOCAL)) return h;
    const char* error = dlerror();
    *why = error ? error : "not found";
    return nullptr;
}

// The encoders, loaded on first use; null after printing one line when they cannot be.
const CaptureEncoders* Encoders() {
    if (g_encoders) return g_encoders;
    std::string why;
    void* module = OpenModule(&why);
    auto entry = module ? reinterpret_cast<const CaptureEncoders* (*)()>(
                              dlsym(module, "ZeltCaptureEncoders"))
                        : nullptr;
    if (!entry) {
        if (module) why = "it has no encoder table";
        std::printf("Capture failed: the video encoders could not be loaded (%s)\n", why.c_str());
        return nullptr;
    }
    g_encoders = entry();
    return g_encoders;
}

} // namespace

const char* PlatCapture_Extension(uint32_t format) {
    return format == PLAT_CAPTURE_EXACT ? ".mkv" : format == PLAT_CAPTURE_SHARE ? ".mp4" : "";
}

PlatCapture* PlatCapture_Open(const char* path, const PlatCaptureSpec* spec) {
    const CaptureEncoders* e = Encoders();
    return e ? e->Open(path, spec) : nullptr;
}

bool PlatCapture_AddFrame(PlatCapture* capture, const uint8_t* pens, int32_t width, int32_t height,
                          int32_t aspectW, int32_t aspectH, const uint32_t* palette,
                          const int16_t* sound, uint32_t soundFrames) {
    // A capture exists only once the module is loaded.
    return capture && g_encoders && g_encoders->AddFrame(capture, pens, width, height, aspectW,
                                                         aspectH, palette, sound, soundFrames);
}

uint64_t PlatCapture_FrameCount(const PlatCapture* capture) {
    return capture && g_encoders ? g_encoders->FrameCount(capture) : 0;
}

bool PlatCapture_Close(PlatCapture* capture) {
    return capture && g_encoders && g_encoders->Close(capture);
}
