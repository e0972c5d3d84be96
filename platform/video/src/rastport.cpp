// Drawing through a RastPort: the chunky write and 8x8 text.
#include <cstring>

#include "video_private.h"

// Puts pens into the bitmap a rastport points to, cutting off whatever lies outside it. Move and
// the three setters only store state in the rastport, which Text then reads; WritePixelArray8
// ignores that state and takes its pens from the array, returning how many it wrote after
// clipping.
int32_t WritePixelArray8(PlatRastPort* rp, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         const uint8_t* array, PlatRastPort*) {
    if (!rp || !rp->BitMap || !array || x1 < x0 || y1 < y0) return 0;
    PlatBitMap* bm = rp->BitMap;
    const int64_t stride = int64_t(x1) - x0 + 1;
    const int32_t cx0 = x0 < 0 ? 0 : x0, cy0 = y0 < 0 ? 0 : y0;
    const int32_t cx1 = x1 >= PlatBitMap_Width(bm) ? PlatBitMap_Width(bm) - 1 : x1;
    const int32_t cy1 = y1 >= bm->Rows ? bm->Rows - 1 : y1;
    if (cx1 < cx0 || cy1 < cy0) return 0;
    int32_t written = 0;
    for (int32_t y = cy0; y <= cy1; y++) {
        // The stride is that of the unclipped rectangle, so clipping skips source pens instead of
        // shifting the picture. With x0 = -3 and x1 = 4 a source row is 8 bytes, and the copy
        // starts 3 bytes in, at x = 0.
        const uint8_t* src = array + (int64_t(y) - y0) * stride + (cx0 - x0);
        if (bm->Flags & PLAT_BMF_CHUNKY) {
            std::memcpy(bm->Planes[0] + size_t(y) * bm->BytesPerRow + size_t(cx0), src,
                        size_t(cx1 - cx0 + 1));
        } else {
            for (int32_t x = cx0; x <= cx1; x++) PlatBitMap_SetPen(bm, x, y, src[x - cx0]);
        }
        written += cx1 - cx0 + 1;
    }
    return written;
}

void SetAPen(PlatRastPort* rp, uint32_t pen) {
    if (rp) rp->FgPen = static_cast<uint8_t>(pen);
}

void SetBPen(PlatRastPort* rp, uint32_t pen) {
    if (rp) rp->BgPen = static_cast<uint8_t>(pen);
}

void SetDrMd(PlatRastPort* rp, uint32_t mode) {
    if (rp) rp->DrawMode = static_cast<uint8_t>(mode & 1);
}

void Move(PlatRastPort* rp, int32_t x, int32_t y) {
    if (!rp) return;
    rp->cp_x = static_cast<int16_t>(x);
    rp->cp_y = static_cast<int16_t>(y);
}

void Text(PlatRastPort* rp, const char* text, uint32_t length) {
    if (!rp || !text) return;
    // cp_y is the baseline, not the top: with a TxBaseline of 6, a cp_y of 10 puts the glyph's
    // first row at 4.
    const int32_t top = rp->cp_y - rp->TxBaseline;
    for (uint32_t i = 0; i < length; i++) {
        const uint8_t* glyph = PlatFont8x8[static_cast<uint8_t>(text[i])];
        const int32_t left = rp->cp_x + int32_t(i) * 8;
        for (int32_t row = 0; row < 8; row++) {
            for (int32_t col = 0; col < 8; col++) {
                if (glyph[row] & (0x80 >> col))
                    PlatBitMap_SetPen(rp->BitMap, left + col, top + row, rp->FgPen);
                else if (rp->DrawMode == PLAT_JAM2)
                    PlatBitMap_SetPen(rp->BitMap, left + col, top + row, rp->BgPen);
            }
        }
    }
    // The position ends behind the last character, so another Text call continues the line.
    rp->cp_x = static_cast<int16_t>(rp->cp_x + int32_t(length) * 8);
}
