// Shared inside the display: the fades on any viewport (the 3D view's or a picture's) and the
// invisible pointer image.
#pragma once

#include <cstdint>

#include "zelt/display.h"

void FadeOutOn(PlatViewPort* vp, const uint32_t* source, uint32_t red, uint32_t green,
               uint32_t blue, uint32_t duration);
void FadeInOn(PlatViewPort* vp, const uint32_t* target, uint32_t red, uint32_t green,
              uint32_t blue, uint32_t duration);
void DissolveOn(PlatViewPort* vp, const uint32_t* source, const uint32_t* target,
                uint32_t duration);

// The cleared one-row, 16-pixel pointer image (two planes), shared by every window.
extern const uint16_t BlankPointer[4];

// Fills rows y0 .. y1 (inclusive, clipped) of a bitmap with pen 0.
void ClearRows(PlatBitMap* bm, int32_t y0, int32_t y1);
// Fills columns x0 .. x1 of rows y0 .. y1 (inclusive, clipped) with pen 0; on a planar bitmap
// x0 and x1 + 1 must be multiples of 8.
void ClearColumns(PlatBitMap* bm, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
