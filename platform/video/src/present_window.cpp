// The presenter's window: its size on the desktop, its title, and fullscreen with and without a
// window manager.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "video_private.h"

namespace {

std::string& Title() {
    static std::string title = program_invocation_short_name;
    return title;
}

// The usable area of the display the window is on (the primary display before it opens).
SDL_Rect UsableArea(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect r{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0)
        SDL_GetDisplayBounds(display < 0 ? 0 : display, &r);
    return r;
}

// Whether SDL's own software renderer draws the window: on a desktop where no render node of
// the kernel's DRM is there and SDL_RENDER_DRIVER chooses no renderer. SDL's OpenGL renderer
// would then run on a GL rasteriser in software, which here took 90 ms to start, 40 ms for its
// first frame and 20 ms a frame in a 1280x960 window, against under 1 ms, 12 ms and 6 ms for
// the software renderer. A web page keeps SDL's choice (its canvas has WebGL).
bool UseSoftwareRenderer() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && asked[0]) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#endif
}

} // namespace

namespace plat {

PresenterWindow& Window() {
    static PresenterWindow w;
    return w;
}

bool OpenWindowFor(const PlatModeInfo* mode, bool fullscreen) {
    PresenterWindow& pw = Window();
    const SDL_Rect desk = UsableArea(nullptr);
    PlatSize size = PlatPresent_WindowSize(mode, desk.w, desk.h);
    pw.window = SDL_CreateWindow(Title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!pw.window) return false;
    if (UseSoftwareRenderer()) {
        // The window's own framebuffer, not a texture of a GL renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        pw.renderer = SDL_CreateRenderer(pw.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!pw.renderer) pw.renderer = SDL_CreateRenderer(pw.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!pw.renderer) pw.renderer = SDL_CreateRenderer(pw.window, -1, 0);
    if (!pw.renderer) pw.renderer = SDL_CreateRenderer(pw.window, -1, SDL_RENDERER_SOFTWARE);
    if (!pw.renderer) {
        SDL_DestroyWindow(pw.window);
        pw.window = nullptr;
        return false;
    }
    SDL_ShowWindow(pw.window);
    // The window manager's frame counts against the desktop too: a window whose frame would
    // reach past the usable area gets the size that fits inside the frame.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(pw.window, &top, &left, &bottom, &right) == 0 &&
        (top + bottom > 0 || left + right > 0)) {
        const PlatSize framed =
            PlatPresent_WindowSize(mode, desk.w - left - right, desk.h - top - bottom);
        if (framed.w != size.w || framed.h != size.h) {
            size = framed;
            SDL_SetWindowSize(pw.window, size.w, size.h);
            SDL_SetWindowPosition(pw.window, desk.x + left + (desk.w - left - right - size.w) / 2,
                                  desk.y + top + (desk.h - top - bottom - size.h) / 2);
        }
    }
    pw.fullscreen = false;
    pw.laid_over = false;
    if (fullscreen) SetFullscreen(true);
    return true;
}

void CloseWindowAndRenderer() {
    PresenterWindow& pw = Window();
    if (pw.texture) SDL_DestroyTexture(pw.texture);
    if (pw.sharp) SDL_DestroyTexture(pw.sharp);
    if (pw.renderer) SDL_DestroyRenderer(pw.renderer);
    if (pw.window) SDL_DestroyWindow(pw.window);
    pw = PresenterWindow{};
}

bool SetFullscreen(bool on) {
    PresenterWindow& pw = Window();
    if (!pw.window) return false;
    if (on == pw.fullscreen) return true;
    if (on) {
        if (WindowManagerRuns(pw.window)) {
            // The desktop's fullscreen state, at the desktop's resolution.
            SDL_SetWindowFullscreen(pw.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            pw.laid_over = false;
        } else {
            // Nobody would act on that state: the window itself covers the display.
            SDL_GetWindowPosition(pw.window, &pw.saved_x, &pw.saved_y);
            SDL_GetWindowSize(pw.window, &pw.saved_w, &pw.saved_h);
            SDL_Rect b{0, 0, 0, 0};
            int display = SDL_GetWindowDisplayIndex(pw.window);
            SDL_GetDisplayBounds(display < 0 ? 0 : display, &b);
            SDL_SetWindowPosition(pw.window, b.x, b.y);
            SDL_SetWindowSize(pw.window, b.w, b.h);
            SDL_RaiseWindow(pw.window);
            pw.laid_over = true;
        }
    } else if (pw.laid_over) {
        SDL_SetWindowSize(pw.window, pw.saved_w, pw.saved_h);
        SDL_SetWindowPosition(pw.window, pw.saved_x, pw.saved_y);
        pw.laid_over = false;
    } else {
        SDL_SetWindowFullscreen(pw.window, 0);
    }
    pw.fullscreen = on;
    return true;
}

} // namespace plat

void PlatPresent_SetTitle(const char* title) {
    Title() = title ? title : "";
    if (plat::Window().window) SDL_SetWindowTitle(plat::Window().window, Title().c_str());
}

bool PlatPresent_ToggleFullscreen() { return plat::SetFullscreen(!plat::Window().fullscreen); }

bool PlatPresent_HasWindow() { return plat::Window().window != nullptr; }

bool PlatPresent_IsFullscreen() { return plat::Window().window && plat::Window().fullscreen; }

PlatSize PlatPresent_WindowSize(const PlatModeInfo* mode, int32_t dw, int32_t dh) {
    if (!mode || mode->Width <= 0 || mode->AspectW <= 0 || mode->AspectH <= 0) return {0, 0};
    const int64_t lw = mode->Width;
    const int64_t lh = lw * mode->AspectH / mode->AspectW;
    if (dw <= 0 || dh <= 0 || lh <= 0) return {static_cast<int32_t>(lw), static_cast<int32_t>(lh)};
    const int64_t k = std::min<int64_t>(dw / lw, dh / lh);
    if (k >= 1) return {static_cast<int32_t>(k * lw), static_cast<int32_t>(k * lh)};
    // Not even once: the largest size of the shape inside the desktop.
    if (int64_t{dw} * lh <= int64_t{dh} * lw)
        return {dw, static_cast<int32_t>(std::max<int64_t>(1, int64_t{dw} * lh / lw))};
    return {static_cast<int32_t>(std::max<int64_t>(1, int64_t{dh} * lw / lh)), dh};
}
