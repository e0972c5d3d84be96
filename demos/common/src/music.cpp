// The music player as the shows use it: opened once, a module started and stopped, and waits
// for a song position. The run-time layer keeps the music in step with the display's clock: a
// wait that is not over lets one video frame pass, and off screen the music is rendered in
// lock-step with the frames.
#include <cstdio>
#include <cstdlib>

#include "demo_private.h"
#include "zelt/demo.h"
#include "zelt/files.h"
#include "zelt/music.h"

uint16_t MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row) {
    return ZELT_MusicPositionReached(player, position, row);
}

void DemoOpenPlayer() {
    DBPlayerBase = ZELT_OpenMusicPlayer(ZELT_MUSIC_VERSION);
    if (!DBPlayerBase) {
        std::printf("Cannot open dbplayer.library, version %d\n", 1);
        std::exit(0);
    }
}

void DemoClosePlayer() {
    if (DBPlayerBase) ZELT_CloseMusicPlayer(DBPlayerBase);
    DBPlayerBase = nullptr;
}

void DemoLoadModule(const char* name) { DemoLoadFile(Module, name, 0, &ModuleSize); }

// The last argument is the play count: the song plays once and the show ends before it would
// repeat.
int32_t DemoStartModule() {
    return ZELT_StartMusic(DBPlayerBase, Module, ModuleSize, AudioModeID, AudioFrequency, 1);
}

void DemoStopMusic() { ZELT_StopMusic(DBPlayerBase); }

void DemoFreeModule() {
    DemoFree(Module);
    ModuleSize = 0;
}

// The position query lets one video frame pass for every "not yet" and answers yes once a quit
// is requested, so the loop needs no test of its own.
void DemoWaitMusic(uint16_t position, uint16_t row) {
    if (NoMusicFlag) return;
    while (!MusicPositionReached(DBPlayerBase, position, row)) {
    }
    DemoCheckQuit();
}
