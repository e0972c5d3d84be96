// The timer on the platform's E-clock.
#include "zelt/timer.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

// Keeps one timer state for the whole program and measures time on two counters. The hook and the
// marks read the E-clock through the opened device, while frames read the measuring counter.
// InitTimer has to succeed before either measurement records anything; FrameEvent then supplies
// the rate that RenderInfoBar prints.
TimerData* Timer = nullptr;
void* TimerBase = nullptr;
ZELT_Hook TimerHook = {nullptr, nullptr};
char InfoText[40];

namespace {

TimerEClockVal ReadCounter() {
    PlatEClockVal v{};
    ReadEClock(TimerBase, &v);
    return {v.ev_hi, v.ev_lo};
}

// Frame durations use the measuring counter (real time in the benchmark presentation).
TimerEClockVal ReadFrameCounter() {
    PlatEClockVal v{};
    PlatClock_ReadMeasureEClock(&v);
    return {v.ev_hi, v.ev_lo};
}

} // namespace

int32_t InitTimer() {
    if (Timer) return 1;
    Timer = static_cast<TimerData*>(ZELT_AllocVec(sizeof(TimerData), ZELT_MEMF_CLEAR));
    if (!Timer) return 0;
    Timer->request = static_cast<PlatIORequest*>(ZELT_AllocVec(sizeof(PlatIORequest), ZELT_MEMF_CLEAR));
    if (!Timer->request) {
        // TimerBase is still null on both failure paths, so RemoveTimer frees the memory without
        // closing a device that never opened.
        RemoveTimer();
        return 0;
    }
    if (OpenDevice("timer.device", PLAT_UNIT_ECLOCK, Timer->request, 0) != 0) {
        RemoveTimer();
        return 0;
    }
    TimerBase = Timer->request->io_Device;
    PlatEClockVal now{};
    PlatClock_ReadMeasureEClock(&now);
    // ReadEClock returns the tick rate; the null destination means the count itself is not wanted.
    Timer->frequency = ReadEClock(TimerBase, nullptr);
    Timer->lastFrame = {now.ev_hi, now.ev_lo};
    TimerHook.h_Entry = TimerHookFunc;
    return 1;
}

void RemoveTimer() {
    if (!Timer) return;
    if (Timer->request) {
        if (TimerBase) CloseDevice(Timer->request);
        ZELT_FreeVec(Timer->request);
    }
    ZELT_FreeVec(Timer);
    Timer = nullptr;
    TimerBase = nullptr;
    TimerHook.h_Entry = nullptr;
}

uintptr_t TimerHookFunc(ZELT_Hook*, void*, void*) { return ReadCounter().lo; }

void FrameEvent() {
    if (!Timer) return;
    TimerEClockVal now = ReadFrameCounter();
    // Unsigned subtraction survives a wrap of the low word: from 0xFFFFFFF0 to 0x10 gives 32
    // ticks. Longer gaps lose whole multiples of 2^32 ticks, about 6054 seconds at 709379 per
    // second.
    Timer->frameTicks = now.lo - Timer->lastFrame.lo;
    Timer->lastFrame = now;
    if (Timer->frameTicks != 0)
        Timer->frameRate = static_cast<double>(Timer->frequency) / static_cast<double>(Timer->frameTicks);
}

uint32_t GetFrameTime() { return Timer ? Timer->frameTicks : 0; }

void XEvent() {
    if (!Timer) return;
    TimerEClockVal now = ReadCounter();
    // The mark starts at 0, so the first call records the counter's low word itself, not an
    // interval.
    Timer->markTicks = now.lo - Timer->mark.lo;
    Timer->mark = now;
}

uint32_t GetXTime() { return Timer ? Timer->markTicks : 0; }

uint32_t GetCurrentXTime() { return Timer ? ReadCounter().lo - Timer->mark.lo : 0; }

void RenderInfoBar(PlatRastPort* rp, int32_t y, int32_t pen) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "FPS: %-6.2f", Timer ? Timer->frameRate : 0.0);
    if (n < 0) n = 0;
    // A rate of 50 gives "FPS: 50.00 ", 11 characters, and the other 29 stay spaces. A huge rate
    // is cut at 40, the size of InfoText.
    if (n > 40) n = 40;
    std::memset(InfoText, ' ', sizeof InfoText);
    std::memcpy(InfoText, text, size_t(n));
    if (!rp) return;
    SetAPen(rp, static_cast<uint32_t>(pen));
    SetDrMd(rp, PLAT_JAM1);
    Move(rp, 0, y);
    Text(rp, InfoText, sizeof InfoText);
}

void DiffEClock(TimerEClockVal* a, TimerEClockVal* b) {
    if (!a || !b) return;
    // The old b is saved before the subtraction overwrites it. With a = {1, 5} and b = {2, 3}, b
    // becomes {1, 0xFFFFFFFE} and a becomes {2, 3}.
    TimerEClockVal old_b = *b;
    b->hi = b->hi - a->hi;
    b->lo = b->lo - a->lo;
    *a = old_b;
}

namespace {

// The processor's time base: a free-running 64-bit count of nanoseconds, read a word at a time.
uint64_t TimeBase() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

} // namespace

void ppctimer(uint32_t dest[2]) {
    if (!dest) return;
    uint32_t upper, lower;
    // If the low word wraps between the first two reads, the third sees a different high word and
    // the loop reads again; otherwise an old high word could be paired with a new low one.
    do {
        upper = static_cast<uint32_t>(TimeBase() >> 32);
        lower = static_cast<uint32_t>(TimeBase());
    } while (upper != static_cast<uint32_t>(TimeBase() >> 32));
    dest[0] = upper;
    dest[1] = lower;
}
