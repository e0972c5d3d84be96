// The rasteriser's shared state: the edge-walking globals that a set-up routine fills and a
// filler advances, the clipper's scratch, and the routines that only the rasteriser calls.
// Each thread has its own (a worker of a banded frame draws with its own state); within a
// thread it is not re-entrant.
#pragma once

#include "zelt/scene.h"

#include <cstdint>

struct ZELT_Map;

// ---------------------------------------------------------------------------------------------
// Edge walking. Positions are 16.16, channels 8.8.

// Every thread's own, declared constinit (each is initialised with a constant): a use from
// another file then reads the variable straight away, with no check for an initialiser first.

// Long edge: x on the current row, step per row.
extern constinit thread_local int32_t xl, dxl;
// Current short edge: x on the current row, step per row.
extern constinit thread_local int32_t xs1, dxs1;
// Rows left in the current section.
extern constinit thread_local int32_t h1;
// Second short edge: start x, step per row.
extern constinit thread_local int32_t xs2, dxs2;
// Rows of the second section.
extern constinit thread_local int32_t h2;
// Sections still to switch to.
extern constinit thread_local int32_t section;
// Negative: the long edge lies left of the short edges.
extern constinit thread_local int32_t Side;
// First byte of the current row in ZELT_Chunky.
extern constinit thread_local uint8_t* StartOfChunky;
// The row StartOfChunky was set to by the set-up.
extern constinit thread_local int32_t StartRow;
// Channels on the long edge, current row.
extern constinit thread_local int32_t ouvst1, ouvst2, ouvst3, ouvst4;
// Channel steps per row along the long edge.
extern constinit thread_local int32_t ouvstd1, ouvstd2, ouvstd3, ouvstd4;
// Channel steps per pixel along a span.
extern constinit thread_local int32_t iuvstd1, iuvstd2, iuvstd3, iuvstd4;

// Set-up routines: sort the corners by row and fill the state above. 0: draw the face; 1: it is
// degenerate (all corners on one row, or for B to D the middle corner on the long edge).
// A: edges only; B: EnvU, EnvV; C: TexU, TexV; D: EnvU, EnvV, TexU, TexV (channels 1..4).
int32_t CalcRenderFaceParamsA(const ZELT_Face* face);
int32_t CalcRenderFaceParamsB(const ZELT_Face* face);
int32_t CalcRenderFaceParamsC(const ZELT_Face* face);
int32_t CalcRenderFaceParamsD(const ZELT_Face* face);

// Fillers, one per render type, for a face with an owner and three corners (ZELT_RenderFace
// checks both). Each draws nothing when its set-up rejects the face or the owner lacks a map or
// table it reads. Pixels outside the frame are never written.
void RenderWireFace(const ZELT_Face* face);
void RenderTransparentFace(const ZELT_Face* face);
void RenderTextureFace(const ZELT_Face* face);
void RenderTextureTransparentFace(const ZELT_Face* face);
void RenderEnvironmentFace(const ZELT_Face* face);
void RenderTextureEnvironmentFace(const ZELT_Face* face);
void RenderTextureEnvironmentTranspar(const ZELT_Face* face);
void RenderTextureEnvironmentBumpFace(const ZELT_Face* face);

// True for a 256 x 256 map in the half-swapped layout: every signed 16-bit index from Origin
// lies inside its texels.
bool IsTiledMap(const ZELT_Map* map);

// The rows this thread draws: [ZELT_BandTop, ZELT_BandBottom) of the frame. Outside a banded
// frame every row (0 and INT32_MAX). Within a band every face is drawn as over the whole frame,
// with the rows outside the band skipped, and faces whose rows all lie outside are passed over;
// corners are never written (a textured face's coordinates go to copies of its corners).
extern constinit thread_local int32_t ZELT_BandTop, ZELT_BandBottom;
inline bool InBand() { return ZELT_BandTop > 0 || ZELT_BandBottom != INT32_MAX; }

// ---------------------------------------------------------------------------------------------
// Front to back. Opaque faces (texture, environment, both, bump: their pens do not depend on
// the frame under them) at the front of the depth order are drawn nearest first, each writing
// only the pixels no nearer face has drawn: every pixel then gets the pen of the nearest face
// over it, as when every face is drawn back to front, with one filler pass per pixel instead of
// one per face over it. A bit per frame pixel says a nearer face drew it (`done`). The pieces of
// a clipped face set their bits in a second plane (`pending`) instead, as neighbouring pieces
// share the pixels of their common edge and the later piece must win as it does back to front;
// once the face is drawn its pending bits move to done (SettleCover).
//
// The entries behind those faces are drawn afterwards, back to front as ever, under the same
// done bits without setting any (`marks` false): a pixel that a face of the front part draws
// is that face's in the end whatever is drawn under it before, so every filler leaves it alone.
// (The pixels that hold the markers of lights and sparkles are the exception, and are handled
// by the frame: see render_scene.cpp.)
//
// Each plane has `stride` bytes a row (a multiple of 8, with at least 8 bytes past the row's
// last bit), so that a thread's rows share no word with another's and eight bytes can be read
// from any of a row's bits.

struct ZELT_CoverState {
    uint8_t* done;    // null: off
    uint8_t* pending;
    uint8_t* mark;    // the plane the face being drawn sets: done, or pending
    int32_t stride;
    bool marks;       // false: the bits are only read
    int32_t top, bottom, left, right; // rows and columns written in the pending plane
};
extern constinit thread_local ZELT_CoverState ZELT_Cover;

// Moves the pending bits a clipped face set to the done plane, and clears them.
void SettleCover();

// ---------------------------------------------------------------------------------------------
// Clipping.

constexpr int ZELT_CLIP_VERTICES = 9; // a triangle cut by six planes has at most 9 corners
constexpr int ZELT_CLIP_PIECES = 7;   // and is drawn as a fan of at most 7 triangles

// 1 while ZELT_RenderFace draws a clipped piece.
extern constinit thread_local int16_t RenderingTypeClipped;
// Depth pass, then y pass output.
extern constinit thread_local ZELT_Vertex rcf_tmpVertices[ZELT_CLIP_VERTICES];
// X pass output.
extern constinit thread_local ZELT_Vertex rcf_tmp2Vertices[ZELT_CLIP_VERTICES];
// Write cursor of the current pass, and one past the last slot of its array.
extern constinit thread_local ZELT_Vertex* tmpClipVertices;
extern constinit thread_local ZELT_Vertex* tmpClipEnd;
// Last vertex of the depth pass; fan size after the y pass.
extern constinit thread_local int32_t VerticesCounter;
// Last vertex of the x pass.
extern constinit thread_local int32_t VerticesCounter2;
// Fan k: vertices 0, k + 1, k + 2 (set as each piece is drawn).
extern constinit thread_local ZELT_Face rcf_tmpFaces[ZELT_CLIP_PIECES];
// Centre of ZELT_EnvCorrectionTable.
extern constinit thread_local const int32_t* EnvCorection;

// Clips the face against the near and far planes and the screen and draws the pieces.
void RenderClipFace(const ZELT_Face* face);
// Append the part of edge a->b that survives the pass's two planes at tmpClipVertices (never at
// or past tmpClipEnd).
void rcf_ZClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b);
void rcf_XClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b);
void rcf_YClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b);

// 32-bit wrapping arithmetic: zelt/fixed.h.
#include "zelt/fixed.h"
