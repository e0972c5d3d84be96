// Start-up of a show: settings, services, tables, display, the start picture, render settings.
// A dry run starts what loading needs and no display.
#include <cstdio>

#include "demo_private.h"
#include "zelt/choices.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/music.h"
#include "zelt/view.h"

uint32_t* CompatPalette = nullptr;
uint8_t* CompatChunky = nullptr;
bool GfxStarted = false;

namespace {

constexpr int32_t AngleOfView = 40;         // degrees across the screen
constexpr uint64_t DisplayMemoryNeeded = 900000; // bytes the display must have free

// After the preferences' own message: where they were looked for and how to choose a mode.
void ExplainPreferences() {
    if (!Program) return;
    std::printf("Looked for %s (missing, or shorter than 28 bytes).\n", Folders.Prefs);
    std::printf("Choose a display mode for this run with --mode (%s --list-modes shows them),\n"
                "or write the file with zelt-prefs: zelt-prefs write --display window-PAL-320x256 ",
                Program->Name);
    if (Folders.Installed && Folders.UserPrefs[0])
        std::printf("--user %s\n", Program->Name);
    else
        std::printf("--output %s\n", Folders.Prefs);
}

// The preferences of the run: the file, then the command line over it. 0 when there are none.
int32_t ReadPreferences(ZELTPrefs* prefs) {
    const int32_t have = LoadZELTPrefsFile(Program ? Folders.Prefs : ".preferences", prefs);
    if (DemoRun == DEMO_CHECK) {
        char fault[PATH_MAX + 64];
        std::snprintf(fault, sizeof fault, "%s: missing, or shorter than 28 bytes", Folders.Prefs);
        DemoReport(Folders.Prefs, have ? nullptr : fault);
    }
    // --mode is enough to play without the file; a check run goes on without it.
    if (!have && !(Program && Options.Mode) && DemoRun != DEMO_CHECK) {
        std::printf("error reading '.preferences' file\n");
        ExplainPreferences();
        return 0;
    }
    char error[256];
    if (Program && !DemoApplyOptions(&Options, have, prefs, error, sizeof error)) {
        std::printf("%s\n", error);
        return 0;
    }
    return 1;
}

// The display layer, and why it did not start.
void StartDisplay() {
    GfxStarted = true; // a display layer that fails half-way is closed as well
    if (!ZELT_InitGFX()) {
        std::printf("Cannot Init GFX Engine!\n");
        char mode[64];
        const char* reason = PlatVideo_InitError();
        std::printf("%s (display mode %s, 0x%08X)\n", reason[0] ? reason : "the display layer did not start",
                    ZELT_DisplayModeName(DisplayID, mode, sizeof mode), DisplayID);
        CleanUp();
    }
}

} // namespace

void DemoSetPlanes(int32_t nearPlane, int32_t farPlane) {
    if (DemoRun != DEMO_PLAY) return; // no perspective table in a dry run
    ZELT_NearPlaneDistance = nearPlane;
    ZELT_FarPlaneDistance = farPlane;
    ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[nearPlane]);
    ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[farPlane]);
}

int32_t DemoInfoBarRow(const ZELT_DView* view, int32_t textBelowTop) {
    if (!view) return 0;
    int32_t row = view->YOffset;
    const PlatRastPort* rp = view->RastPort;
    if (!rp) return row;
    if (textBelowTop) row += rp->TxHeight;
    // Screens without a bar above the render area would cut the line's upper rows off.
    if (row < rp->TxBaseline) row = rp->TxBaseline;
    return row;
}

int32_t DemoStartUp(const DemoSetup* setup) {
    Demo = setup;
    const bool play = DemoRun == DEMO_PLAY;
    if (setup->PlayerAlways && play) DemoOpenPlayer();

    ZELTPrefs prefs{};
    if (!ReadPreferences(&prefs)) {
        DemoClosePlayer();
        return 0;
    }
    DisplayID = prefs.DisplayID;
    NoMusicFlag = prefs.NoMusicFlag;
    FPSFlag = prefs.FPSFlag;
    AudioModeID = prefs.AudioModeID;
    AudioFrequency = prefs.AudioFrequency;
    if (!setup->PlayerAlways && NoMusicFlag == 0 && play) DemoOpenPlayer();

    RenderHook.h_Entry = setup->FirstRenderHook;
    PalHook.h_Entry = PaletteHookFunc;

    if (!XPK_Init()) CleanUp();
    ZELT_InitFFBPpower2();
    if (!play) {
        // What loading needs: the colour search's table (above), the fixed palettes; the
        // show's frames pass at the rate of its mode.
        if (const PlatModeInfo* mode = PlatMode_Find(DisplayID)) DryFrameRate = mode->Rate;
        ZELT_FillFixedPalettes();
    } else {
        if (!ZELT_PrecalcArcSineTable()) CleanUp();
        // The platform's answer is the memory available to the process.
        if (AvailMem(PLAT_MEMF_CHIP) < DisplayMemoryNeeded) {
            std::printf("Not enough chip mem\n");
            CleanUp();
        }
        StartDisplay();
        // Off screen no window takes Ctrl+C: the run ends through its clean-up all the same,
        // and a recording is finished.
        if (PlatClock_IsVirtual()) DemoCatchSignals();
        DemoProgressBegin();
        if (!ZELT_PrecalcPerspectiveTable(AngleOfView, static_cast<uint32_t>(GlobalWidth),
                                          setup->TableSize))
            CleanUp();
    }

    DemoAllocFlatPalette(BlackPal, BlackPalette);
    DemoAllocFlatPalette(WhitePal, WhitePalette);
    DemoAllocFlatPalette(RedPal, RedPalette);
    DemoAllocFlatPalette(BluePal, BluePalette);

    if (play) {
        DView = ZELT_OpenView();
        if (!DView) {
            std::printf("Cannot Open Screen\n");
            CleanUp();
        }
    }

    // The start picture stays up while the first scene loads; its palette stays until the show
    // shuts the picture down.
    DemoLoadFile(CompatChunky, "Data/Compatible_640x512.chunky", 640 * 512);
    DemoLoadPaletteTable(CompatPalette, "Data/Compatible_640x512.palette");
    DemoShowPicture(CompatChunky, CompatPalette, 640, 512, 0, 0, 0);
    DemoFree(CompatChunky);
    if (setup->LoadFirst) setup->LoadFirst();

    RenderHook.h_Data = DView;
    PalHook.h_Data = DView;
    if (DView) {
        XView = DView->XView;
        YOffset = DemoInfoBarRow(DView, setup->TextBelowTop);
    }

    DemoSetPlanes(1, static_cast<int32_t>(setup->TableSize));
    return 1;
}
