// Where the rendered sound goes on the real-time clock: the SDL sound device, whose callback
// thread renders (silent output, at the same pace into nothing, is in silent.cpp). Either way
// the program learns the sound being heard from the time and first frame of the last buffer
// asked for.
#include "player.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

void SdlCallback(void* user, Uint8* stream, int len) {
    auto* player = static_cast<PlatMusicPlayer*>(user);
    const uint32_t frameBytes = player->Render.Channels * sizeof(int16_t);
    FillOutputBuffer(player, reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / frameBytes,
                     MonotonicNs());
}

} // namespace

// Small buffers keep what is heard close to what is mixed.
uint32_t BufferFrames(uint32_t rate) { return rate > 48000 ? 2048 : 1024; }

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FillOutputBuffer(PlatMusicPlayer* p, int16_t* out, uint32_t frames, int64_t nowNs) {
    const uint32_t seq = p->TimingSeq.load(std::memory_order_relaxed);
    p->TimingSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    p->TimingNs.store(nowNs, std::memory_order_relaxed);
    p->TimingStart.store(p->Render.Rendered, std::memory_order_relaxed);
    p->TimingSeq.store(seq + 2, std::memory_order_release);
    RenderModule(&p->Render, out, frames);
}

bool HeardSample(PlatMusicPlayer* p, uint64_t* sample) {
    uint32_t seq;
    int64_t at;
    uint64_t start;
    for (;;) {
        seq = p->TimingSeq.load(std::memory_order_acquire);
        at = p->TimingNs.load(std::memory_order_relaxed);
        start = p->TimingStart.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((seq & 1) == 0 && p->TimingSeq.load(std::memory_order_relaxed) == seq) break;
    }
    // Nothing is heard before the first buffer has been handed over, i.e. until the second
    // one is asked for.
    if (seq == 0 || start == 0) return false;
    // While buffer k is being filled, buffer k-1 plays: the sound heard runs from Latency
    // frames before the buffer's start, at the rate, and cannot pass the buffer's start.
    int64_t elapsed = MonotonicNs() - at;
    elapsed = elapsed < 0 ? 0 : (elapsed > 10000000000ll ? 10000000000ll : elapsed);
    const uint64_t advanced = static_cast<uint64_t>(elapsed) * p->Render.Rate / 1000000000ull;
    if (start + advanced < p->Latency) return false;
    const uint64_t heard = start + advanced - p->Latency;
    *sample = heard < start ? heard : start - 1;
    return true;
}

// While SDL looks for a sound device, the sound libraries' own diagnostics (ALSA's lines about
// cards it cannot find) go nowhere: a missing device is said once, in the player's own line.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        dup2(saved, 2);
        close(saved);
    }
};

bool StartDevice(PlatMusicPlayer* p, std::string* error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(p->Render.Rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(p->Render.Channels);
    want.samples = static_cast<Uint16>(BufferFrames(p->Render.Rate));
    want.callback = SdlCallback;
    want.userdata = p;
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device is paused until here: the callback sees the granted rate from its first call.
    p->Device = dev;
    p->Render.Rate = static_cast<uint32_t>(have.freq);
    p->Latency = have.samples;
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

void StopDevice(PlatMusicPlayer* p) {
    if (p->Device == 0) return;
    // Returns once the callback has finished: the module is no longer touched by it.
    SDL_CloseAudioDevice(p->Device);
    p->Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
