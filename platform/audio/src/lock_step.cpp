// Lock-step rendering: on the virtual clock the music advances only when a video frame does,
// by exactly that frame's share of samples. A consumer of the frames' sound (a capture) takes
// each frame's samples from here once they are rendered, so one party renders and the other
// only reads.
#include "player.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct LockStep {
    bool Active = false;
    PlatFrameSamples Counter{};
    PlatMusicPlayer* Player = nullptr; // the module playing, or null
    std::vector<int16_t> Scratch;
};
LockStep lockStep;

// The request for the frames' sound, and the last frame's samples kept for it.
struct FrameSound {
    uint32_t Rate = 0; // 0: not requested
    uint32_t FpsNum = 0, FpsDen = 0;
    std::vector<int16_t> Kept; // stereo, room for the longest frame
    uint32_t Frames = 0;       // samples of the frame rendered last, if not taken yet
};
FrameSound frameSound;

// round(frames * rate * den / num), in 128 bits so that no product overflows.
uint64_t SamplesAfter(const PlatFrameSamples* c, uint64_t frames) {
    const unsigned __int128 num = c->FpsNum;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(frames) * c->Rate * c->FpsDen;
    return static_cast<uint64_t>((2 * scaled + num) / (2 * num));
}

} // namespace

void PlatFrameSamples_Init(PlatFrameSamples* c, uint32_t rate, uint32_t fpsNum, uint32_t fpsDen) {
    *c = PlatFrameSamples{rate, fpsNum ? fpsNum : 1, fpsDen ? fpsDen : 1, 0, 0};
}

uint32_t PlatFrameSamples_Next(PlatFrameSamples* c) {
    const uint64_t next = SamplesAfter(c, c->Frames + 1);
    const uint32_t n = static_cast<uint32_t>(next - c->Samples);
    c->Frames++;
    c->Samples = next;
    return n;
}

uint32_t PlatFrameSamples_Max(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen) {
    if (fpsNum == 0) return 0;
    // Every frame gets the floor or the ceiling of the exact share.
    const uint64_t scaled = static_cast<uint64_t>(rate) * (fpsDen ? fpsDen : 1);
    return static_cast<uint32_t>((scaled + fpsNum - 1) / fpsNum);
}

int32_t PlatAudio_BeginLockStep(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen) {
    if (rate == 0 || fpsNum == 0 || fpsDen == 0) return 0;
    if (frameSound.Rate) {
        // The consumer of the sound fixes its rate and the length of its frames.
        rate = frameSound.Rate;
        fpsNum = frameSound.FpsNum;
        fpsDen = frameSound.FpsDen;
    }
    lockStep.Active = true;
    PlatFrameSamples_Init(&lockStep.Counter, ZELT_AudioRequestRate(rate), fpsNum, fpsDen);
    frameSound.Frames = 0;
    return 1;
}

int32_t PlatAudio_RequestFrameSound(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen) {
    if (rate == 0 || fpsNum == 0 || fpsDen == 0) return 0;
    frameSound.Rate = rate;
    frameSound.FpsNum = fpsNum;
    frameSound.FpsDen = fpsDen;
    frameSound.Kept.assign(size_t{PlatFrameSamples_Max(ZELT_AudioRequestRate(rate), fpsNum, fpsDen)} * 2, 0);
    frameSound.Frames = 0;
    return 1;
}

void PlatAudio_EndFrameSound() { frameSound = FrameSound(); }

const int16_t* PlatAudio_TakeFrameSound(uint32_t* frames) {
    *frames = frameSound.Frames;
    frameSound.Frames = 0;
    return *frames ? frameSound.Kept.data() : nullptr;
}

void PlatAudio_EndLockStep() {
    lockStep.Active = false;
    lockStep.Player = nullptr;
    lockStep.Scratch = std::vector<int16_t>();
}

int32_t PlatAudio_LockStepActive() { return lockStep.Active ? 1 : 0; }

uint32_t LockStepRate() { return lockStep.Active ? lockStep.Counter.Rate : 0; }

void SetLockStepPlayer(PlatMusicPlayer* player) { lockStep.Player = player; }

void ForgetLockStepPlayer(PlatMusicPlayer* player) {
    if (lockStep.Player == player) lockStep.Player = nullptr;
}

namespace {

// Renders the frame's n samples, keeping up to `capacity` of them in out (null: none).
void RenderShare(uint32_t n, int16_t* out, uint32_t capacity) {
    const uint32_t kept = out ? std::min(n, capacity) : 0;
    PlatMusicPlayer* p = lockStep.Player;
    if (!p) {
        if (kept) std::memset(out, 0, static_cast<size_t>(kept) * 2 * sizeof(int16_t));
        return;
    }
    const uint32_t channels = p->Render.Channels;
    if (kept == n && channels == 2 && !p->Muted) {
        RenderModule(&p->Render, out, n);
        return;
    }
    lockStep.Scratch.resize(static_cast<size_t>(n) * channels);
    RenderModule(&p->Render, lockStep.Scratch.data(), n);
    if (p->Muted) {
        // The silent mode keeps the music's timing and drops its sound (a capture gets silence).
        if (kept) std::memset(out, 0, static_cast<size_t>(kept) * 2 * sizeof(int16_t));
        return;
    }
    for (uint32_t i = 0; i < kept; i++) {
        out[2 * i] = lockStep.Scratch[static_cast<size_t>(i) * channels];
        out[2 * i + 1] = lockStep.Scratch[static_cast<size_t>(i) * channels + channels - 1];
    }
}

} // namespace

uint32_t PlatAudio_RenderFrame(int16_t* out, uint32_t capacity) {
    if (!lockStep.Active) return 0;
    const uint32_t n = PlatFrameSamples_Next(&lockStep.Counter);
    // Nothing is kept without a request, nor for lock-step begun before it at a longer share
    // (its samples are not at the requested rate anyway).
    const size_t room = frameSound.Kept.size() / 2;
    if (!frameSound.Rate || room < n) {
        RenderShare(n, out, capacity);
        return n;
    }
    // Requested: the frame goes to the kept samples first, then to the caller's room.
    RenderShare(n, frameSound.Kept.data(), n);
    frameSound.Frames = n;
    if (out) std::memcpy(out, frameSound.Kept.data(), size_t{std::min(n, capacity)} * 2 * sizeof(int16_t));
    return n;
}
