// Nearest-sample scaling of pens in 16.16 fixed point.
#include "zelt/display.h"

namespace {

// Resizes a pen image by stepping through the source in fixed point and copying the pen under each
// position, without blending. Both public functions check their arguments, derive the steps and
// share this loop; they differ only in how the step is rounded.
void Scale(const uint8_t* src, uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh,
           uint32_t x_step, uint32_t y_step) {
    uint32_t y = 0;
    for (int32_t j = 0; j < dh; j++, y += y_step) {
        const uint8_t* row = src + size_t(y >> 16) * size_t(sw);
        uint32_t x = 0;
        for (int32_t i = 0; i < dw; i++, x += x_step) *dst++ = row[x >> 16];
    }
    (void)sh;
}

bool Valid(const uint8_t* src, const uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    // Positions are 16.16 in 32 bits: sizes up to 32767 pixels.
    return src && dst && sw > 0 && sh > 0 && dw > 0 && dh > 0 && sw < 32768 && sh < 32768;
}

} // namespace

void ScaleChunky(const uint8_t* src, uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    if (!Valid(src, dst, sw, sh, dw, dh)) return;
    // Doubling 320 to 640 gives a step of 32768, so source columns run 0, 0, 1, 1. The size limit
    // keeps the signed product in range: 32767 * 65536 is below 2^31.
    Scale(src, dst, sw, sh, dw, dh, static_cast<uint32_t>(sw * 65536 / dw),
          static_cast<uint32_t>(sh * 65536 / dh));
}

void ScaleBM(const uint8_t* src, uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    if (!Valid(src, dst, sw, sh, dw, dh)) return;
    Scale(src, dst, sw, sh, dw, dh, uint32_t(sw) * 65535u / uint32_t(dw),
          uint32_t(sh) * 65535u / uint32_t(dh));
}
