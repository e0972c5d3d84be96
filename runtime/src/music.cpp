// The programs' music calls, on the platform's player. This is where the player joins the
// display's clock: a wait that is not over yet lets one video frame pass (WaitTOF), and on the
// virtual clock this layer alone owns the lock-step sound: it begins it, renders each frame's
// share from the clock's frame listener, and ends it. A capture only takes the samples each
// frame has rendered (it asks the audio layer for their rate before the music starts).
#include "zelt/music.h"

#include "zelt/audio.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"
#include "zelt/base.h"

struct ZELT_MusicPlayer {
    PlatMusicPlayer* Plat;
};

namespace {

// Lock-step begun here, at the first module started on the virtual clock.
bool ownLockStep = false;

// One frame's share of the music, at every frame that passes on the virtual clock.
void RenderFrameSound(void*) { PlatAudio_RenderFrame(nullptr, 0); }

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
    return player;
}

void ZELT_CloseMusicPlayer(ZELT_MusicPlayer* player) {
    if (!player) return;
    PlatMusic_Close(player->Plat);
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
        // At the requested rate, unless a capture has asked for the frames' sound at its own.
        PlatAudio_BeginLockStep(ZELT_AudioRequestRate(audioFrequency), PlatClock_FrameRate(), 1);
        PlatClock_SetFrameListener(RenderFrameSound, nullptr);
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
    const uint16_t reached = PlatMusic_PositionReached(player->Plat, position, row);
    // Not yet: on the virtual clock the frame advances the music; on the real-time clock the
    // wait sleeps to the next frame, and the window stays alive meanwhile.
    if (!reached) WaitTOF();
    return reached;
}

const char* ZELT_MusicError() { return PlatMusic_LastError(); }

void ZELT_SetMusicQuiet(int32_t quiet) { PlatMusic_SetQuiet(quiet); }

struct ZELT_MusicProbe {
    PlatModuleProbe* Plat;
};

ZELT_MusicProbe* ZELT_ProbeMusic(const void* image, uint32_t length, char* error, size_t size) {
    PlatModuleProbe* plat = PlatMusic_Probe(image, length, error, size);
    if (!plat) return nullptr;
    auto* probe = static_cast<ZELT_MusicProbe*>(ZELT_AllocVec(sizeof(ZELT_MusicProbe), ZELT_MEMF_CLEAR));
    if (!probe) {
        PlatMusic_ProbeClose(plat);
        if (size) error[0] = 0;
        return nullptr;
    }
    probe->Plat = plat;
    return probe;
}

double ZELT_MusicProbeTime(ZELT_MusicProbe* probe, uint16_t position, uint16_t row) {
    return probe ? PlatMusic_ProbeTime(probe->Plat, position, row) : 0;
}

void ZELT_FreeMusicProbe(ZELT_MusicProbe* probe) {
    if (!probe) return;
    PlatMusic_ProbeClose(probe->Plat);
    ZELT_FreeVec(probe);
}
