// The end of every run: what the show still holds, the frame rate, then every service in the
// reverse order of start-up, and the exit status.
#include <cstdio>
#include <cstdlib>

#include "demo_private.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/plat_capture.h"
#include "zelt/timer.h"
#include "zelt/view.h"

void (*DemoExit)(int status) = std::exit;

namespace {

// A run that failed ends with status 1; one that played to its end or that the user quit (the
// window closed, Esc, a signal) with 0. The Parts end every run with 0, which would report a
// failure as success to whatever started the show. A show that was to be recorded and whose
// recording failed has failed, even when the failure ended it by asking it to quit: its file is
// missing or incomplete.
int ExitStatus() {
    if (DemoRun == DEMO_CHECK) return CheckFaults || !ShowEnded ? 1 : 0;
    if (PlatCapture_ShowFailed()) return 1;
    return ShowEnded || PlatQuitRequested() || DemoSignalled() ? 0 : 1;
}

// The end of a dry run: the measuring run hands its length to the show that waits for it.
[[noreturn]] void EndDryRun() {
    if (DemoRun == DEMO_MEASURE) {
        std::printf("%llu\n", static_cast<unsigned long long>(ShowEnded ? DryTicks : 0));
        std::fflush(stdout);
        std::_Exit(ShowEnded ? 0 : 1);
    }
    if (CheckFaults)
        std::printf("%d file%s at fault\n", CheckFaults, CheckFaults == 1 ? "" : "s");
    else if (ShowEnded)
        std::printf("every file loads\n");
    std::exit(ExitStatus());
}

} // namespace

void CleanUp() {
    static bool cleaning = false;
    if (cleaning) std::exit(1); // a failure while cleaning up ends the run as it stands
    cleaning = true;
    // A step that failed for want of memory (a scene, a table, a palette) says so; the engine's
    // readers themselves print nothing.
    XPK_ReportNoMemory();

    // What an early end leaves: the picture on screen (its fade-out ends at once after a quit)
    // and whatever the show has loaded. After a complete show all of it is gone already.
    if (PicturePalette && DemoRun == DEMO_PLAY) ZELT_ShutDownPicture(PicturePalette);
    PicturePalette = nullptr;
    if (Demo && Demo->ReleaseShow) Demo->ReleaseShow();
    DemoFree(CompatChunky);
    DemoFree(CompatPalette);
    DemoFreePalette(RedPal);
    DemoFreePalette(BluePal);
    DemoFreePalette(WhitePal);
    DemoFreePalette(BlackPal);
    DryStopMusic();

    // The rate of the last measured frame; before the timer runs no frame has been measured,
    // which reads as 0.
    if (DemoRun == DEMO_PLAY)
        std::printf("---- Average Frame Rate: %f\n", Timer ? Timer->frameRate : 0.0);

    ZELT_FreeArcSineTable();
    ZELT_FreePerspectiveTable();
    if (DView) ZELT_CloseView(DView);
    DView = nullptr;
    XView = nullptr;
    std::fflush(stdout);
    if (GfxStarted) ZELT_CloseGFX(); // a recording is finished here, and says so
    GfxStarted = false;
    std::fflush(stdout);
    XPK_Close();
    DemoFreeModule();
    DemoClosePlayer();
#ifndef NDEBUG
    // Debug builds say when a run ends with engine memory still allocated: something leaked.
    if (const uint64_t live = ZELT_AllocLiveBlocks())
        std::fprintf(stderr, "CleanUp: %llu engine blocks still allocated\n",
                     static_cast<unsigned long long>(live));
#endif
    if (DemoRun != DEMO_PLAY) EndDryRun();
    DemoProgressEnd();
    // Closing the display has finished the recording, if there was one.
    const int status = ExitStatus();
    cleaning = false; // a harness that plays the show again in this process starts afresh
    DemoExit(status);
    std::abort(); // DemoExit must not return
}

void DemoOutOfMemory() {
    std::printf("oops no mem\n");
    std::fflush(stdout);
    CleanUp();
}
