// Inside the capture: fitting a presented image into a video frame.
#pragma once

#include <cstdint>

// An RGB frame: 4 bytes a pixel, blue, green, red, 0 (FFmpeg's "bgr0").
struct RgbFrame {
    uint8_t* Data;
    int32_t Stride; // bytes per row
    int32_t Width, Height;
    int32_t AspectW, AspectH; // shape of the whole frame on the display
};

// Draws the image (pens through the palette of 0x00RRGGBB entries, shown at aspectW:aspectH)
// into the frame, scaled by nearest neighbour to the largest centred rectangle of the same
// shape, black around it. An image of the frame's size and shape is copied pixel for pixel.
void FitImage(const RgbFrame& frame, const uint8_t* pens, int32_t width, int32_t height,
              int32_t aspectW, int32_t aspectH, const uint32_t* palette);
