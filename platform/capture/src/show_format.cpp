// Which presentations write a show to a file, and in which format; the same with or without
// the encoders.
#include "zelt/plat_capture.h"
#include "zelt/plat_video.h"

uint32_t PlatCapture_ShowFormat(uint32_t modeID) {
    const PlatModeInfo* mode = PlatMode_Find(modeID);
    if (!mode) return 0;
    if (mode->Presentation == PLAT_PRESENT_RECORD) return PLAT_CAPTURE_EXACT;
    if (mode->Presentation == PLAT_PRESENT_SHARE) return PLAT_CAPTURE_SHARE;
    return 0;
}
