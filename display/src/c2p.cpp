// Chunky to planar, the reference: 32 pens at a time through the planar bit exchange.
#include "zelt/display.h"
#include "zelt/planar_exchange.h"

#include "display_private.h"

void ppc_c2p_line(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups) {
    if (!chunky || !bm || groups <= 0) return;
    const size_t offset = size_t(row) * bm->BytesPerRow;
    for (int32_t g = 0; g < groups; g++) {
        uint32_t planes[8];
        zelt_planar::PensToPlanes(chunky + size_t(g) * 32, planes);
        const size_t at = offset + size_t(g) * 4;
        for (int p = 0; p < 8; p++) zelt_io::PutBE32(bm->Planes[p] + at, planes[p]);
    }
}
