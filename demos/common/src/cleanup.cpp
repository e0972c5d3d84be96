// The end of every run: what the show still holds, the frame rate, then every service in the
// reverse order of start-up, and exit status 0 (1 when the show was to be recorded and its
// recording failed: a run whose file is missing or incomplete must not look like a success).
#include <cstdio>
#include <cstdlib>

#include "demo_private.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/plat_capture.h"
#include "zelt/timer.h"
#include "zelt/view.h"

void (*DemoExit)(int status) = std::exit;

void CleanUp() {
    static bool cleaning = false;
    if (cleaning) std::exit(0); // a failure while cleaning up ends the run as it stands
    cleaning = true;
    // A step that failed for want of memory (a scene, a table, a palette) says so; the engine's
    // readers themselves print nothing.
    XPK_ReportNoMemory();

    // What an early end leaves: the picture on screen (its fade-out ends at once after a quit)
    // and whatever the show has loaded. After a complete show all of it is gone already.
    if (PicturePalette) ZELT_ShutDownPicture(PicturePalette);
    PicturePalette = nullptr;
    if (Demo && Demo->ReleaseShow) Demo->ReleaseShow();
    DemoFree(CompatChunky);
    DemoFree(CompatPalette);
    DemoFreePalette(RedPal);
    DemoFreePalette(BluePal);
    DemoFreePalette(WhitePal);
    DemoFreePalette(BlackPal);

    // The rate of the last measured frame; before the timer runs no frame has been measured,
    // which reads as 0.
    std::printf("---- Average Frame Rate: %f\n", Timer ? Timer->frameRate : 0.0);

    ZELT_FreeArcSineTable();
    ZELT_FreePerspectiveTable();
    if (DView) ZELT_CloseView(DView);
    DView = nullptr;
    XView = nullptr;
    if (GfxStarted) ZELT_CloseGFX();
    GfxStarted = false;
    XPK_Close();
    DemoFreeModule();
    DemoClosePlayer();
#ifndef NDEBUG
    // Debug builds say when a run ends with engine memory still allocated: something leaked.
    if (const uint64_t live = ZELT_AllocLiveBlocks())
        std::fprintf(stderr, "CleanUp: %llu engine blocks still allocated\n",
                     static_cast<unsigned long long>(live));
#endif
    // Closing the display has finished the recording, if there was one.
    const int status = PlatCapture_ShowFailed() ? 1 : 0;
    cleaning = false; // a harness that plays the show again in this process starts afresh
    DemoExit(status);
    std::abort(); // DemoExit must not return
}

void DemoOutOfMemory() {
    std::printf("oops no mem\n");
    std::fflush(stdout);
    CleanUp();
}
