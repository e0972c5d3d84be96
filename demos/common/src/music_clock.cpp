// Keeping the music and the display's clock together. A wait for a song position lets one video
// frame pass each time the position is not reached yet (on screen that sleeps to the next frame
// and keeps the window alive). Off screen, where the clock is virtual, the player renders in
// lock-step: exactly one video frame of sound with every frame that passes, so the music stays
// in step however fast the show renders.
#include "demo_private.h"
#include "zelt/audio.h"
#include "zelt/demo.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

namespace {

uintptr_t MusicWaitEntry(ZELT_Hook* /*hook*/, void* /*player*/, void* /*message*/) {
    WaitTOF();
    return 0;
}
ZELT_Hook MusicWaitHook = {MusicWaitEntry, nullptr};

bool LockStep = false;

void RenderMusicFrame(void* /*user*/) { PlatAudio_RenderFrame(nullptr, 0); }

} // namespace

void DemoMusicClockOpen() { PlatMusic_SetWaitHook(&MusicWaitHook); }

void DemoSyncMusicClock() {
    if (!DBPlayerBase || !PlatClock_IsVirtual() || LockStep) return;
    if (!PlatAudio_BeginLockStep(ZELT_AudioRequestRate(AudioFrequency), PlatClock_FrameRate(), 1))
        return;
    PlatClock_SetFrameListener(RenderMusicFrame, nullptr);
    LockStep = true;
}

void DemoMusicClockClose() {
    PlatMusic_SetWaitHook(nullptr);
    if (!LockStep) return;
    PlatClock_SetFrameListener(nullptr, nullptr);
    PlatAudio_EndLockStep();
    LockStep = false;
}
