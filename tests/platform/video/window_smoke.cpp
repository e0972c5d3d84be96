// A real window: opens a screen in the window presentation on the X server of xvfb-run, shows a
// few video frames on the real-time clock, switches to fullscreen and back, and closes.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "zelt/plat_video.h"

// Runs a PAL screen through a real window and returns 0 only if the last frame, the palette and
// the elapsed time are as expected. WaitTOF paces the run: 10 frames in the window, 5 in
// fullscreen, 10 back in the window. The window is closed before its screen, and the platform is
// shut down last.
int main() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const uint32_t mode = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
    if (!PlatVideo_Init(mode)) return 1;
    PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode}, {PLAT_TAG_DONE, 0}};
    PlatScreen* s = OpenScreenTagList(tags);
    if (!s || !PlatPresent_HasWindow()) {
        std::printf("no window: %s\n", SDL_GetError());
        return 1;
    }
    PlatTagItem wtags[] = {{PLAT_WA_CustomScreen, reinterpret_cast<uintptr_t>(s)}, {PLAT_TAG_DONE, 0}};
    PlatWindow* w = OpenWindowTagList(wtags);
    static const uint16_t pointer[4] = {};
    SetPointer(w, pointer, 1, 16, 0, 0);
    // Loads one colour starting at pen 1, full red, then the closing zero.
    const uint32_t red[] = {1u << 16 | 1, 0xFF000000u, 0, 0, 0};
    LoadRGB32(&s->ViewPort, red);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; i++) WaitTOF();
    PlatPresent_ToggleFullscreen();
    for (int i = 0; i < 5; i++) WaitTOF();
    PlatPresent_ToggleFullscreen();
    for (int i = 0; i < 10; i++) WaitTOF();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const PlatFrameImage* im = PlatPresent_LastImage();
    std::printf("25 frames in %.3f s, last frame %llu, image %dx%d\n", seconds,
                static_cast<unsigned long long>(im->Frame), im->Width, im->Height);
    // At PAL's 50 frames a second, 25 frames take about 0.5 s; the upper bound leaves room for the
    // two switches.
    bool ok = im->Width == 320 && im->Height == 256 && im->Palette[1] == 0xFF0000u &&
              seconds > 0.4 && seconds < 2.0 && !PlatQuitRequested();
    CloseWindow(w);
    CloseScreen(s);
    PlatVideo_Shutdown();
    return ok ? 0 : 1;
}
