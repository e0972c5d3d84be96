// ZELT view: how view space becomes pixels.
//
// The render view (ZELT_XView) is the 8-bit chunky frame the rasteriser draws into: one pen per
// pixel, rows top to bottom, each row directly after the previous one. The render settings are
// process-wide globals (screen size and projection centre, near and far planes, the current
// frame buffer, the wire-mode switch) together with the tables that replace per-vertex division
// and trigonometry: the perspective table (projection factor by depth), the environment
// correction table (environment coordinate shift by screen offset) and the arc-sine table
// (environment coordinate by normal component). None of this is re-entrant.
//
// Projection of a view coordinate c at depth Z (near <= Z): the screen offset is
// (c * ZELT_PerspectiveTable[Z]) >> 8 when Z < ZELT_PTPrecisionDecrese, else >> 16.
#pragma once

#include "zelt/scene.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Render view.

constexpr uint32_t ZELT_XV_WIDTH = ZELT_TAG_BASE + 0x600;      // pixels per row
constexpr uint32_t ZELT_XV_HEIGHT = ZELT_TAG_BASE + 0x601;     // rows
constexpr uint32_t ZELT_XV_MIX = ZELT_TAG_BASE + 0x602;        // mix option on/off (low 16 bits)
constexpr uint32_t ZELT_XV_PALETTE = ZELT_TAG_BASE + 0x603;    // ZELT_Palette* for the mix table
constexpr uint32_t ZELT_XV_DROPMIXLUT = ZELT_TAG_BASE + 0x604; // drop the mix table (low 16 bits)

constexpr uint32_t ZELT_XVF_MIX = 0x1; // XViewFlags: the mix option is on

struct ZELT_XView {
    uint32_t Width;        // pixels per row
    uint32_t Height;       // rows
    uint8_t* ChunkyBuffer; // owned, Width * Height pens
    uint8_t* MixBuffer;    // owned while ZELT_XVF_MIX is set: Width * Height pens, or null
    uint8_t* MixLUT;       // owned while ZELT_XVF_MIX is set: 65536-byte mix table, or null
    uint32_t XViewFlags;   // ZELT_XVF_*
};

// A new view with a zero-filled buffer of ZELT_XV_WIDTH x ZELT_XV_HEIGHT pens. ZELT_XV_MIX on
// also makes the mix buffer and the mix table of ZELT_XV_PALETTE. Null when width or height is
// missing, mix is asked for without a palette, or an allocation fails (nothing stays allocated).
[[nodiscard]] ZELT_XView* ZELT_AllocXView(const ZELT_TagItem* tags);
// Applies new size and mix tags. A buffer whose size stays is kept with its pixels; a new one is
// zero-filled. Returns 1, or 0 when switching mix on without a palette (nothing changed) or when
// an allocation fails: then Width, Height and XViewFlags are those of before, no buffer is left
// that disagrees with them, and the released buffers are null (update again before drawing).
uint32_t ZELT_UpdateXView(ZELT_XView* view, const ZELT_TagItem* tags);
// Releases the view and the buffers it owns; null is ignored.
void ZELT_FreeXView(ZELT_XView* view);

// ---------------------------------------------------------------------------------------------
// Render settings. All start as 0 or null.

extern int32_t ZELT_ChunkyWidth, ZELT_ChunkyHeight;   // size of the frame being drawn
extern int32_t ZELT_ChunkyWidth2, ZELT_ChunkyHeight2; // projection centre: Width >> 1, Height >> 1
extern uint8_t* ZELT_Chunky;                          // the frame being drawn (a view's buffer)

extern uint32_t* ZELT_PerspectiveTable; // factor for depth i + 1 at index i (8 or 16 fraction bits)
extern int32_t ZELT_PerspectiveTableSize; // entries in ZELT_PerspectiveTable (count + 1)
extern int32_t ZELT_PTPrecisionDecrese;   // first depth whose entry has 16 fraction bits
extern int32_t ZELT_AngleOfView;          // horizontal angle of view, degrees
extern int32_t* ZELT_EnvCorrectionTable;  // 32768 entries; index 16384 + screen offset
extern int32_t* ZELT_ArcSineTable;        // 256 entries; index 128 + normal component (-128..127)

extern int32_t ZELT_NearPlaneDistance;    // depth below it is near (view units)
extern int32_t ZELT_FarPlaneDistance;     // depth above it is far (view units)
extern int32_t ZELT_NearPerspectiveParam; // ZELT_PerspectiveTable[ZELT_NearPlaneDistance]
extern int32_t ZELT_FarPerspectiveParam;  // ZELT_PerspectiveTable[ZELT_FarPlaneDistance]
extern int32_t ZELT_RenderTypeMask;       // 0: every face is drawn in the wire mode

// ZELT_WireColor and ZELT_FillColor (the wire mode's outline and fill pens) are declared with the
// scene records; ZELT_ShineLUT (the environment fillers' light table) with the colour tables.

constexpr uint32_t ZELT_ENVCORRECTION_SIZE = 32768;
constexpr int32_t ZELT_ENVCORRECTION_CENTRE = 16384;
constexpr uint32_t ZELT_ARCSINE_SIZE = 256;

// ---------------------------------------------------------------------------------------------
// Tables.

// Fills the perspective table for a horizontal angle of view (degrees) and a screen width
// (pixels) with count + 1 entries, so that the far-plane factor at index count exists, and the
// environment correction table for that width; sets ZELT_AngleOfView and ZELT_PTPrecisionDecrese.
// Existing tables are refilled (the perspective table is replaced when it is too small).
// Returns 1, or 0 when memory runs out or width or count is 0 (the old tables then stay).
uint32_t ZELT_PrecalcPerspectiveTable(int32_t angle, uint32_t width, uint32_t count);
// Releases the perspective and correction tables and clears both pointers.
void ZELT_FreePerspectiveTable();
// Fills a new arc-sine table (an old one is released). Returns 1, or 0 when memory runs out (the
// old table then stays).
uint32_t ZELT_PrecalcArcSineTable();
// Releases the arc-sine table and clears the pointer.
void ZELT_FreeArcSineTable();

// ---------------------------------------------------------------------------------------------
// Clearing the frame.

// Fills the view's buffer with the scene's background by its mode (SceneFlags bits 8-9): 0 the
// pen BackColorIndex, 1 the environment background, 2 and 3 nothing (the last frame stays).
// Mode 1 without a usable BackMap fills with BackColorIndex. Null scene or view: nothing.
void ZELT_ClearXView(const ZELT_Scene* scene, ZELT_XView* view);
// Clears as ZELT_ClearXView does, on the calling thread, only columns [left, right) of rows
// [top, bottom) (held to the view), and of those only the pixels whose bit is clear in `skip`:
// bit x of row y is bit (x & 7) of skip[y * stride + (x >> 3)]. Null skip: every pixel.
void ZELT_ClearXViewPart(const ZELT_Scene* scene, ZELT_XView* view, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, const uint8_t* skip, int32_t stride);
// Draws the scene's BackMap around the viewer, turned by the camera's heading, pitch and bank.
// The screen width spans ZELT_AngleOfView degrees; a scene without a camera is seen at angles 0.
// Does nothing unless BackMap is a 256 x 256 colour map and the view has pixels.
void ZELT_NewRenderEnvBackground(const ZELT_Scene* scene, ZELT_XView* view);
// The background's pixel loop: u (map row) and v (map column) start at (uStart, vStart) on the
// top-left pixel and move by (dudx, dvdx) per pixel and (dudy, dvdy) per row, all with 8
// fraction bits, wrapping around the map. Does nothing unless the scene's BackMap is a
// 256 x 256 colour map and the view has a buffer.
void ZELT_RenderEnvBackgroundA(int32_t uStart, int32_t vStart, int32_t dudx, int32_t dvdx,
                               int32_t dudy, int32_t dvdy, const ZELT_Scene* scene,
                               ZELT_XView* view);

// x rotated right by n bits (n taken modulo 32; 0 gives x).
uint32_t ror_u(uint32_t n, uint32_t x);
// (x >> n, arithmetic) OR (the n low bits of x moved to the top); n modulo 32, 0 gives x.
int32_t ror_s(uint32_t n, int32_t x);
