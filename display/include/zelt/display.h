// ZELT display: puts the render view's chunky frame on the screen, fades the display palette, and
// shows full-screen still pictures in front of the 3D view.
//
// One full-screen display is opened in the mode DisplayID. Native modes take the planar path:
// every frame is converted to 8 bitplanes straight into the one of three screen buffers that is
// neither shown nor queued. Graphics-card modes take the chunky path: the frame is written into
// the screen with the chunky write, then the display waits for the next video frame. The render
// area is 16:10: on screens of that shape or taller it is as wide as the screen and 10/16 of the
// width high, centred vertically; on wider screens it is the largest 16:10 area the screen's
// height holds, centred, with black bars at the sides (ZELT_RenderArea). The 320 x 200 layout of
// the shows' texts and the render view's projection always see the whole composition.
//
// Failures print one line to standard output and return 0 or null. Nothing here is re-entrant.
#pragma once

#include <cstdint>

#include "zelt/plat_video.h"
#include "zelt/view.h"

// ---------------------------------------------------------------------------------------------
// Display state.

extern uint32_t DisplayID;        // mode to open; set by the program before ZELT_InitGFX
// Width of the render area of that mode, set by ZELT_InitGFX: the screen's width, except on
// screens wider than 16:10, where it is the width of the 16:10 area between the bars. The
// programs build their perspective table for it.
extern int32_t GlobalWidth;
extern int32_t ScreenWidth, ScreenHeight; // size of that mode's screen, set by ZELT_InitGFX
extern int16_t CyberGraphXFlag;   // non-zero: the chunky path
extern void* CyberGfxBase;        // the graphics-card library, or null
extern PlatDimensionInfo DimensionInfo; // dimensions of the mode (planar path)

// Fixed 256-colour palette tables (header 0x01000000, 256 colours, terminator 0), filled by
// ZELT_InitGFX: all black, all white, all red, all blue.
constexpr uint32_t ZELT_PALETTE_WORDS = 3 * 256 + 2;
extern uint32_t BlackPalette[ZELT_PALETTE_WORDS];
extern uint32_t WhitePalette[ZELT_PALETTE_WORDS];
extern uint32_t RedPalette[ZELT_PALETTE_WORDS];
extern uint32_t BluePalette[ZELT_PALETTE_WORDS];

// The render area on a screen: its first column and row, width and height.
struct ZELT_RenderRect {
    int32_t Left, Top, Width, Height;
};
// The render area of a screen of screenWidth x screenHeight pixels: the largest area of 16:10
// that fits, as wide as the screen when the screen is 16:10 or taller, centred. Its width is a
// multiple of 32 on the planar path (planar non-zero; and its left edge lies on a multiple of
// 32 too), of 16 on the chunky path, when it is narrower than the screen. Height is always
// Width * 10 / 16. An empty screen gives an empty area.
ZELT_RenderRect ZELT_RenderArea(int32_t screenWidth, int32_t screenHeight, int32_t planar);

struct ZELT_DView {
    int32_t Width;        // GlobalWidth: width of the render area
    int32_t Height;       // render height: Width * 10 / 16
    int32_t YOffset;      // first screen row of the render area
    int32_t YOffsetBytes; // YOffset * Width
    int32_t Depth;        // 8
    uint32_t DisplayID;   // the mode used
    int32_t ChunkySize;   // Width * Height
    PlatScreen* Screen;
    PlatViewPort* ViewPort;    // palettes go here with LoadRGB32
    PlatRastPort* RastPort;    // the window's RastPort, for text over the frame
    PlatWindow* Window;
    PlatRastPort* WindowRastPort; // same as RastPort
    ZELT_XView* XView;         // owned: Width x Height pens
    int32_t XOffset;           // first screen column of the render area (0 without side bars)
};

// Fills the fixed palettes, chooses the presentation from DisplayID, starts the timer, and
// chooses the path by the mode. 1 on success; 0 when the mode is unknown or no display can be
// opened for it (PlatVideo_InitError says why), after "cannot init timer", or when the mode's
// dimensions cannot be read.
[[nodiscard]] int32_t ZELT_InitGFX();
// Fills the four fixed palettes only (what ZELT_InitGFX does first), for runs without a display.
void ZELT_FillFixedPalettes();
// Closes the graphics-card library and stops the timer.
void ZELT_CloseGFX();

// Opens the screen, its buffers, window and render view for DisplayID (after ZELT_InitGFX).
// Null after one line saying what failed; nothing stays open. Release with ZELT_CloseView.
[[nodiscard]] ZELT_DView* ZELT_OpenView();
// Closes everything the view opened and releases the render view and the record; null accepted.
void ZELT_CloseView(ZELT_DView* view);

// Marks the point after which the frame in the view's buffer is complete; does nothing else.
void ZELT_SafeRender(ZELT_DView* view);
// Presents the finished frame: converted into the buffer that receives it (planar path) or
// written into the screen (chunky path). The window's RastPort then draws into that frame too,
// so an overlay drawn before ZELT_SwitchView lands in it; the bars around the render area are
// cleared.
void ZELT_C2P(ZELT_DView* view);
// Shows the frame: queues the buffer and moves on to the next of the three (planar path), or
// waits for the next video frame (chunky path).
void ZELT_SwitchView(ZELT_DView* view);
// Fills the render view's buffer with pen 0.
void ZELT_ClearChunky(ZELT_DView* view);

// Index (0..2) of the screen buffer that receives the next frame on the planar path.
int32_t ZELT_DisplayTargetBuffer();

// Chunky-to-planar of one row: `groups` groups of 32 pens from `chunky` into row `row` of the
// planes of `bm` (plane p gets bit p of each pen, the leftmost pixel in the top bit), one 32-bit
// word per plane and group, by the exchange of 16-, 8-, 4-, 2- and 1-bit groups. Pixels after the
// last whole group are not converted. The reference converter.
void ppc_c2p_line(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups);
// The same conversion, bit for bit, with the processor's vector unit where it has one.
void C2PLineSIMD(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups);
// Name of the vector converter in use: "avx2", "sse2" or "scalar".
const char* C2PLineSIMDKind();
// Chooses a lesser converter ("sse2", "scalar") or the best again ("avx2"); false when the
// processor lacks it. For tests and benchmarks.
bool C2PLineSIMDSelect(const char* kind);

// ---------------------------------------------------------------------------------------------
// Palette fades. Tables are LoadRGB32 tables (header count << 16, 3 words per colour with the
// 8-bit value in the top byte, then 0); flat colours are three such components. A fade blocks
// for `duration` timer ticks, loads one palette per video frame following elapsed time, and
// ends by loading the exact final palette. A duration of 0 loads the final palette at once. A
// quit request ends a fade early, with the final palette loaded.

// Working tables of the fades (one fade at a time).
extern uint32_t tmpPalette[ZELT_PALETTE_WORDS];
extern int32_t dPalette[3 * 256];

void FadeOutPalette(ZELT_DView* view, const uint32_t* source, uint32_t red, uint32_t green,
                    uint32_t blue, uint32_t duration);
void FadeInPalette(ZELT_DView* view, const uint32_t* target, uint32_t red, uint32_t green,
                   uint32_t blue, uint32_t duration);
void DissolvePalette(ZELT_DView* view, const uint32_t* source, const uint32_t* target,
                     uint32_t duration);

// Per-tick steps of each half-component: ((end >> 1) - (start >> 1)) / duration (duration > 0).
void FadeOutSupport1(int32_t* steps, const uint32_t* source, uint32_t red, uint32_t green,
                     uint32_t blue, uint32_t duration);
void FadeInSupport1(int32_t* steps, const uint32_t* target, uint32_t red, uint32_t green,
                    uint32_t blue, uint32_t duration);
void DissolveSupport1(int32_t* steps, const uint32_t* source, const uint32_t* target,
                      uint32_t duration);
// The table at t ticks: component = ((start >> 1) + t * step) << 1, header and terminator set.
void FadeOutSupport2(const int32_t* steps, uint32_t* out, const uint32_t* source, uint32_t t);
void FadeInSupport2(const int32_t* steps, uint32_t* out, const uint32_t* target, uint32_t red,
                    uint32_t green, uint32_t blue, uint32_t t);
void DissolveSupport2(const int32_t* steps, uint32_t* out, const uint32_t* source, uint32_t t);

// ---------------------------------------------------------------------------------------------
// Still pictures: one at a time, on a screen of its own in front of the 3D view.

extern PlatScreen* PicScreen; // null when no picture is open
extern PlatWindow* PicWin;
extern int32_t PicWidth;      // width of the picture screen, 0 when closed
extern uint32_t tmpPalette_2[ZELT_PALETTE_WORDS]; // the flat start palette

// Shows `pixels` (w x h pens, rows top to bottom) with its palette table on a screen of the mode
// of the same family as `mode` that best fits w x h (scaled with ScaleChunky when the pixel
// counts differ, else copied as it is), fading in from the flat colour (red, green, blue:
// 0..255) over one second. The caller keeps both buffers. 1 when shown; 0 when not, with nothing
// left open.
int32_t ZELT_ShowPicture(const uint8_t* pixels, const uint32_t* palette, uint32_t mode, int32_t w,
                         int32_t h, uint32_t red, uint32_t green, uint32_t blue);
// Fades the open picture to black over two seconds from `palette` and closes it, uncovering the
// 3D view; releases a leftover line bitmap. Nothing open: nothing happens.
void ZELT_ShutDownPicture(const uint32_t* palette);
// FadeInPalette and FadeOutPalette on the picture screen (flat colours left-aligned).
void PIC_FadeInPalette(const uint32_t* palette, uint32_t red, uint32_t green, uint32_t blue,
                       uint32_t duration);
void PIC_FadeOutPalette(const uint32_t* palette, uint32_t red, uint32_t green, uint32_t blue,
                        uint32_t duration);

// Nearest-sample scaling of sw x sh pens to dw x dh in 16.16 steps (sw * 65536 / dw). Sizes
// must be positive; ScaleBM steps by sw * 65535 / dw so the last sample stays inside.
void ScaleChunky(const uint8_t* src, uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
void ScaleBM(const uint8_t* src, uint8_t* dst, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
