// The video-frame clock and the E-clock: real time from CLOCK_MONOTONIC (or an injected source),
// or the virtual clock of the off-screen presentations.
#include <cstring>
#include <ctime>

#include "video_private.h"
#include "zelt/plat_clock.h"

namespace {

// Decides when video frames start and turns elapsed time into E-clock ticks. On the real clock,
// WaitFrame sleeps to the next deadline and PollFrame catches up without sleeping; both pass the
// new frame number to StartFrame. On the virtual clock WaitFrame starts the next frame at once,
// and ticks grow by one frame's share per AdvanceVirtualEClock call. One shared Clock holds both
// states, and PlatClock_Reset chooses between them and restarts the counts.
constexpr uint64_t kNsPerSecond = 1000000000ull;

uint64_t MonotonicNow(void*) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * kNsPerSecond + uint64_t(ts.tv_nsec);
}

void MonotonicSleepUntil(void*, uint64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    ts.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    // A signal can end the sleep early; the deadline is absolute, so repeating the call does not
    // lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

struct Clock {
    PlatTimeSource source{MonotonicNow, MonotonicSleepUntil, nullptr};
    bool is_virtual = false;
    uint32_t rate = 50;
    uint64_t eclock_origin_ns = 0; // real time of E-clock 0
    // Frame schedule: frame k starts at anchor_ns + (k - anchor_frame) / rate seconds.
    uint64_t anchor_ns = 0;
    uint64_t anchor_frame = 0;
    uint64_t frame = 0; // last frame started
    // Virtual E-clock with the remainder of 709379 / rate carried.
    uint64_t virtual_ticks = 0;
    uint32_t virtual_rest = 0;
    PlatFrameListener listener = nullptr;
    void* listener_user = nullptr;
    uint64_t measured = 0; // reads of the measuring counter
    bool initialised = false;
};

Clock& C() {
    static Clock c;
    if (!c.initialised) {
        c.initialised = true;
        c.eclock_origin_ns = c.anchor_ns = c.source.now_ns(c.source.user);
    }
    return c;
}

uint64_t Now() { return C().source.now_ns(C().source.user); }

uint64_t Deadline(const Clock& c, uint64_t frame) {
    return c.anchor_ns + (frame - c.anchor_frame) * kNsPerSecond / c.rate;
}

// First frame that starts strictly after `ns` (never before frame 0 of the schedule).
uint64_t FrameAfter(const Clock& c, uint64_t ns) {
    if (ns < c.anchor_ns) return c.anchor_frame;
    return c.anchor_frame + (ns - c.anchor_ns) * c.rate / kNsPerSecond + 1;
}

uint64_t RealEClock() {
    uint64_t ns = Now() - C().eclock_origin_ns;
    // The product needs 128 bits: at 709379 ticks a second it outgrows 64 bits after about seven
    // hours.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * PLAT_ECLOCK_HZ / kNsPerSecond);
}

void Store(PlatEClockVal* dest, uint64_t v) {
    if (!dest) return;
    dest->ev_hi = static_cast<uint32_t>(v >> 32);
    dest->ev_lo = static_cast<uint32_t>(v);
}

int timer_device_token;

} // namespace

namespace plat {

void WaitFrame() {
    if (PlatQuitRequested()) return;
    Clock& c = C();
    if (c.is_virtual) {
        StartFrame(++c.frame);
        return;
    }
    uint64_t next = FrameAfter(c, Now());
    // Deadlines are rounded down, so waking exactly on time can find the same frame again: at 60
    // Hz frame 1 is due at 16666666 ns, where FrameAfter still gives 1. Without this step that
    // frame would start twice.
    if (next <= c.frame) next = c.frame + 1;
    c.source.sleep_until_ns(c.source.user, Deadline(c, next));
    c.frame = next;
    StartFrame(next);
}

void PollFrame() {
    Clock& c = C();
    if (c.is_virtual) {
        PumpEvents();
        return;
    }
    uint64_t after = FrameAfter(c, Now()); // the latest frame that has started is after - 1
    // Missed frames collapse into one start: with frame 10 current and after at 14, the count
    // jumps to 13 and StartFrame runs once.
    if (after > c.frame + 1) {
        c.frame = after - 1;
        StartFrame(c.frame);
    } else {
        PumpEvents();
    }
}

void StartFrameNow() {
    Clock& c = C();
    if (c.is_virtual) return;
    c.anchor_frame = ++c.frame;
    c.anchor_ns = Now();
    StartFrame(c.frame);
}

void SetFrameRate(uint32_t rate) {
    Clock& c = C();
    if (rate == 0 || rate == c.rate) return;
    if (!c.is_virtual) {
        // The frame in progress becomes the new anchor. Otherwise the new rate would rescale past
        // time: 10 s at 60 Hz is frame 600, but 50 Hz would make it 500.
        c.anchor_ns = Now();
        c.anchor_frame = c.frame;
    }
    c.rate = rate;
}

void AdvanceVirtualEClock() {
    Clock& c = C();
    if (!c.is_virtual) return;
    // At 50 Hz a frame is worth 14187 ticks with 29 left over; a second frame brings the rest to
    // 58, which yields one extra tick and leaves 8. Fifty frames from zero add exactly 709379.
    c.virtual_ticks += PLAT_ECLOCK_HZ / c.rate;
    c.virtual_rest += PLAT_ECLOCK_HZ % c.rate;
    if (c.virtual_rest >= c.rate) {
        c.virtual_rest -= c.rate;
        c.virtual_ticks++;
    }
}

void CallFrameListener() {
    Clock& c = C();
    if (c.is_virtual && c.listener) c.listener(c.listener_user);
}

} // namespace plat

int32_t OpenDevice(const char* name, uint32_t unit, PlatIORequest* req, uint32_t flags) {
    if (!req || !name || std::strcmp(name, "timer.device") != 0 || unit != PLAT_UNIT_ECLOCK)
        return -1;
    req->io_Device = &timer_device_token;
    req->io_Unit = unit;
    req->io_Flags = flags;
    return 0;
}

void CloseDevice(PlatIORequest* req) {
    if (req) req->io_Device = nullptr;
}

uint32_t ReadEClock(void*, PlatEClockVal* dest) {
    Clock& c = C();
    Store(dest, c.is_virtual ? c.virtual_ticks : RealEClock());
    return PLAT_ECLOCK_HZ;
}

uint32_t PlatClock_ReadMeasureEClock(PlatEClockVal* dest) {
    C().measured++;
    if (C().is_virtual && PlatVideo_Presentation() == PLAT_PRESENT_BENCHMARK) {
        Store(dest, RealEClock());
        return PLAT_ECLOCK_HZ;
    }
    return ReadEClock(nullptr, dest);
}

void Delay(int32_t ticks) {
    if (ticks <= 0) return;
    Clock& c = C();
    if (c.is_virtual) {
        // Ticks are fiftieths of a second, rounded up to whole frames: 1 tick at 60 Hz gives (60 +
        // 49) / 50 = 2 frames.
        uint64_t frames = (uint64_t(ticks) * c.rate + 49) / 50;
        for (uint64_t i = 0; i < frames && !PlatQuitRequested(); i++) plat::WaitFrame();
        return;
    }
    uint64_t end = Now() + uint64_t(ticks) * (kNsPerSecond / 50);
    // Frames due before the end still start on schedule, then the remainder is slept off, so the
    // delay may end between two frames.
    while (!PlatQuitRequested()) {
        uint64_t next = FrameAfter(c, Now());
        if (next <= c.frame) next = c.frame + 1;
        if (Deadline(c, next) > end) {
            c.source.sleep_until_ns(c.source.user, end);
            plat::PumpEvents();
            return;
        }
        plat::WaitFrame();
    }
}

uint64_t PlatClock_MeasureCount() { return C().measured; }

uint32_t PlatClock_FrameRate() { return C().rate; }
uint64_t PlatClock_FrameCount() { return C().frame; }
bool PlatClock_IsVirtual() { return C().is_virtual; }

void PlatClock_SetFrameListener(PlatFrameListener fn, void* user) {
    C().listener = fn;
    C().listener_user = user;
}

// A source lacking either function restores the monotonic one. The origin and anchor keep the
// former source's times until PlatClock_Reset reads the new one.
void PlatClock_SetTimeSource(const PlatTimeSource* source) {
    Clock& c = C();
    if (source && source->now_ns && source->sleep_until_ns)
        c.source = *source;
    else
        c.source = PlatTimeSource{MonotonicNow, MonotonicSleepUntil, nullptr};
}

void PlatClock_Reset(bool virtual_clock, uint32_t rate) {
    Clock& c = C();
    c.is_virtual = virtual_clock;
    // A rate of 0 keeps the current one; the listener, time source and measure count also survive
    // a reset.
    if (rate) c.rate = rate;
    c.eclock_origin_ns = c.anchor_ns = Now();
    c.anchor_frame = 0;
    c.frame = 0;
    c.virtual_ticks = 0;
    c.virtual_rest = 0;
}
