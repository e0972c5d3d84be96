// ZELT per-frame transformation: object vertices into view space and onto the screen with
// their clip codes, vertex normals into environment-map coordinates, and lights into screen
// positions with visibility bits. All per-vertex work is 32-bit integer arithmetic that wraps
// on overflow: the matrix is converted once per object to 14 fraction bits, and the
// perspective table of zelt/view.h replaces the division by depth.
#pragma once

#include "zelt/scene.h"
#include "zelt/view.h"

// LightFlags visibility bits of a light, written by ZELT_TransformLight; the light is drawable
// only when all six are clear.
constexpr uint32_t ZELT_LF_LEFT = 0x04000000u;   // screen x < 0
constexpr uint32_t ZELT_LF_RIGHT = 0x08000000u;  // screen x >= width
constexpr uint32_t ZELT_LF_TOP = 0x10000000u;    // screen y < 0
constexpr uint32_t ZELT_LF_BOTTOM = 0x20000000u; // screen y >= height
constexpr uint32_t ZELT_LF_NEAR = 0x40000000u;   // depth <= near plane (no other bit then)
constexpr uint32_t ZELT_LF_FAR = 0x80000000u;    // depth >= far plane (no other bit then)
constexpr uint32_t ZELT_LF_VISIBILITY = 0xFC000000u;

// The frame's geometry pass: takes the render size and buffer from `view` (ZELT_ChunkyWidth,
// ZELT_ChunkyHeight, their halves and ZELT_Chunky; a null view leaves them as they are),
// computes every matrix for `camera`, transforms every active object with vertices (with the
// normals when it is environment-mapped) and every active light, then fills and sorts the
// scene's deep buffer. Needs the perspective table, and for environment mapping the correction
// and arc-sine tables. Null scene: nothing.
void ZELT_TransformScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view);

// Writes ViewX/Y/Z, ScreenX/Y and Outcode of every vertex of `object` from its Matrix, and
// clears bits 0 and 1 of SparkleBits. A vertex nearer than ZELT_NearPlaneDistance is projected
// with the fixed scale 21.0; a depth past the end of the perspective table uses its last entry.
// Without a perspective table every vertex that is not near lands on the screen centre. Null,
// or an object without vertices: nothing.
void ZELT_TransformObjectV(ZELT_Entity* object);

// As ZELT_TransformObjectV, and also EnvU/EnvV from the normals rotated into view space and the
// vertex's offset from the screen centre. Rotated components outside -128..127 and offsets
// outside -16384..16383 are clamped to the ends of the arc-sine and correction tables. Without
// those tables EnvU and EnvV are not written.
void ZELT_TransformObjectVN(ZELT_Entity* object);

// Screen position and Depth of `light` from the translation row of its Matrix, and the six
// visibility bits of LightFlags (its other bits are kept). A light at or beyond a depth plane
// keeps its old ScreenX, ScreenY and Depth. Null: nothing.
void ZELT_TransformLight(ZELT_Entity* light);
