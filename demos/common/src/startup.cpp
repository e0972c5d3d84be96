// Start-up of a show: settings, services, tables, display, the start picture, render settings.
#include <cstdio>

#include "demo_private.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/view.h"

uint32_t* CompatPalette = nullptr;
uint8_t* CompatChunky = nullptr;
bool GfxStarted = false;

namespace {

constexpr int32_t AngleOfView = 40;         // degrees across the screen
constexpr uint64_t DisplayMemoryNeeded = 900000; // bytes the display must have free

} // namespace

void DemoSetPlanes(int32_t nearPlane, int32_t farPlane) {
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
    if (setup->PlayerAlways) DemoOpenPlayer();

    ZELTPrefs prefs;
    if (!LoadZELTPrefs(&prefs)) {
        std::printf("error reading '.preferences' file\n");
        DemoClosePlayer();
        return 0;
    }
    DisplayID = prefs.DisplayID;
    NoMusicFlag = prefs.NoMusicFlag;
    FPSFlag = prefs.FPSFlag;
    AudioModeID = prefs.AudioModeID;
    AudioFrequency = prefs.AudioFrequency;
    if (!setup->PlayerAlways && NoMusicFlag == 0) DemoOpenPlayer();

    RenderHook.h_Entry = setup->FirstRenderHook;
    PalHook.h_Entry = PaletteHookFunc;

    if (!XPK_Init()) CleanUp();
    ZELT_InitFFBPpower2();
    if (!ZELT_PrecalcArcSineTable()) CleanUp();
    // The platform's answer is the memory available to the process.
    if (AvailMem(PLAT_MEMF_CHIP) < DisplayMemoryNeeded) {
        std::printf("Not enough chip mem\n");
        CleanUp();
    }
    GfxStarted = true; // a display layer that fails half-way is closed as well
    if (!ZELT_InitGFX()) {
        std::printf("Cannot Init GFX Engine!\n");
        CleanUp();
    }
    if (!ZELT_PrecalcPerspectiveTable(AngleOfView, static_cast<uint32_t>(GlobalWidth),
                                      setup->TableSize))
        CleanUp();

    DemoAllocFlatPalette(BlackPal, BlackPalette);
    DemoAllocFlatPalette(WhitePal, WhitePalette);
    DemoAllocFlatPalette(RedPal, RedPalette);
    DemoAllocFlatPalette(BluePal, BluePalette);

    DView = ZELT_OpenView();
    if (!DView) {
        std::printf("Cannot Open Screen\n");
        CleanUp();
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
    XView = DView->XView;
    YOffset = DemoInfoBarRow(DView, setup->TextBelowTop);

    DemoSetPlanes(1, static_cast<int32_t>(setup->TableSize));
    return 1;
}
