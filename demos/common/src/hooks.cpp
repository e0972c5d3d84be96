// The hooks the sequencer calls every frame: render, palette and stop.
#include "demo_private.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/raster.h"
#include "zelt/timer.h"
#include "zelt/transform.h"
#include "zelt/view.h"

// Draws and shows a frame, loads a palette, and answers whether to stop. RenderFrameHook takes its
// view from h_Data and calls RenderFrameBegin, which transforms before it renders, then
// RenderFrameEnd, which finishes the picture, measures the time and switches to it.
void RenderFrameBegin(ZELT_DView* view, ZELT_Scene* scene) {
    ZELT_TransformScene(scene, scene->Camera, view->XView);
    ZELT_ClearAndRenderScene(scene, scene->Camera, view->XView, 1);
}

void RenderFrameEnd(ZELT_DView* view) {
    ZELT_SafeRender(view);
    ZELT_C2P(view);
    if (FPSFlag) RenderInfoBar(view->RastPort, YOffset, WhiteColor);
    FrameEvent(); // the frame's duration is measured here
    ZELT_SwitchView(view);
    DemoProgressFrame();
}

uintptr_t RenderFrameHook(ZELT_Hook* hook, void* scene, void* /*message*/) {
    ZELT_DView* view = static_cast<ZELT_DView*>(hook->h_Data);
    RenderFrameBegin(view, static_cast<ZELT_Scene*>(scene));
    RenderFrameEnd(view);
    return 0;
}

uintptr_t PaletteHookFunc(ZELT_Hook* hook, void* message, void* /*unused*/) {
    const ZELT_DView* view = static_cast<const ZELT_DView*>(hook->h_Data);
    const ZELT_PaletteMessage* msg = static_cast<const ZELT_PaletteMessage*>(message);
    LoadRGB32(view->ViewPort, msg->Table);
    return 0;
}

uintptr_t StopHookFunc(ZELT_Hook* /*hook*/, void* /*object*/, void* /*message*/) {
    // A caught SIGINT or SIGTERM becomes a quit request first, so one test answers for signals and
    // for quits requested elsewhere.
    if (DemoSignalled()) PlatRequestQuit();
    return PlatQuitRequested() ? 1 : 0;
}
