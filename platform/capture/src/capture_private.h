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

// The encoders live in a module of their own (FFmpeg's libraries load only with it): the module
// exports ZeltCaptureEncoders, which answers its calls in this table.
struct PlatCapture;
struct PlatCaptureSpec;
struct CaptureEncoders {
    PlatCapture* (*Open)(const char* path, const PlatCaptureSpec* spec);
    bool (*AddFrame)(PlatCapture* capture, const uint8_t* pens, int32_t width, int32_t height,
                     int32_t aspectW, int32_t aspectH, const uint32_t* palette,
                     const int16_t* sound, uint32_t soundFrames);
    uint64_t (*FrameCount)(const PlatCapture* capture);
    bool (*Close)(PlatCapture* capture);
};
extern "C" const CaptureEncoders* ZeltCaptureEncoders();
