// What the page shows beside the canvas and what its tests read: counters of the display and
// the music player, read through exported functions (the page polls them with a timer while
// the show waits for its frames).
#include "zelt/audio.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

#include <emscripten/emscripten.h>

extern "C" {

// Video frames started, and frames the show has drawn (one frame-duration reading each).
EMSCRIPTEN_KEEPALIVE double zelt_page_video_frames() {
    return static_cast<double>(PlatClock_FrameCount());
}
EMSCRIPTEN_KEEPALIVE double zelt_page_drawn_frames() {
    return static_cast<double>(PlatClock_MeasureCount());
}

// The music player's state into six words: how it plays (0 stopped, 1 device, 2 silent,
// 3 lock-step), the position heard (order << 16 | row; -1 before anything is heard, -2 once
// the end is heard), the position waited for (-1 when no wait is under way), the number of
// waits that have ended, and the last of them: what it waited for and what was heard then.
EMSCRIPTEN_KEEPALIVE void zelt_page_music(int32_t* out) {
    PlatMusicState st;
    PlatMusic_GetState(PlatMusic_Current(), &st);
    out[0] = static_cast<int32_t>(st.Playing);
    out[1] = !st.Heard ? -1 : st.Ended ? -2 : (int32_t{st.Order} << 16 | st.Row);
    out[2] = st.Waiting ? static_cast<int32_t>(st.WaitTarget) : -1;
    out[3] = static_cast<int32_t>(st.WaitsEnded);
    out[4] = static_cast<int32_t>(st.LastWaitTarget);
    out[5] = static_cast<int32_t>(st.LastWaitHeard);
}

// The last presented image: width, height, then the addresses of its pens and its 256
// colours (0x00RRGGBB), and its video frame number.
EMSCRIPTEN_KEEPALIVE void zelt_page_image(double* out) {
    const PlatFrameImage* im = PlatPresent_LastImage();
    out[0] = im->Width;
    out[1] = im->Height;
    out[2] = static_cast<double>(reinterpret_cast<uintptr_t>(im->Pens));
    out[3] = static_cast<double>(reinterpret_cast<uintptr_t>(im->Palette));
    out[4] = static_cast<double>(im->Frame);
}

EMSCRIPTEN_KEEPALIVE int zelt_page_quit_requested() { return PlatQuitRequested() ? 1 : 0; }

} // extern "C"
