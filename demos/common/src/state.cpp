// The program-wide state of a show and its fixed argument lists.
#include "zelt/demo.h"
#include "zelt/scenefile.h"
#include "zelt/sequencer.h"
#include "zelt/timer.h"

uint32_t NoMusicFlag = 0;
uint32_t FPSFlag = 0;
uint32_t AudioModeID = 0;
uint32_t AudioFrequency = 0;
ZELT_DView* DView = nullptr;
ZELT_XView* XView = nullptr;
int32_t YOffset = 0;
int32_t WhiteColor = 0;
uint32_t CurrentTime = 0;
ZELT_Palette* BlackPal = nullptr;
ZELT_Palette* WhitePal = nullptr;
ZELT_Palette* RedPal = nullptr;
ZELT_Palette* BluePal = nullptr;
uint8_t* Module = nullptr;
uint32_t ModuleSize = 0;
ZELT_MusicPlayer* DBPlayerBase = nullptr;

ZELT_Hook RenderHook = {nullptr, nullptr};
ZELT_Hook PalHook = {nullptr, nullptr};
ZELT_Hook StopHook = {StopHookFunc, nullptr};

PKeyEntry PKey[ZELT_DEMO_PKEYS];

// The stop hook comes last: it lets a quit request end a scene after the frame being drawn.
ZELT_TagItem AnimationTags[7] = {
    {ZELT_SEQ_CLOCK, ZELT_TagPtr(&TimerHook)},
    {ZELT_SEQ_RENDER, ZELT_TagPtr(&RenderHook)},
    {ZELT_SEQ_PALKEYS, ZELT_TagPtr(&PKey[0])},
    {ZELT_SEQ_PALHOOK, ZELT_TagPtr(&PalHook)},
    {ZELT_SEQ_TIMEPTR, ZELT_TagPtr(&CurrentTime)},
    {ZELT_SEQ_STOP, ZELT_TagPtr(&StopHook)},
    {ZELT_TAG_DONE, 0},
};

// The image's length goes with it, so that a damaged scene file is never read past its end.
ZELT_TagItem LoadSceneTagList[6] = {
    {ZELT_LS_MEMORY, 0},
    {ZELT_LS_STATUS, 0},
    {ZELT_LS_PALETTE, 0},
    {ZELT_LS_FILEHOOK, 0},
    {ZELT_LS_LENGTH, 0},
    {ZELT_TAG_DONE, 0},
};

ZELT_TagItem PaletteTags[3] = {
    {ZELT_PAL_TABLE, 0},
    {ZELT_PAL_OCTREE, 0},
    {ZELT_TAG_DONE, 0},
};

const DemoSetup* Demo = nullptr;
