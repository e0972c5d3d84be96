// Opening and closing the display layer: the fixed palettes, the presentation and its capture,
// the timer, the choice of path.
#include <cstdio>

#include "display_private.h"
#include "zelt/plat_capture.h"
#include "zelt/timer.h"

uint32_t DisplayID = 0;
int32_t GlobalWidth = 0;
int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
int16_t CyberGraphXFlag = 0;
void* CyberGfxBase = nullptr;
PlatDimensionInfo DimensionInfo;

uint32_t BlackPalette[ZELT_PALETTE_WORDS];
uint32_t WhitePalette[ZELT_PALETTE_WORDS];
uint32_t RedPalette[ZELT_PALETTE_WORDS];
uint32_t BluePalette[ZELT_PALETTE_WORDS];

namespace {

void FillFlat(uint32_t* table, uint32_t red, uint32_t green, uint32_t blue) {
    table[0] = 0x01000000u;
    for (int i = 0; i < 256; i++) {
        table[1 + 3 * i] = red;
        table[2 + 3 * i] = green;
        table[3 + 3 * i] = blue;
    }
    table[ZELT_PALETTE_WORDS - 1] = 0;
}

} // namespace

void ZELT_FillFixedPalettes() {
    FillFlat(BlackPalette, 0, 0, 0);
    FillFlat(WhitePalette, 0xFF000000u, 0xFF000000u, 0xFF000000u);
    FillFlat(RedPalette, 0xFF000000u, 0, 0);
    FillFlat(BluePalette, 0, 0, 0xFF000000u);
}

int32_t ZELT_InitGFX() {
    ZELT_FillFixedPalettes();

    // The mode's presentation decides the clock, so it is chosen before the timer starts. An
    // unknown mode, or a window where no display can be opened, goes no further (the platform
    // keeps the reason). The record and share presentations write the show to a file from its
    // first frame on (a capture that cannot start has said why; the show plays on without it).
    if (!PlatVideo_Init(DisplayID)) return 0;
    if (PlatCapture_ShowFormat(DisplayID)) (void)PlatCapture_BeginShow(DisplayID);
    if (!InitTimer()) {
        std::printf("cannot init timer\n");
        return 0;
    }
    CyberGfxBase = PlatOpenCyberGfx(40);
    // The path is the one the mode supports: graphics-card modes are chunky, native ones planar.
    CyberGraphXFlag = CyberGfxBase && IsCyberModeID(DisplayID) ? 1 : 0;
    if (CyberGraphXFlag) {
        ScreenWidth = static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_WIDTH, DisplayID));
        ScreenHeight = static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_HEIGHT, DisplayID));
    } else {
        if (GetDisplayInfoData(nullptr, &DimensionInfo, sizeof DimensionInfo, PLAT_DTAG_DIMS,
                               DisplayID) == 0)
            return 0;
        ScreenWidth = DimensionInfo.Nominal.MaxX + 1;
        ScreenHeight = DimensionInfo.Nominal.MaxY + 1;
    }
    // The program sizes its tables for the render area, which is narrower than the screen on
    // screens wider than 16:10.
    GlobalWidth = ZELT_RenderArea(ScreenWidth, ScreenHeight, !CyberGraphXFlag).Width;
    return 1;
}

void ZELT_CloseGFX() {
    if (CyberGfxBase) PlatCloseCyberGfx(CyberGfxBase);
    CyberGfxBase = nullptr;
    RemoveTimer();
    PlatCapture_EndShow();
    PlatVideo_Shutdown();
}
