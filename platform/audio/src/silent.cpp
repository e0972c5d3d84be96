// Silent output: without a sound device a thread renders the module at the pace of the
// real-time clock into nothing, so every wait for a position still ends on time.
#include "player.h"

#include <chrono>
#include <vector>

namespace {

void SilentLoop(PlatMusicPlayer* player) {
    const uint32_t frames = player->Latency;
    std::vector<int16_t> buffer(static_cast<size_t>(frames) * player->Render.Channels);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t t0ns = MonotonicNs();
    for (uint64_t k = 0;; k++) {
        // Absolute deadlines: buffer k is asked for at t0 + k buffers, as a device would.
        const int64_t offset = static_cast<int64_t>(k * frames * 1000000000ull / player->Render.Rate);
        {
            std::unique_lock<std::mutex> lock(player->SilentLock);
            if (player->SilentWake.wait_until(lock, t0 + std::chrono::nanoseconds(offset),
                                              [player] { return player->SilentStop; })) {
                return;
            }
        }
        FillOutputBuffer(player, buffer.data(), frames, t0ns + offset);
    }
}

} // namespace

bool StartSilent(PlatMusicPlayer* p) {
    p->Latency = BufferFrames(p->Render.Rate);
    p->SilentStop = false;
    try {
        p->Silent = std::thread(SilentLoop, p);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void StopSilent(PlatMusicPlayer* p) {
    if (!p->Silent.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(p->SilentLock);
        p->SilentStop = true;
    }
    p->SilentWake.notify_all();
    p->Silent.join();
}
