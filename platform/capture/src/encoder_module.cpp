// The encoder module's one entry: the table of its calls.
#include "capture_private.h"

#include "zelt/plat_capture.h"

extern "C" __attribute__((visibility("default"))) const CaptureEncoders* ZeltCaptureEncoders() {
    static const CaptureEncoders table{PlatCapture_Open, PlatCapture_AddFrame,
                                       PlatCapture_FrameCount, PlatCapture_Close};
    return &table;
}
