// The real-time clock in a web page: time from the browser's monotonic clock
// (performance.now), and sleeps that hand control back to the browser until the deadline
// (ASYNCIFY unwinds the show's stack meanwhile), so that the page draws, plays its sound and
// takes input while the show waits for its next video frame. A sleep that only spun would
// freeze the page. Installed before main runs; the desktop build keeps CLOCK_MONOTONIC.
#include "zelt/plat_clock.h"

#include <emscripten/emscripten.h>

namespace {

uint64_t BrowserNow(void*) { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

void BrowserSleepUntil(void* user, uint64_t ns) {
    for (;;) {
        const uint64_t now = BrowserNow(user);
        if (now >= ns) return;
        // Timers fire late rather than early; the loop takes what is left after each one.
        emscripten_sleep(static_cast<unsigned>((ns - now) / 1000000));
    }
}

const PlatTimeSource kBrowserClock{BrowserNow, BrowserSleepUntil, nullptr};

[[maybe_unused]] const bool installed = [] {
    PlatClock_SetTimeSource(&kBrowserClock);
    return true;
}();

} // namespace
