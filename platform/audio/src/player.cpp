// The player's calls: open, start, stop and the position query.
#include "player.h"

#include <cstdio>
#include <new>

namespace {

// Starts a module on one of three renderers (lock-step, sound device, silent thread) and answers
// whether the music heard has reached a position. Starting ends the previous music, builds the
// module, resets the shared record and only then picks a renderer. Queries find the frame being
// heard and look up its position in the ring. The Playing field tells which renderer runs, and
// stopping and querying test it first. The error text, the quiet flag and the current player are
// shared by all players and have no lock.
char lastError[256] = {};
bool quiet = false;

// Hands the result back so that a caller can record the reason and return in one statement; a
// reason over 255 characters is cut.
int32_t Refuse(int32_t result, const char* reason) {
    std::snprintf(lastError, sizeof lastError, "%s", reason);
    if (!quiet) std::printf("Cannot play music module: %s\n", reason);
    return result;
}

PlatMusicPlayer* current = nullptr; // the player a module plays on, for PlatMusic_Current

// A query answers yes: a wait under way has ended, at the position heard (kEnded after the end).
void EndWait(PlatMusicPlayer* p, uint32_t heard) {
    // Only the first yes after a "not yet" counts, so further queries leave WaitsEnded alone.
    if (!p->Waiting) return;
    p->Waiting = false;
    p->WaitsEnded++;
    p->LastWaitTarget = p->WaitTarget;
    p->LastWaitHeard = heard;
}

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
    // The renderer works on the player's own record, so it has to end before the delete.
    PlatMusic_Stop(player);
    if (current == player) current = nullptr;
    delete player;
}

int32_t PlatMusic_Start(PlatMusicPlayer* p, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount) {
    if (!p) return PLAT_MUSIC_NO_PLAYER;
    // Comes before the checks, so a refused start also leaves the earlier music stopped.
    PlatMusic_Stop(p);
    lastError[0] = 0;
    if (!image || length == 0) return Refuse(PLAT_MUSIC_BAD_MODULE, "empty module image");
    const ZELT_AudioSettings settings = ZELT_DecodeAudioMode(audioModeID);
    std::string error;
    openmpt_module* mod = CreateModule(image, length, settings, playCount, &error);
    if (!mod) return Refuse(PLAT_MUSIC_BAD_MODULE, error.c_str());

    // The ring and the render record can be reset here because the old renderer has ended and the
    // new one has not begun.
    ResetPositions(&p->Ring);
    p->Render = ModuleRender{};
    p->Render.Module = mod;
    p->Render.Channels = settings.Mono ? 1 : 2;
    p->Render.Ring = &p->Ring;
    // Zero makes HeardSample answer false until the first buffer, so the old TimingNs and
    // TimingStart need no clearing.
    p->TimingSeq.store(0, std::memory_order_relaxed);
    p->EndSeen = false;
    p->Waiting = false;
    p->WaitsEnded = 0;
    p->Muted = settings.Output == ZELT_AUDIO_OUTPUT_SILENT;
    current = p;

    // Lock-step overrides both the requested frequency and the output; a silent mode then acts
    // only through Muted.
    if (const uint32_t rate = LockStepRate()) {
        p->Render.Rate = rate;
        p->Playing = PLAT_MUSIC_LOCKSTEP;
        SetLockStepPlayer(p);
        return PLAT_MUSIC_OK;
    }
    p->Render.Rate = ZELT_AudioRequestRate(audioFrequency);
    // A device that fails falls through to the silent thread, and the start still succeeds.
    if (settings.Output == ZELT_AUDIO_OUTPUT_DEVICE) {
        if (StartDevice(p, &error)) {
            p->Playing = PLAT_MUSIC_DEVICE;
            return PLAT_MUSIC_OK;
        }
        std::fprintf(stderr, "No usable sound device (%s): the music plays silently\n",
                     error.c_str());
    }
    if (!StartSilent(p)) {
        // Playing is still PLAT_MUSIC_STOPPED, so PlatMusic_Stop would return early and never
        // release this module.
        DestroyModule(mod);
        p->Render.Module = nullptr;
        return Refuse(PLAT_MUSIC_NO_MEMORY, "no thread to play it");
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
    // Without music the answer is yes, so a program polling for a position does not wait forever.
    if (!p || p->Playing == PLAT_MUSIC_STOPPED) return 1;
    if (p->EndSeen) {
        EndWait(p, kEnded);
        return 1;
    }
    uint64_t sample, pos;
    // Order 2, row 16 gives 0x00020010, so comparing the words compares the order first, then the
    // row.
    const uint32_t wanted = static_cast<uint32_t>(position) << 16 | row;
    if (HeardNow(p, &sample) && FindPosition(&p->Ring, sample, &pos)) {
        const uint32_t furthest = static_cast<uint32_t>(pos);
        // kEnded is the largest 32-bit value and would also pass the comparison below, which would
        // then record position 0 as heard.
        if (furthest == kEnded) {
            p->EndSeen = true;
            EndWait(p, kEnded);
            return 1;
        }
        // Compared with the furthest position, so a jump back in the song does not undo a position
        // already reached.
        if (wanted <= furthest) {
            EndWait(p, static_cast<uint32_t>(pos >> 32));
            return 1;
        }
    }
    // Also reached while nothing is heard yet.
    p->Waiting = true;
    p->WaitTarget = wanted;
    return 0;
}

const char* PlatMusic_LastError() { return lastError; }

void PlatMusic_SetQuiet(int32_t on) { quiet = on != 0; }

PlatMusicPlayer* PlatMusic_Current() {
    // A failed start leaves the pointer set, hence the test of Playing.
    return current && current->Playing != PLAT_MUSIC_STOPPED ? current : nullptr;
}

void PlatMusic_GetState(PlatMusicPlayer* p, PlatMusicState* state) {
    *state = PlatMusicState{};
    if (!p || p->Playing == PLAT_MUSIC_STOPPED) return;
    state->Playing = p->Playing;
    state->Rate = p->Render.Rate;
    state->Channels = p->Render.Channels;
    state->Waiting = p->Waiting;
    state->WaitTarget = p->WaitTarget;
    state->WaitsEnded = p->WaitsEnded;
    state->LastWaitTarget = p->LastWaitTarget;
    state->LastWaitHeard = p->LastWaitHeard;
    uint64_t sample, pos;
    if (HeardNow(p, &sample) && FindPosition(&p->Ring, sample, &pos)) {
        state->Heard = true;
        // The end record has zeros in its upper half, so Order and Row read 0 once Ended is set.
        state->Ended = static_cast<uint32_t>(pos) == kEnded;
        state->Order = static_cast<uint16_t>(pos >> 48);
        state->Row = static_cast<uint16_t>(pos >> 32);
    }
}
