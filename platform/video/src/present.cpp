// The presenter: at every video frame the front screen's pens go through its palette into the
// image, which the window shows scaled (present_draw.cpp). Off screen, the capture presentation
// hands each image to a listener and the benchmark presentation shows nothing. Window events:
// quit, Alt+Enter, F12.
#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "video_private.h"

namespace {

struct Presenter {
    uint32_t presentation = PLAT_PRESENT_WINDOW;
    bool sdl_video = false;
    std::vector<uint8_t> pens;
    std::vector<uint32_t> argb;
    uint32_t palette[256] = {};
    PlatFrameImage image{0, PLAT_INVALID_ID, 0, 0, 4, 3, nullptr, nullptr};
    PlatImageListener listener = nullptr;
    void* listener_user = nullptr;
    bool quit = false;
    void (*quit_handler)(void*) = nullptr;
    void* quit_user = nullptr;
    int shot_number = 0;
    char init_error[256] = {};
};

Presenter& P() {
    static Presenter p;
    return p;
}

bool OnScreen(uint32_t presentation) {
    return presentation == PLAT_PRESENT_WINDOW || presentation == PLAT_PRESENT_FULLSCREEN;
}

// Copies what the front screen shows into the image.
void CaptureFront(Presenter& p, uint64_t frame) {
    PlatScreen* s = plat::FrontScreen();
    p.image.Frame = frame;
    p.image.Palette = p.palette;
    if (!s) {
        p.image.ModeID = PLAT_INVALID_ID;
        p.image.Width = p.image.Height = 0;
        p.image.Pens = nullptr;
        return;
    }
    const PlatModeInfo* mode = PlatMode_Find(s->ModeID);
    const int32_t w = s->Width, h = s->Height;
    p.pens.resize(size_t(w) * size_t(h));
    const PlatBitMap* bm = s->Shown ? s->Shown : s->BitMap;
    for (int32_t y = 0; y < h; y++) {
        uint8_t* dst = p.pens.data() + size_t(y) * size_t(w);
        if (bm->Flags & PLAT_BMF_CHUNKY)
            std::memcpy(dst, bm->Planes[0] + size_t(y) * bm->BytesPerRow, size_t(w));
        else
            plat::PlanarRowToPens(bm, y, w, dst);
    }
    std::memcpy(p.palette, s->Colours, sizeof p.palette);
    p.image.ModeID = s->ModeID;
    p.image.Width = w;
    p.image.Height = h;
    p.image.AspectW = mode ? mode->AspectW : w;
    p.image.AspectH = mode ? mode->AspectH : h;
    p.image.Pens = p.pens.data();
}

// With ZELT_TRACE_FIRST_FRAME set, the first frame presented with a screen in front is told on
// standard error with the CLOCK_MONOTONIC time it was presented at, once: scripts/startup-time
// measures the time from launch to the first frame by it.
void TraceFirstFrame() {
    static bool told = false;
    if (told || !plat::FrontScreen()) return;
    told = true;
    const char* trace = std::getenv("ZELT_TRACE_FIRST_FRAME");
    if (!trace || !trace[0]) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first frame presented at %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

void RequestQuit(Presenter& p) {
    if (p.quit) return;
    p.quit = true;
    if (p.quit_handler) p.quit_handler(p.quit_user);
}

// SDL's video system for a window or fullscreen. Where no display can be reached SDL falls
// back to drivers that show nothing ("offscreen", "dummy"); a show would then play unseen, so
// those count as no display unless SDL_VIDEODRIVER asks for them by name. What the display
// libraries print while SDL tries them goes nowhere: the one line of the caller says it.
bool StartVideo(Presenter& p) {
    if (p.sdl_video) return true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
#ifndef __EMSCRIPTEN__
    // The shows read keys, never text, so the X input method needs no compose table; reading
    // the locale's (thousands of sequences) took 8 of the 15 ms SDL's video start took here.
    // A compose file the user names stays in force.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    if (result != 0) {
        std::snprintf(p.init_error, sizeof p.init_error, "no display can be opened (SDL: %s)",
                      SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool blind = driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
    if (blind && !(asked && strcasecmp(asked, driver) == 0)) {
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::snprintf(p.init_error, sizeof p.init_error,
                      "no display can be opened (DISPLAY %s%s%s, WAYLAND_DISPLAY %s%s%s: SDL has "
                      "only its '%s' driver, which shows nothing)",
                      x ? "is \"" : "is not set", x ? x : "", x ? "\"" : "",
                      wayland ? "is \"" : "is not set", wayland ? wayland : "",
                      wayland ? "\"" : "", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With nothing else of SDL in use, its own state (a D-Bus connection the drivers
        // opened) goes too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return false;
    }
    p.sdl_video = true;
    return true;
}

} // namespace

namespace plat {

bool PresenterOpenWindow(const PlatModeInfo* mode) {
    Presenter& p = P();
    if (!OnScreen(p.presentation) || Window().window) return true;
    if (!StartVideo(p)) return false;
    if (!OpenWindowFor(mode, p.presentation == PLAT_PRESENT_FULLSCREEN)) return false;
    SDL_DisableScreenSaver();
    return true;
}

void PresenterCloseWindow() { CloseWindowAndRenderer(); }

void Present(uint64_t frame) {
    Presenter& p = P();
    if (p.presentation == PLAT_PRESENT_BENCHMARK) {
        p.image.Frame = frame;
        TraceFirstFrame();
        return;
    }
    CaptureFront(p, frame);
    if (p.listener) p.listener(p.listener_user, &p.image);
    if (OnScreen(p.presentation)) DrawImage(p.image, PointerHidden());
    TraceFirstFrame();
}

void PumpEvents() {
    Presenter& p = P();
    if (!p.sdl_video) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) RequestQuit(p);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit(p);
        if (e.type != SDL_KEYDOWN) continue;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE: RequestQuit(p); break;
        case SDLK_F4:
            if (alt) RequestQuit(p);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt && !e.key.repeat) PlatPresent_ToggleFullscreen();
            break;
        case SDLK_F12:
            if (!e.key.repeat) PlatPresent_SaveNextScreenshot();
            break;
        default: break;
        }
    }
}

} // namespace plat

bool PlatVideo_Init(uint32_t id) {
    Presenter& p = P();
    const PlatModeInfo* mode = PlatMode_Find(id);
    p.presentation = mode ? mode->Presentation : PLAT_PRESENT_WINDOW;
    p.quit = false;
    p.init_error[0] = 0;
    if (!mode) {
        std::snprintf(p.init_error, sizeof p.init_error,
                      "display mode 0x%08X is not one of the modes (see --list-modes)", id);
    } else if (OnScreen(p.presentation) && !StartVideo(p)) {
        PlatClock_Reset(false, mode->Rate);
        return false;
    }
    p.image = PlatFrameImage{0, PLAT_INVALID_ID, 0, 0, 4, 3, nullptr, p.palette};
    PlatClock_Reset(!OnScreen(p.presentation), mode ? mode->Rate : 50);
    return mode != nullptr;
}

void PlatVideo_Shutdown() {
    Presenter& p = P();
    plat::PresenterCloseWindow();
    if (p.sdl_video) {
        SDL_EnableScreenSaver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        p.sdl_video = false;
    }
}

uint32_t PlatVideo_Presentation() { return P().presentation; }

const char* PlatVideo_InitError() { return P().init_error; }

void PlatVideo_Poll() { plat::PollFrame(); }

bool PlatQuitRequested() { return P().quit; }

void PlatRequestQuit() { RequestQuit(P()); }

void PlatSetQuitHandler(void (*fn)(void*), void* user) {
    P().quit_handler = fn;
    P().quit_user = user;
}

const PlatFrameImage* PlatPresent_LastImage() { return &P().image; }

void PlatPresent_SetImageListener(PlatImageListener fn, void* user) {
    P().listener = fn;
    P().listener_user = user;
}

bool PlatPresent_SaveNextScreenshot() {
    char name[64];
    for (int tries = 0; tries < 10000; tries++) {
        std::snprintf(name, sizeof name, "screenshot-%04d.png", ++P().shot_number);
        std::error_code ec;
        if (std::filesystem::exists(name, ec)) continue;
        std::string path = std::filesystem::absolute(name, ec).string();
        if (ec) path = name;
        const char* why = "";
        const bool saved = PlatPresent_SaveScreenshot(name, &why);
        if (saved)
            std::printf("Screenshot saved to %s\n", path.c_str());
        else
            std::printf("Screenshot not saved: %s (%s)\n", path.c_str(), why);
        std::fflush(stdout);
        return saved;
    }
    return false;
}
