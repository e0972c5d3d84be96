// The platform's clocks: the video-frame clock that paces every wait for the display, and the
// E-clock counter of 709379 ticks per second that the timer reads.
//
// Two kinds of time exist. On screen (window, fullscreen) the clocks follow CLOCK_MONOTONIC: the
// video frames are absolute deadlines start + k / rate, a wait sleeps to the next deadline, a
// late frame is skipped (never made up by a burst). Off screen (capture, benchmark) the clock is
// virtual: it advances only when a video frame passes (a wait for the display, a shown screen
// buffer, Delay), by exactly 709379 / rate E-clock ticks with the remainder carried, so a show
// plays identically on any machine, as fast as it renders.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// E-clock (the timer device's E-clock unit).

constexpr uint32_t PLAT_ECLOCK_HZ = 709379;

// A 64-bit counter value split into two words.
struct PlatEClockVal {
    uint32_t ev_hi;
    uint32_t ev_lo;
};

// I/O request by which the timer device is opened. io_Device is set by OpenDevice.
struct PlatIORequest {
    void* io_Device;
    uint32_t io_Unit;
    uint32_t io_Flags;
};

constexpr uint32_t PLAT_UNIT_ECLOCK = 2;

// Opens "timer.device" on the E-clock unit into `req`; 0 on success, non-zero for any other
// device, unit or a null request.
int32_t OpenDevice(const char* name, uint32_t unit, PlatIORequest* req, uint32_t flags);
// Closes a device opened by OpenDevice; null or a request never opened is accepted.
void CloseDevice(PlatIORequest* req);

// Stores the counter into `dest` (ignored when null) and returns its frequency, PLAT_ECLOCK_HZ.
// `device` is the io_Device of an opened request; the counter is process-wide, so it may be null.
uint32_t ReadEClock(void* device, PlatEClockVal* dest);

// The counter used to measure frame durations. It is the E-clock, except in the benchmark
// presentation, where it follows real time so that the measured frame rate is the engine's own
// speed while the show itself runs on the virtual clock.
uint32_t PlatClock_ReadMeasureEClock(PlatEClockVal* dest);
// How often the measuring counter has been read: the timer reads it once for every frame the
// show draws, so a status display counts drawn frames by it.
uint64_t PlatClock_MeasureCount();

// Sleeps `ticks` fiftieths of a second (on the virtual clock: lets that many frames pass), drawing
// and pumping events meanwhile. Returns at once once a quit has been requested.
void Delay(int32_t ticks);

// ---------------------------------------------------------------------------------------------
// Video-frame clock.

// Frames per second of the clock (50 for the PAL-like native modes, 60 otherwise); it follows
// the mode of the front screen.
uint32_t PlatClock_FrameRate();
// Number of video frames that have started since the clock was reset.
uint64_t PlatClock_FrameCount();
// True when the clocks are virtual (off-screen presentations).
bool PlatClock_IsVirtual();

// Told once for every video frame that passes on the virtual clock, after the E-clock has
// advanced by that frame and before the frame is presented; never called on the real-time clock
// (there the audio device paces the music). One listener, the run-time music player's, which
// renders each frame's share of the music; null switches it off.
using PlatFrameListener = void (*)(void* user);
void PlatClock_SetFrameListener(PlatFrameListener fn, void* user);

// Source of real time for the clocks, for tests: now() in nanoseconds and a sleep to an absolute
// time. Null restores CLOCK_MONOTONIC and clock_nanosleep.
struct PlatTimeSource {
    uint64_t (*now_ns)(void* user);
    void (*sleep_until_ns)(void* user, uint64_t ns);
    void* user;
};
void PlatClock_SetTimeSource(const PlatTimeSource* source);

// Restarts both clocks: frame count 0, E-clock 0 at the current time, real or virtual, at the
// given rate (0 keeps the current rate).
void PlatClock_Reset(bool virtual_clock, uint32_t rate);
