// Silent output in a web page: a page has no threads to spare, so a browser interval timer
// renders the module into nothing, every buffer at its absolute deadline from the start, as a
// device would ask for it. The timer runs while the show's thread waits (it yields to the
// browser in every wait), so waits for a position end on time.
#include "player.h"

#include <emscripten/eventloop.h>

#include <vector>

namespace {

struct SilentWeb {
    PlatMusicPlayer* Player = nullptr;
    long Interval = 0;
    int64_t StartNs = 0;
    uint64_t Next = 0; // buffers handed out
    std::vector<int16_t> Buffer;
};

SilentWeb silent;

void CatchUp(void*) {
    PlatMusicPlayer* p = silent.Player;
    if (!p) return;
    const uint32_t frames = p->Latency;
    const int64_t now = MonotonicNs();
    for (;;) {
        const int64_t at = silent.StartNs + static_cast<int64_t>(silent.Next * frames *
                                                                 1000000000ull / p->Render.Rate);
        if (at > now) return;
        FillOutputBuffer(p, silent.Buffer.data(), frames, at);
        silent.Next++;
    }
}

} // namespace

bool StartSilent(PlatMusicPlayer* p) {
    if (silent.Player) return false; // one silent player at a time
    p->Latency = BufferFrames(p->Render.Rate);
    silent.Player = p;
    silent.StartNs = MonotonicNs();
    silent.Next = 0;
    silent.Buffer.assign(static_cast<size_t>(p->Latency) * p->Render.Channels, 0);
    CatchUp(nullptr);
    silent.Interval = emscripten_set_interval(CatchUp, 5.0, nullptr);
    return true;
}

void StopSilent(PlatMusicPlayer* p) {
    if (silent.Player != p) return;
    emscripten_clear_interval(silent.Interval);
    silent.Player = nullptr;
    silent.Interval = 0;
}
