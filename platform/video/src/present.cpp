// The presenter: at every video frame the front screen's pens go through its palette into a
// streaming texture at the screen's own size, which is scaled (nearest neighbour, shape kept)
// into the window. Off screen, the capture presentation hands each image to a listener and the
// benchmark presentation shows nothing.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "video_private.h"

namespace {

struct Presenter {
    uint32_t presentation = PLAT_PRESENT_WINDOW;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t tex_w = 0, tex_h = 0;
    bool fullscreen = false;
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

void Show(Presenter& p) {
    if (!p.renderer) return;
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    const PlatFrameImage& im = p.image;
    if (im.Width > 0 && im.Height > 0) {
        if (!p.texture || p.tex_w != im.Width || p.tex_h != im.Height) {
            if (p.texture) SDL_DestroyTexture(p.texture);
            p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, im.Width, im.Height);
            p.tex_w = im.Width;
            p.tex_h = im.Height;
        }
        if (p.texture) {
            uint32_t lut[256];
            for (int i = 0; i < 256; i++) lut[i] = 0xFF000000u | im.Palette[i];
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) == 0) {
                for (int32_t y = 0; y < im.Height; y++) {
                    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitch));
                    const uint8_t* src = im.Pens + size_t(y) * size_t(im.Width);
                    for (int32_t x = 0; x < im.Width; x++) dst[x] = lut[src[x]];
                }
                SDL_UnlockTexture(p.texture);
            }
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(p.renderer, &ow, &oh);
            PlatRect r = PlatPresent_FitRect(im.Width, im.Height, im.AspectW, im.AspectH, ow, oh);
            SDL_Rect dst{r.x, r.y, r.w, r.h};
            SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
        }
    }
    SDL_ShowCursor(plat::PointerHidden() ? SDL_DISABLE : SDL_ENABLE);
    SDL_RenderPresent(p.renderer);
}

void RequestQuit(Presenter& p) {
    if (p.quit) return;
    p.quit = true;
    if (p.quit_handler) p.quit_handler(p.quit_user);
}

void SaveNextScreenshot() {
    char name[64];
    for (int tries = 0; tries < 10000; tries++) {
        std::snprintf(name, sizeof name, "screenshot-%04d.png", ++P().shot_number);
        if (std::FILE* f = std::fopen(name, "rb")) {
            std::fclose(f);
            continue;
        }
        PlatPresent_SaveScreenshot(name);
        return;
    }
}

} // namespace

namespace plat {

bool PresenterOpenWindow(const PlatModeInfo* mode) {
    Presenter& p = P();
    if (!OnScreen(p.presentation) || p.window) return true;
    if (!p.sdl_video) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        p.sdl_video = true;
    }
    // A comfortable size: the largest whole multiple of the mode's shape that fits nine tenths
    // of the desktop.
    const int32_t lw = mode->Width, lh = mode->Width * mode->AspectH / mode->AspectW;
    SDL_Rect desk{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &desk);
    int32_t k = desk.w * 9 / 10 / lw;
    if (desk.h * 9 / 10 / lh < k) k = desk.h * 9 / 10 / lh;
    if (k < 1) k = 1;
    uint32_t flags = SDL_WINDOW_RESIZABLE;
    p.fullscreen = p.presentation == PLAT_PRESENT_FULLSCREEN;
    if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    p.window = SDL_CreateWindow("ZELT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, lw * k,
                                lh * k, flags);
    if (!p.window) return false;
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
    if (!p.renderer) {
        SDL_DestroyWindow(p.window);
        p.window = nullptr;
        return false;
    }
    SDL_DisableScreenSaver();
    return true;
}

void PresenterCloseWindow() {
    Presenter& p = P();
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    if (p.window) SDL_DestroyWindow(p.window);
    p.texture = nullptr;
    p.renderer = nullptr;
    p.window = nullptr;
    p.tex_w = p.tex_h = 0;
}

void Present(uint64_t frame) {
    Presenter& p = P();
    if (p.presentation == PLAT_PRESENT_BENCHMARK) {
        p.image.Frame = frame;
        return;
    }
    CaptureFront(p, frame);
    if (p.listener) p.listener(p.listener_user, &p.image);
    if (OnScreen(p.presentation)) Show(p);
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
            if (!e.key.repeat) SaveNextScreenshot();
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

bool PlatPresent_ToggleFullscreen() {
    Presenter& p = P();
    if (!p.window) return false;
    p.fullscreen = !p.fullscreen;
    SDL_SetWindowFullscreen(p.window, p.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return true;
}

bool PlatPresent_HasWindow() { return P().window != nullptr; }

bool PlatPresent_IsFullscreen() { return P().window && P().fullscreen; }

PlatRect PlatPresent_FitRect(int32_t w, int32_t h, int32_t aw, int32_t ah, int32_t ow, int32_t oh) {
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0 || ow <= 0 || oh <= 0) return {0, 0, 0, 0};
    // Whole-number horizontal factor k: k * w wide, k * w * ah / aw high.
    int64_t k = ow / w;
    while (k > 0 && int64_t(k) * w * ah / aw > oh) k--;
    int64_t rw, rh;
    if (k >= 1) {
        rw = k * w;
        rh = k * w * ah / aw;
    } else if (int64_t(ow) * ah <= int64_t(oh) * aw) {
        rw = ow;
        rh = int64_t(ow) * ah / aw;
    } else {
        rh = oh;
        rw = int64_t(oh) * aw / ah;
    }
    return {static_cast<int32_t>((ow - rw) / 2), static_cast<int32_t>((oh - rh) / 2),
            static_cast<int32_t>(rw), static_cast<int32_t>(rh)};
}
