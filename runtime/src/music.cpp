// The programs' music calls, on the platform's player. Two things join the player to the
// display's clock here: a wait that is not over yet lets one video frame pass (WaitTOF), and on
// the virtual clock the music is rendered in lock-step with the frames.
#include "zelt/music.h"

#include "zelt/audio.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"
#include "zelt/base.h"

struct ZELT_MusicPlayer {
    PlatMusicPlayer* Plat;
};

namespace {

// On the virtual clock the frame advances the music; on the real-time clock the wait sleeps to
// the next frame, and the window stays alive meanwhile.
uintptr_t WaitOneFrame(ZELT_Hook*, void*, void*) {
    WaitTOF();
    return 0;
}
ZELT_Hook waitHook{WaitOneFrame, nullptr};

// Lock-step started here (the benchmark presentation: frames pass, their sound is dropped).
// A capture starts its own, which keeps the sound.
bool ownLockStep = false;

void DropFrameSound(void*) { PlatAudio_RenderFrame(nullptr, 0); }

} // namespace

ZELT_MusicPlayer* ZELT_OpenMusicPlayer(uint32_t version) {
    if (version > ZELT_MUSIC_VERSION) return nullptr;
    auto* player = static_cast<ZELT_MusicPlayer*>(ZELT_AllocVec(sizeof(ZELT_MusicPlayer), ZELT_MEMF_CLEAR));
    if (!player) return nullptr;
    player->Plat = PlatMusic_Open(PLAT_MUSIC_VERSION);
    if (!player->Plat) {
        ZELT_FreeVec(player);
        return nullptr;
    }
    PlatMusic_SetWaitHook(&waitHook);
    return player;
}

void ZELT_CloseMusicPlayer(ZELT_MusicPlayer* player) {
    if (!player) return;
    PlatMusic_Close(player->Plat);
    PlatMusic_SetWaitHook(nullptr);
    if (ownLockStep) {
        PlatClock_SetFrameListener(nullptr, nullptr);
        PlatAudio_EndLockStep();
        ownLockStep = false;
    }
    ZELT_FreeVec(player);
}

int32_t ZELT_StartMusic(ZELT_MusicPlayer* player, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount) {
    if (!player) return PLAT_MUSIC_NO_PLAYER;
    if (PlatClock_IsVirtual() && !PlatAudio_LockStepActive()) {
        PlatAudio_BeginLockStep(ZELT_AudioRequestRate(audioFrequency), PlatClock_FrameRate(), 1);
        PlatClock_SetFrameListener(DropFrameSound, nullptr);
        ownLockStep = true;
    }
    return PlatMusic_Start(player->Plat, image, length, audioModeID, audioFrequency, playCount);
}

void ZELT_StopMusic(ZELT_MusicPlayer* player) {
    if (player) PlatMusic_Stop(player->Plat);
}

uint16_t ZELT_MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row) {
    // Once the user has asked to quit, every wait ends so that the show reaches its clean-up.
    if (!player || PlatQuitRequested()) return 1;
    return PlatMusic_PositionReached(player->Plat, position, row);
}
