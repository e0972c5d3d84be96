// The music player as the shows use it: opened once, a module started and stopped, and waits
// for a song position. The run-time layer keeps the music in step with the display's clock: a
// wait that is not over lets one video frame pass, and off screen the music is rendered in
// lock-step with the frames.
#include <cstdio>
#include <cstdlib>

#include "demo_private.h"
#include "zelt/files.h"
#include "zelt/music.h"
#include "zelt/plat_video.h"

namespace {

const char* ModuleName = ""; // the file Module was loaded from

} // namespace

uint16_t MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row) {
    return ZELT_MusicPositionReached(player, position, row);
}

void DemoOpenPlayer() {
    DBPlayerBase = ZELT_OpenMusicPlayer(ZELT_MUSIC_VERSION);
    if (!DBPlayerBase) {
        std::printf("Cannot open dbplayer.library, version %d\n", 1);
        std::exit(1); // a failure: the Parts' status 0 would report it as success
    }
    // A module that does not play is told once, by name, in DemoStartModule.
    ZELT_SetMusicQuiet(1);
}

void DemoClosePlayer() {
    if (DBPlayerBase) ZELT_CloseMusicPlayer(DBPlayerBase);
    DBPlayerBase = nullptr;
}

void DemoLoadModule(const char* name) {
    ModuleName = name;
    Module = DemoReadFile(name);
    ModuleSize = Module ? FileSize : 0;
    if (!Module && DemoRun != DEMO_CHECK) CleanUp();
}

// The last argument is the play count: the song plays once and the show ends before it would
// repeat. A module that cannot be played is told in one line; a show that goes on without it
// finds its waits for the music passing at once.
int32_t DemoStartModule(bool goesOn) {
    if (DemoRun != DEMO_PLAY) {
        DryStartMusic(Module, ModuleSize, ModuleName);
        return Module ? 0 : 1;
    }
    const int32_t result =
        ZELT_StartMusic(DBPlayerBase, Module, ModuleSize, AudioModeID, AudioFrequency, 1);
    if (result != 0)
        std::printf("%s: cannot play music module: %s%s\n", ModuleName,
                    ZELT_MusicError()[0] ? ZELT_MusicError() : "no player",
                    goesOn ? "; the show goes on without music" : "");
    std::fflush(stdout);
    return result;
}

void DemoStopMusic() {
    if (DemoRun != DEMO_PLAY) return DryStopMusic();
    ZELT_StopMusic(DBPlayerBase);
}

void DemoFreeModule() {
    DemoFree(Module);
    ModuleSize = 0;
}

// The position query lets one video frame pass for every "not yet" and answers yes once a quit
// is requested, so the loop needs no test of its own.
void DemoWaitMusic(uint16_t position, uint16_t row) {
    if (NoMusicFlag) return;
    if (DemoRun != DEMO_PLAY) return DryWaitMusic(position, row);
    while (!MusicPositionReached(DBPlayerBase, position, row)) {
        DemoProgressPoll();
        if (DemoSignalled()) PlatRequestQuit();
    }
    DemoCheckQuit();
}
