// The render hooks of the first show's scenes: the standard frame with a text over it.
#include "karvelle.h"
#include "zelt/credits.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/textoverlay.h"

namespace {

constexpr uint32_t Second = 709379;

// The overlay is clipped to the render area, which is shorter than the 320 x 200 layout on
// screens of other shapes.
void DrawText(const ZELT_DView* view, int32_t x, int32_t y, int32_t w, int32_t h) {
    const ZELT_XView* xv = view->XView;
    PutScaledTextClip(xv->ChunkyBuffer, x, y, w, h, static_cast<int32_t>(xv->Width),
                      static_cast<int32_t>(xv->Height));
}

} // namespace

uintptr_t RenderIntroFrameHook(ZELT_Hook* hook, void* scene, void* /*message*/) {
    static int32_t textShown = 0;
    ZELT_DView* view = static_cast<ZELT_DView*>(hook->h_Data);
    if (CurrentTime >= 7 * Second) textShown = 1;
    RenderFrameBegin(view, static_cast<ZELT_Scene*>(scene));
    if (textShown) DrawText(view, 69, 160, 183, 36);
    RenderFrameEnd(view);
    return 0;
}

uintptr_t RenderTitleFrameHook(ZELT_Hook* hook, void* scene, void* /*message*/) {
    static int32_t creditsShown = -1;
    ZELT_DView* view = static_cast<ZELT_DView*>(hook->h_Data);
    const int32_t index = CreditsIndex(CurrentTime);
    RenderFrameBegin(view, static_cast<ZELT_Scene*>(scene));
    if (index != creditsShown) {
        CalcLinea(CreditsChunky + index * ZELT_CREDITS_LINES * ZELT_CREDITS_WIDTH,
                  ZELT_CREDITS_WIDTH, ZELT_CREDITS_LINES);
        creditsShown = index;
    }
    DrawText(view, 0, 131, 320, 61); // the first 61 of the 63 lines
    RenderFrameEnd(view);
    return 0;
}

uintptr_t RenderEndFrameHook(ZELT_Hook* hook, void* scene, void* /*message*/) {
    static int32_t flashDone = 0;
    ZELT_DView* view = static_cast<ZELT_DView*>(hook->h_Data);
    // White until the last palette key brings the scene palette back.
    if (CurrentTime >= 10 * Second && !flashDone) {
        flashDone = 1;
        LoadRGB32(view->ViewPort, WhitePal->RGB32);
    }
    RenderFrameBegin(view, static_cast<ZELT_Scene*>(scene));
    DrawText(view, 109, 70, 201, 120);
    RenderFrameEnd(view);
    return 0;
}
