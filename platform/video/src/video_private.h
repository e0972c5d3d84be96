// Shared inside the display services: the screen stack, the video-frame machinery and the
// presenter.
#pragma once

#include <cstdint>

#include "zelt/plat_video.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

// Front-most open screen, or null; screens behind it follow through Below.
PlatScreen* FrontScreen();

// A video frame starts: every screen takes its queued palette and buffer, the virtual E-clock
// advances by one frame and the frame listener is told, the front screen is presented, window
// events are handled.
void StartFrame(uint64_t frame);

// Sleeps to the next video frame and starts it (virtual clock: starts it at once). Returns
// without a frame once a quit has been requested.
void WaitFrame();
// Real-time clock: starts a frame if one is due; never sleeps.
void PollFrame();
// Real-time clock: starts a frame now, and the schedule goes on from it (the virtual clock
// passes frames only by waits).
void StartFrameNow();
// Sets the rate from the front screen's mode (when it differs, the schedule restarts from now).
void SetFrameRate(uint32_t rate);
// Virtual E-clock: one frame passes.
void AdvanceVirtualEClock();
void CallFrameListener();

// True while a window hides the mouse pointer.
bool PointerHidden();

// Presenter.
bool PresenterOpenWindow(const PlatModeInfo* mode);
void PresenterCloseWindow();
void Present(uint64_t frame);
void PumpEvents();

// The presenter's window (present_window.cpp) and drawing (present_draw.cpp). SDL types stay
// opaque here.
struct PresenterWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // the image at its own size
    SDL_Texture* sharp = nullptr;   // the image at a whole multiple, for the fit scaling
    int32_t tex_w = 0, tex_h = 0, sharp_w = 0, sharp_h = 0;
    bool fullscreen = false;
    bool laid_over = false; // fullscreen by the window's own geometry (no window manager)
    int32_t saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0; // the window before that
};
PresenterWindow& Window();
uint32_t Scaling();
// Opens the window for the mode at its size on the desktop (fullscreen when asked); false when
// SDL cannot make it.
bool OpenWindowFor(const PlatModeInfo* mode, bool fullscreen);
void CloseWindowAndRenderer();
bool SetFullscreen(bool on);
// Draws the image into the window and shows it.
void DrawImage(const PlatFrameImage& image, bool hide_pointer);
// True when a window manager runs on the window's X display (always true elsewhere).
bool WindowManagerRuns(SDL_Window* window);

// Converts one row of a planar bitmap to pens.
void PlanarRowToPens(const PlatBitMap* bm, int32_t y, int32_t width, uint8_t* pens);

} // namespace plat
