// Video frame geometry: the size written for each format and the placing of presented images.
#include "capture_private.h"

#include "zelt/plat_capture.h"

#include <cstring>
#include <vector>

namespace {

int32_t RoundUpEven(int64_t v) { return static_cast<int32_t>((v + 1) & ~int64_t{1}); }

// round(a * b / c) for positive values.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) { return (2 * a * b + c) / (2 * c); }

} // namespace

void PlatCapture_FrameSize(const PlatCaptureSpec* spec, int32_t* width, int32_t* height) {
    if (spec->Format != PLAT_CAPTURE_SHARE || spec->Height <= 0 || spec->AspectH <= 0) {
        *width = spec->Width;
        *height = spec->Height;
        return;
    }
    // Whole multiples of the rows keep each row of pixels the same height; small modes grow to
    // about 720 rows so that players do not blur them further.
    int64_t scale = MulDivRound(720, 1, spec->Height);
    if (scale < 1) scale = 1;
    const int64_t rows = spec->Height * scale;
    *height = RoundUpEven(rows);
    *width = RoundUpEven(MulDivRound(rows, spec->AspectW, spec->AspectH));
}

void FitImage(const RgbFrame& f, const uint8_t* pens, int32_t width, int32_t height,
              int32_t aspectW, int32_t aspectH, const uint32_t* palette) {
    for (int32_t y = 0; y < f.Height; y++) std::memset(f.Data + int64_t{y} * f.Stride, 0, size_t(f.Width) * 4);
    if (!pens || !palette || width <= 0 || height <= 0 || aspectW <= 0 || aspectH <= 0) return;

    // The image's shape against the frame's: full width or full height, centred.
    int64_t dw = f.Width, dh = f.Height;
    const int64_t image = int64_t{aspectW} * f.AspectH, frame = int64_t{f.AspectW} * aspectH;
    if (image > frame) {
        dh = MulDivRound(f.Height, frame, image);
    } else if (image < frame) {
        dw = MulDivRound(f.Width, image, frame);
    }
    if (dw <= 0 || dh <= 0) return;
    const int64_t dx = (f.Width - dw) / 2, dy = (f.Height - dh) / 2;

    std::vector<int32_t> column(static_cast<size_t>(dw));
    for (int64_t x = 0; x < dw; x++) column[static_cast<size_t>(x)] = static_cast<int32_t>(x * width / dw);
    for (int64_t y = 0; y < dh; y++) {
        const uint8_t* src = pens + (y * height / dh) * width;
        uint8_t* dst = f.Data + (dy + y) * f.Stride + dx * 4;
        for (int64_t x = 0; x < dw; x++) {
            const uint32_t rgb = palette[src[column[static_cast<size_t>(x)]]];
            dst[4 * x + 0] = static_cast<uint8_t>(rgb);
            dst[4 * x + 1] = static_cast<uint8_t>(rgb >> 8);
            dst[4 * x + 2] = static_cast<uint8_t>(rgb >> 16);
            dst[4 * x + 3] = 0;
        }
    }
}
