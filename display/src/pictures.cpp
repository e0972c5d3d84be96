// Still pictures: a screen of their own in front of the 3D view, in the mode of the same family
// that best fits the picture, faded in from a flat colour and out to black.
#include <cstdio>
#include <cstring>

#include "display_private.h"

// Shows one picture of 8-bit pens at a time. ZELT_ShowPicture opens the screen with all its pens
// in one flat colour, brings the pixels to the screen's size, writes them through a borderless
// window and only then fades the real palette in, so the drawing itself stays unseen. Screen,
// window and one-row bitmap are shared state: a non-null PicScreen marks a picture as open, and
// ZELT_ShutDownPicture has to release it before the next one is accepted.
PlatScreen* PicScreen = nullptr;
PlatWindow* PicWin = nullptr;
int32_t PicWidth = 0;
uint32_t tmpPalette_2[ZELT_PALETTE_WORDS];

namespace {

PlatBitMap PicLineBitMap;
// Width the planes were allocated with; FreeRaster must be given the same value.
int32_t PicLineWidth = 0;
PlatRastPort PicTmpRastPort;

void FreePicLineBitMap() {
    for (uint8_t*& plane : PicLineBitMap.Planes) {
        if (plane) FreeRaster(plane, PicLineWidth, 1);
        plane = nullptr;
    }
}

// Also the clean-up of a half-finished ZELT_ShowPicture: each part is tested before it is released
// and nulled after, so a second call finds nothing to do. The window goes before the screen it
// stands on.
void ClosePicture() {
    if (PicWin) {
        ClearPointer(PicWin);
        CloseWindow(PicWin);
        PicWin = nullptr;
    }
    if (PicScreen) CloseScreen(PicScreen);
    PicScreen = nullptr;
    FreePicLineBitMap();
    PicWidth = 0;
}

// The mode and size of the picture screen; false when the planar mode has no dimensions.
bool ChooseMode(uint32_t mode, int32_t w, int32_t h, uint32_t* id, int32_t* sw, int32_t* sh) {
    // Keeps only the monitor bits of the wanted mode, so the search stays on that monitor.
    const uintptr_t monitor = mode & PLAT_MONITOR_MASK;
    if (!CyberGraphXFlag) {
        const PlatTagItem tags[] = {{PLAT_BIDTAG_NominalWidth, uintptr_t(w)},
                                    {PLAT_BIDTAG_NominalHeight, uintptr_t(h)},
                                    {PLAT_BIDTAG_Depth, 8},
                                    {PLAT_BIDTAG_MonitorID, monitor},
                                    {PLAT_TAG_DONE, 0}};
        *id = BestModeIDA(tags);
        // With no match the caller's own mode is used, and its size is read below like that of a
        // found one.
        if (*id == PLAT_INVALID_ID) *id = mode;
        // Nominal holds inclusive corners, hence the + 1: a MaxX of 319 is a width of 320.
        PlatDimensionInfo dims;
        if (GetDisplayInfoData(nullptr, &dims, sizeof dims, PLAT_DTAG_DIMS, *id) == 0) return false;
        *sw = dims.Nominal.MaxX + 1;
        *sh = dims.Nominal.MaxY + 1;
    } else {
        const PlatTagItem tags[] = {{PLAT_CYBRBIDTG_Depth, 8},
                                    {PLAT_CYBRBIDTG_NominalWidth, uintptr_t(w)},
                                    {PLAT_CYBRBIDTG_NominalHeight, uintptr_t(h)},
                                    {PLAT_CYBRBIDTG_MonitorID, monitor},
                                    {PLAT_TAG_DONE, 0}};
        *id = BestCModeIDTagList(tags);
        if (*id == PLAT_INVALID_ID) *id = mode;
        *sw = static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_WIDTH, *id));
        *sh = static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_HEIGHT, *id));
    }
    return *sw > 0 && *sh > 0;
}

} // namespace

int32_t ZELT_ShowPicture(const uint8_t* pixels, const uint32_t* palette, uint32_t mode, int32_t w,
                         int32_t h, uint32_t red, uint32_t green, uint32_t blue) {
    // Rejected before anything is touched: an open picture stays as it is, and its palette table
    // is not overwritten.
    if (!pixels || !palette || w <= 0 || h <= 0 || PicScreen) return 0;
    // LoadRGB32 layout: the high half of the first word is the colour count (0x0100 = 256), the
    // low half the first pen (0). Three words per pen follow, then a zero terminator.
    tmpPalette_2[0] = 0x01000000u;
    for (int i = 0; i < 256; i++) {
        // Colour guns are left-justified in 32 bits, so only the low 8 bits of the argument count:
        // 0x80 becomes 0x80000000.
        tmpPalette_2[1 + 3 * i] = red << 24;
        tmpPalette_2[2 + 3 * i] = green << 24;
        tmpPalette_2[3 + 3 * i] = blue << 24;
    }
    tmpPalette_2[ZELT_PALETTE_WORDS - 1] = 0;

    uint32_t id = 0;
    int32_t sw = 0, sh = 0;
    if (!ChooseMode(mode, w, h, &id, &sw, &sh)) return 0;
    const PlatTagItem screen_tags[] = {{PLAT_SA_Type, PLAT_CUSTOMSCREEN},
                                       {PLAT_SA_DisplayID, id},
                                       {PLAT_SA_Width, uintptr_t(sw)},
                                       {PLAT_SA_Height, uintptr_t(sh)},
                                       {PLAT_SA_Depth, 8},
                                       {PLAT_SA_Colors32, reinterpret_cast<uintptr_t>(tmpPalette_2)},
                                       {PLAT_SA_ShowTitle, 0},
                                       {PLAT_SA_Quiet, 1},
                                       {PLAT_TAG_DONE, 0}};
    PicScreen = OpenScreenTagList(screen_tags);
    if (!PicScreen) return 0;

    // Sized by the screen, not the picture, as it receives the scaled image.
    auto* buffer = static_cast<uint8_t*>(ZELT_AllocVec(size_t(sw) * size_t(sh), ZELT_MEMF_ANY));
    if (!buffer) {
        ClosePicture();
        return 0;
    }
    // Same number of pixels: copied as it is, never reshaped.
    if (int64_t(w) * h != int64_t(sw) * sh)
        ScaleChunky(pixels, buffer, w, h, sw, sh);
    else
        std::memcpy(buffer, pixels, size_t(sw) * size_t(sh));

    const PlatTagItem window_tags[] = {
        {PLAT_WA_Left, 0},
        {PLAT_WA_Top, 0},
        {PLAT_WA_Width, uintptr_t(sw)},
        {PLAT_WA_Height, uintptr_t(sh)},
        {PLAT_WA_CustomScreen, reinterpret_cast<uintptr_t>(PicScreen)},
        {PLAT_WA_Flags, PLAT_WFLG_BORDERLESS | PLAT_WFLG_ACTIVATE | PLAT_WFLG_RMBTRAP |
                            PLAT_WFLG_SIMPLE_REFRESH | PLAT_WFLG_NOCAREREFRESH},
        {PLAT_TAG_DONE, 0}};
    PicWin = OpenWindowTagList(window_tags);
    if (!PicWin) {
        ZELT_FreeVec(buffer);
        ClosePicture();
        std::printf("OpenWindow() failed\n");
        return 0;
    }
    SetPointer(PicWin, BlankPointer, 1, 16, 0, 0);

    InitBitMap(&PicLineBitMap, 8, sw, 1);
    // Set before the planes are allocated: if one fails, ClosePicture frees the earlier ones with
    // the right width.
    PicLineWidth = sw;
    for (uint8_t*& plane : PicLineBitMap.Planes) {
        plane = AllocRaster(sw, 1);
        if (!plane) {
            ZELT_FreeVec(buffer);
            ClosePicture();
            std::printf("AllocRaster() failed\n");
            return 0;
        }
    }
    // WritePixelArray8 needs a scratch RastPort without a layer whose bitmap is one row high. This
    // is a copy, so the window's own RastPort keeps its layer and bitmap.
    PicTmpRastPort = *PicWin->RPort;
    PicTmpRastPort.Layer = nullptr;
    PicTmpRastPort.BitMap = &PicLineBitMap;
    WritePixelArray8(PicWin->RPort, 0, 0, sw - 1, sh - 1, buffer, &PicTmpRastPort);
    ZELT_FreeVec(buffer);
    PicWidth = sw;

    // The start colour is shifted just as in the table above, so the fade begins at the colour the
    // screen already shows.
    PIC_FadeInPalette(palette, red << 24, green << 24, blue << 24, 709379);
    return 1;
}

// The fade has to run first, as it works on the ViewPort of the screen that ClosePicture closes.
// Its duration is twice that of the fade-in (2 * 709379 = 1418758). Without an open picture the
// call has no effect.
void ZELT_ShutDownPicture(const uint32_t* palette) {
    if (PicScreen) PIC_FadeOutPalette(palette, 0, 0, 0, 1418758);
    ClosePicture();
}

// Colours are passed on as they come, so callers supply them already left-justified in 32 bits.
// Without a picture screen nothing happens.
void PIC_FadeInPalette(const uint32_t* palette, uint32_t red, uint32_t green, uint32_t blue,
                       uint32_t duration) {
    if (PicScreen) FadeInOn(&PicScreen->ViewPort, palette, red, green, blue, duration);
}

void PIC_FadeOutPalette(const uint32_t* palette, uint32_t red, uint32_t green, uint32_t blue,
                        uint32_t duration) {
    if (PicScreen) FadeOutOn(&PicScreen->ViewPort, palette, red, green, blue, duration);
}
