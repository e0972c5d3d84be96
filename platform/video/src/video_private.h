// Shared inside the display services: the screen stack, the video-frame machinery and the
// presenter.
#pragma once

#include <cstdint>

#include "zelt/plat_video.h"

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

// Converts one row of a planar bitmap to pens.
void PlanarRowToPens(const PlatBitMap* bm, int32_t y, int32_t width, uint8_t* pens);

} // namespace plat
