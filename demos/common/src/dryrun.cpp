// What a show loads, told file by file, and the dry runs: the check run, which loads everything
// the show loads and prints a line for each file, and the measuring run, which adds up the
// show's length on the virtual clock without drawing a frame.
#include <cstdio>
#include <cstring>

#include "demo_private.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/music.h"

int32_t DemoRun = DEMO_PLAY;
int32_t CheckFaults = 0;
uint64_t DryTicks = 0;
uint32_t DryFrameRate = 50;

namespace {

constexpr uint64_t OneSecond = 709379;

// The names a check run has told, so that a file loaded twice gets one line.
constexpr int32_t MaxNames = 512;
char Told[MaxNames][128];
int32_t ToldCount = 0;

bool TellOnce(const char* name) {
    for (int32_t i = 0; i < ToldCount; i++)
        if (std::strncmp(Told[i], name, sizeof Told[i] - 1) == 0) return false;
    if (ToldCount < MaxNames) std::snprintf(Told[ToldCount++], sizeof Told[0], "%s", name);
    return true;
}

// The music of a dry run.
ZELT_MusicProbe* Probe = nullptr;
uint64_t MusicStart = 0; // DryTicks when it started

} // namespace

void DemoReport(const char* name, const char* fault) {
    if (DemoRun == DEMO_MEASURE) return;
    if (DemoRun == DEMO_PLAY) {
        if (fault) std::printf("%s\n", fault);
        std::fflush(stdout);
        return;
    }
    if (fault) CheckFaults++;
    if (!TellOnce(name) && !fault) return;
    if (fault)
        std::printf("%s\n", fault);
    else
        std::printf("%s: ok\n", name);
    std::fflush(stdout);
}

uint8_t* DemoReadFile(const char* name) {
    auto* image = static_cast<uint8_t*>(XPK_UnPackFile(name));
    if (!image && DemoRun != DEMO_PLAY) DemoReport(name, ZELT_LoadFault);
    return image;
}

void DryPass(uint64_t ticks) {
    // Each step starts on a video frame of its own.
    DryTicks += ticks + (OneSecond + DryFrameRate - 1) / DryFrameRate;
}

void DryStartMusic(const uint8_t* image, uint32_t length, const char* name) {
    DryStopMusic();
    if (!image) return;
    char why[256] = {};
    Probe = ZELT_ProbeMusic(image, length, why, sizeof why);
    if (Probe) {
        DemoReport(name, nullptr);
    } else {
        char fault[400];
        std::snprintf(fault, sizeof fault, "%s: cannot play music module: %s", name, why);
        DemoReport(name, fault);
    }
    MusicStart = DryTicks;
}

void DryWaitMusic(uint16_t position, uint16_t row) {
    if (!Probe) return;
    const double seconds = ZELT_MusicProbeTime(Probe, position, row);
    const uint64_t at = MusicStart + static_cast<uint64_t>(seconds * OneSecond);
    if (at > DryTicks) DryTicks = at;
}

void DryStopMusic() {
    ZELT_FreeMusicProbe(Probe);
    Probe = nullptr;
}

uint8_t* DryBlankFile(uint32_t size) {
    return static_cast<uint8_t*>(ZELT_AllocVec(size_t{size} + 512, ZELT_MEMF_CLEAR));
}

uint32_t* DryBlankTable() {
    auto* table = static_cast<uint32_t*>(ZELT_AllocVec(sizeof BlackPalette, ZELT_MEMF_CLEAR));
    if (table) std::memcpy(table, BlackPalette, sizeof BlackPalette);
    return table;
}

LoadedScene* DryBlankScene() {
    auto* loaded = static_cast<LoadedScene*>(ZELT_AllocVec(sizeof(LoadedScene), ZELT_MEMF_CLEAR));
    if (!loaded) return nullptr;
    loaded->scene = static_cast<ZELT_Scene*>(ZELT_AllocVec(sizeof(ZELT_Scene), ZELT_MEMF_CLEAR));
    PaletteTags[DEMO_PAL_TABLE].ti_Data = ZELT_TagPtr(BlackPalette);
    PaletteTags[DEMO_PAL_OCTREE].ti_Data = 1;
    loaded->palette = ZELT_AllocPalette(PaletteTags);
    PaletteTags[DEMO_PAL_TABLE].ti_Data = 0;
    if (!loaded->scene || !loaded->palette) {
        FreeScene(loaded);
        return nullptr;
    }
    return loaded;
}
