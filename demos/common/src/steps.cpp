// The steps a show script is made of. Each one that can fail, or that waits, ends the program
// through CleanUp on failure or once the user has asked to quit. In a dry run the steps that
// play count their time instead, and a check run goes on past a file at fault with a stand-in.
#include <cstdio>

#include "demo_private.h"
#include "zelt/animation.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/filecheck.h"
#include "zelt/sequencer.h"

const uint32_t* PicturePalette = nullptr;

namespace {

constexpr uint64_t OneSecond = 709379;
// The fades of a picture: in over one second, out over two.
constexpr uint64_t PictureFadeIn = OneSecond, PictureFadeOut = 2 * OneSecond;

} // namespace

void DemoCheckQuit() {
    DemoProgressPoll();
    if (DemoSignalled()) PlatRequestQuit();
    if (GfxStarted) PlatVideo_Poll();
    if (PlatQuitRequested()) CleanUp();
}

void DemoLoadFile(uint8_t*& dest, const char* name, uint32_t minSize, uint32_t* size) {
    dest = DemoReadFile(name);
    uint32_t length = dest ? FileSize : 0;
    char fault[ZELT_FAULT_BYTES];
    // Pictures, texts and tables are read by their fixed sizes: a shorter file is not used.
    if (dest && !ZELT_CheckFileSize(name, length, minSize, 1, fault)) {
        DemoFree(dest);
        DemoReport(name, fault);
    } else if (dest) {
        DemoReport(name, nullptr);
    }
    if (!dest && DemoRun == DEMO_CHECK) {
        dest = DryBlankFile(minSize);
        length = minSize;
    }
    if (!dest) CleanUp();
    if (size) *size = length;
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
    if (DemoRun != DEMO_PLAY) {
        // The sequencer plays from the first key to the last, one frame after another.
        const ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(loaded->scene);
        DryPass(last ? last->Time : 0);
        return;
    }
    DemoProgressScene(true);
    ZELT_AnimSequence(loaded->scene, AnimationTags);
    DemoProgressScene(false);
    DemoCheckQuit();
}

void DemoPlayScene(const LoadedScene* loaded) {
    WhiteColor = static_cast<int32_t>(ZELT_FastFitBestPen(loaded->palette, 255, 255, 255) & 0xFF);
    DemoPlaySceneKeepWhite(loaded);
}

void DemoLoadViewPalette(const uint32_t* table) {
    if (DemoRun == DEMO_PLAY) LoadRGB32(DView->ViewPort, table);
}

void DemoFadeOut(const uint32_t* table, uint32_t red, uint32_t green, uint32_t blue,
                 uint32_t duration) {
    if (DemoRun != DEMO_PLAY) return DryPass(duration);
    FadeOutPalette(DView, table, red, green, blue, duration);
    DemoCheckQuit();
}

void DemoShowPicture(const uint8_t* pixels, const uint32_t* palette, int32_t w, int32_t h,
                     uint32_t red, uint32_t green, uint32_t blue) {
    if (DemoRun != DEMO_PLAY) {
        PicturePalette = palette;
        return DryPass(PictureFadeIn);
    }
    // A picture that cannot be shown is simply not seen; the show goes on.
    if (ZELT_ShowPicture(pixels, palette, DisplayID, w, h, red, green, blue))
        PicturePalette = palette;
    DemoCheckQuit();
}

void DemoShutDownPicture() {
    if (DemoRun != DEMO_PLAY) {
        if (PicturePalette) DryPass(PictureFadeOut);
        PicturePalette = nullptr;
        return;
    }
    ZELT_ShutDownPicture(PicturePalette);
    PicturePalette = nullptr;
    DemoCheckQuit();
}

void DemoDelay(int32_t ticks) {
    if (DemoRun != DEMO_PLAY) return DryPass(static_cast<uint64_t>(ticks) * OneSecond / 50);
    Delay(ticks);
    DemoCheckQuit();
}

void DemoFinish(const char* successLine) {
    DemoFreePalette(RedPal);
    DemoFreePalette(BluePal);
    DemoFreePalette(WhitePal);
    DemoFreePalette(BlackPal);
    ShowEnded = true;
    if (DemoRun == DEMO_PLAY) std::fputs(successLine, stdout);
    CleanUp();
}
