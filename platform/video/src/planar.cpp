// Planes to pens for the presenter: the inverse of the display's chunky-to-planar conversion,
// 32 pixels at a time by the planar bit exchange run backwards.
#include "video_private.h"
#include "zelt/planar_exchange.h"

namespace {

// Pixel by pixel, for the end of a row and for bitmaps that lack a plane.
void FallbackRow(const PlatBitMap* bm, int32_t y, int32_t from, int32_t width, uint8_t* pens) {
    for (int32_t x = from; x < width; x++) pens[x] = PlatBitMap_GetPen(bm, x, y);
}

} // namespace

namespace plat {

void PlanarRowToPens(const PlatBitMap* bm, int32_t y, int32_t width, uint8_t* pens) {
    const size_t row = size_t(y) * bm->BytesPerRow;
    const int32_t groups = width / 32;
    for (const uint8_t* plane : bm->Planes) {
        if (!plane) {
            FallbackRow(bm, y, 0, width, pens);
            return;
        }
    }
    for (int32_t g = 0; g < groups; g++) {
        const size_t at = row + size_t(g) * 4;
        uint32_t planes[8];
        for (int p = 0; p < 8; p++) planes[p] = zelt_io::GetBE32(bm->Planes[p] + at);
        zelt_planar::PlanesToPens(planes, pens + size_t(g) * 32);
    }
    FallbackRow(bm, y, groups * 32, width, pens);
}

} // namespace plat
