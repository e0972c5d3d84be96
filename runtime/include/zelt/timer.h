// The timer: the E-clock (709379 ticks per second) behind the animation clock hook, the
// measurement of every displayed frame, a mark clock for the palette fades, and the frame-rate
// bar. Counter differences are taken on the low 32-bit words, modulo 2^32.
#pragma once

#include <cstdint>

#include "zelt/base.h"

struct PlatIORequest;
struct PlatRastPort;

// A 64-bit E-clock value as two words.
struct TimerEClockVal {
    uint32_t hi;
    uint32_t lo;
};

struct TimerData {
    PlatIORequest* request; // owned; the timer device is opened on it
    uint32_t frequency;     // ticks per second reported when the timer started
    TimerEClockVal lastFrame; // counter at the previous FrameEvent
    TimerEClockVal mark;      // counter at the previous XEvent (0 at start)
    uint32_t frameTicks;      // duration of the last frame
    uint32_t markTicks;       // ticks between the last two XEvent calls
    double frameRate;         // frequency / frameTicks of the last frame (0.0 until measured)
};

extern TimerData* Timer;   // the running timer, or null
extern void* TimerBase;    // the opened timer device, or null
extern ZELT_Hook TimerHook; // h_Entry is TimerHookFunc while the timer runs
extern char InfoText[40];  // text of the frame-rate bar, without a terminating 0

// Starts the timer: 1 when it runs, 0 on failure (nothing is left allocated).
[[nodiscard]] int32_t InitTimer();
// Stops the timer; copes with a partly started one and with none.
void RemoveTimer();
// Hook entry (arguments ignored): the low word of the counter now.
uintptr_t TimerHookFunc(ZELT_Hook* hook, void* object, void* message);
// Measures the frame that just ended: frame ticks since the previous call; the frame rate
// follows unless the duration is 0. Does nothing without a timer.
void FrameEvent();
// Frame ticks of the last frame (0 without a timer).
uint32_t GetFrameTime();
// Sets a new mark and records the ticks since the previous one.
void XEvent();
// Ticks between the last two marks.
uint32_t GetXTime();
// Ticks since the last mark; the mark stays.
uint32_t GetCurrentXTime();
// Draws "FPS: <rate>" padded with spaces to 40 characters at column 0, baseline row y, in `pen`,
// without background. Null RastPort: only InfoText is rebuilt.
void RenderInfoBar(PlatRastPort* rp, int32_t y, int32_t pen);
// b becomes b - a and a the old b, each word subtracted on its own (no borrow).
void DiffEClock(TimerEClockVal* a, TimerEClockVal* b);
// Stores the processor's 64-bit time base, high word first, read so that the two words belong
// together.
void ppctimer(uint32_t dest[2]);
