// The player's calls: open, start, stop and the position query.
#include "player.h"

#include <cstdio>
#include <new>

namespace {

// The frame being heard, whichever way the module plays.
bool HeardNow(PlatMusicPlayer* p, uint64_t* sample) {
    if (p->Playing == PLAT_MUSIC_LOCKSTEP) {
        // Rendered on this thread, one video frame at a time: what is rendered is heard.
        if (p->Render.Rendered == 0) return false;
        *sample = p->Render.Rendered - 1;
        return true;
    }
    return HeardSample(p, sample);
}

} // namespace

PlatMusicPlayer* PlatMusic_Open(uint32_t version) {
    if (version > PLAT_MUSIC_VERSION) return nullptr;
    return new (std::nothrow) PlatMusicPlayer;
}

void PlatMusic_Close(PlatMusicPlayer* player) {
    if (!player) return;
    PlatMusic_Stop(player);
    delete player;
}

int32_t PlatMusic_Start(PlatMusicPlayer* p, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount) {
    if (!p) return PLAT_MUSIC_NO_PLAYER;
    PlatMusic_Stop(p);
    if (!image || length == 0) {
        std::printf("Cannot play music module: empty module image\n");
        return PLAT_MUSIC_BAD_MODULE;
    }
    const ZELT_AudioSettings settings = ZELT_DecodeAudioMode(audioModeID);
    std::string error;
    openmpt_module* mod = CreateModule(image, length, settings, playCount, &error);
    if (!mod) {
        std::printf("Cannot play music module: %s\n", error.c_str());
        return PLAT_MUSIC_BAD_MODULE;
    }

    ResetPositions(&p->Ring);
    p->Render = ModuleRender{};
    p->Render.Module = mod;
    p->Render.Channels = settings.Mono ? 1 : 2;
    p->Render.Ring = &p->Ring;
    p->TimingSeq.store(0, std::memory_order_relaxed);
    p->EndSeen = false;
    p->Muted = settings.Output == ZELT_AUDIO_OUTPUT_SILENT;

    if (const uint32_t rate = LockStepRate()) {
        p->Render.Rate = rate;
        p->Playing = PLAT_MUSIC_LOCKSTEP;
        SetLockStepPlayer(p);
        return PLAT_MUSIC_OK;
    }
    p->Render.Rate = ZELT_AudioRequestRate(audioFrequency);
    if (settings.Output == ZELT_AUDIO_OUTPUT_DEVICE) {
        if (StartDevice(p, &error)) {
            p->Playing = PLAT_MUSIC_DEVICE;
            return PLAT_MUSIC_OK;
        }
        std::fprintf(stderr, "No usable sound device (%s): the music plays silently\n",
                     error.c_str());
    }
    if (!StartSilent(p)) {
        DestroyModule(mod);
        p->Render.Module = nullptr;
        std::printf("Cannot play music module: no thread to play it\n");
        return PLAT_MUSIC_NO_MEMORY;
    }
    p->Playing = PLAT_MUSIC_SILENT;
    return PLAT_MUSIC_OK;
}

void PlatMusic_Stop(PlatMusicPlayer* p) {
    if (!p || p->Playing == PLAT_MUSIC_STOPPED) return;
    // Whatever renders stops first; only then is the module released.
    StopDevice(p);
    StopSilent(p);
    ForgetLockStepPlayer(p);
    DestroyModule(p->Render.Module);
    p->Render.Module = nullptr;
    p->Playing = PLAT_MUSIC_STOPPED;
    p->EndSeen = false;
}

uint16_t PlatMusic_PositionReached(PlatMusicPlayer* p, uint16_t position, uint16_t row) {
    if (!p || p->Playing == PLAT_MUSIC_STOPPED || p->EndSeen) return 1;
    uint64_t sample, pos;
    if (HeardNow(p, &sample) && FindPosition(&p->Ring, sample, &pos)) {
        const uint32_t furthest = static_cast<uint32_t>(pos);
        if (furthest == kEnded) {
            p->EndSeen = true;
            return 1;
        }
        if ((static_cast<uint32_t>(position) << 16 | row) <= furthest) return 1;
    }
    return 0;
}

void PlatMusic_GetState(PlatMusicPlayer* p, PlatMusicState* state) {
    *state = PlatMusicState{};
    if (!p || p->Playing == PLAT_MUSIC_STOPPED) return;
    state->Playing = p->Playing;
    state->Rate = p->Render.Rate;
    state->Channels = p->Render.Channels;
    uint64_t sample, pos;
    if (HeardNow(p, &sample) && FindPosition(&p->Ring, sample, &pos)) {
        state->Heard = true;
        state->Ended = static_cast<uint32_t>(pos) == kEnded;
        state->Order = static_cast<uint16_t>(pos >> 48);
        state->Row = static_cast<uint16_t>(pos >> 32);
    }
}
