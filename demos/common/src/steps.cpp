// The steps a show script is made of. Each one that can fail, or that waits, ends the program
// through CleanUp on failure or once the user has asked to quit.
#include <cstdio>

#include "demo_private.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/sequencer.h"

const uint32_t* PicturePalette = nullptr;

void DemoCheckQuit() {
    if (!GfxStarted) return;
    PlatVideo_Poll();
    if (PlatQuitRequested()) CleanUp();
}

void DemoLoadFile(uint8_t*& dest, const char* name, uint32_t minSize, uint32_t* size) {
    dest = static_cast<uint8_t*>(XPK_UnPackFile(name));
    if (!dest) CleanUp();
    const uint32_t length = FileSize;
    if (size) *size = length;
    // Pictures, texts and tables are read by their fixed sizes: a shorter file is not used.
    if (length < minSize) {
        DemoFree(dest);
        CleanUp();
    }
    DemoCheckQuit();
}

void DemoAllocFlatPalette(ZELT_Palette*& dest, const uint32_t* table) {
    PaletteTags[DEMO_PAL_TABLE].ti_Data = ZELT_TagPtr(table);
    PaletteTags[DEMO_PAL_OCTREE].ti_Data = 0;
    dest = ZELT_AllocPalette(PaletteTags);
    PaletteTags[DEMO_PAL_TABLE].ti_Data = 0;
    if (!dest) CleanUp();
}

void DemoFreePalette(ZELT_Palette*& palette) {
    ZELT_FreePalette(palette);
    palette = nullptr;
}

void DemoPlaySceneKeepWhite(const LoadedScene* loaded) {
    ZELT_AnimSequence(loaded->scene, AnimationTags);
    DemoCheckQuit();
}

void DemoPlayScene(const LoadedScene* loaded) {
    WhiteColor = static_cast<int32_t>(ZELT_FastFitBestPen(loaded->palette, 255, 255, 255) & 0xFF);
    DemoPlaySceneKeepWhite(loaded);
}

void DemoLoadViewPalette(const uint32_t* table) { LoadRGB32(DView->ViewPort, table); }

void DemoFadeOut(const uint32_t* table, uint32_t red, uint32_t green, uint32_t blue,
                 uint32_t duration) {
    FadeOutPalette(DView, table, red, green, blue, duration);
    DemoCheckQuit();
}

void DemoShowPicture(const uint8_t* pixels, const uint32_t* palette, int32_t w, int32_t h,
                     uint32_t red, uint32_t green, uint32_t blue) {
    // A picture that cannot be shown is simply not seen; the show goes on.
    if (ZELT_ShowPicture(pixels, palette, DisplayID, w, h, red, green, blue))
        PicturePalette = palette;
    DemoCheckQuit();
}

void DemoShutDownPicture() {
    ZELT_ShutDownPicture(PicturePalette);
    PicturePalette = nullptr;
    DemoCheckQuit();
}

void DemoDelay(int32_t ticks) {
    Delay(ticks);
    DemoCheckQuit();
}

void DemoFinish(const char* successLine) {
    DemoFreePalette(RedPal);
    DemoFreePalette(BluePal);
    DemoFreePalette(WhitePal);
    DemoFreePalette(BlackPal);
    std::fputs(successLine, stdout);
    CleanUp();
}
