// Scaled text overlay: pre-drawn text bitmaps laid out for a frame 320 pixels wide, drawn over
// the rendered 3D frame at any render width. The bitmap keeps its proportional place (placed by
// its scaled centre), every source pixel is sampled nearest, and pen 0 is transparent: the 3D
// image shows through. The bitmap is read through the line table `linea`, so any rectangle of a
// larger image can be drawn by choosing its first line and stride.
#pragma once

#include <cstdint>

// Source lines of the bitmap being drawn: entry i points to the first byte of line i. Filled by
// CalcLinea once per bitmap; the drawing reads only as many entries as the bitmap has lines.
constexpr int32_t ZELT_LINEA_ENTRIES = 256;
extern const uint8_t* linea[ZELT_LINEA_ENTRIES];

// linea[i] = base + i * stride for i = 0 .. count - 1; the other entries are left as they are.
// A count above ZELT_LINEA_ENTRIES fills the whole table.
void CalcLinea(const uint8_t* base, int32_t stride, int32_t count);

// Draws the w x h bitmap of `linea`, placed at (x, y) of the 320-wide design space, into
// `frame` (rows of frameWidth pens), scaled by frameWidth / 320. The caller keeps the scaled
// rectangle inside the frame. Nothing is drawn when the scaled size would be empty.
void PutScaledTextA(uint8_t* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t frameWidth);

// As PutScaledTextA, with the scaled rectangle clipped to a frame of frameHeight rows: the
// pixels that land inside are exactly those PutScaledTextA would draw, the rest are not drawn
// (render areas shorter than 10/16 of their width cut the lower lines of the layout off).
void PutScaledTextClip(uint8_t* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                       int32_t frameWidth, int32_t frameHeight);

// Nearest-sample scaler over 16.16 unsigned source coordinates: for each of `rows` rows the
// source line is lines[y >> 16] (y from y0 by yStep), and for each of `columns` pixels the pen
// line[x >> 16] (x from x0 by xStep) is drawn at dest unless it is 0, which leaves the pixel's
// pen as it was (the pixel may be written with that same pen); dest advances by one per pixel and
// by `modulo` after each row. No allocation, no division.
void PutScaledText(uint32_t x0, uint32_t y0, uint32_t xStep, uint32_t yStep, int32_t rows,
                   int32_t columns, uint8_t* dest, const uint8_t* const* lines, int32_t modulo);
