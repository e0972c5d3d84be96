// ZELT rasteriser: draws a transformed scene into the 8-bit chunky frame of the render settings
// (ZELT_Chunky, ZELT_ChunkyWidth x ZELT_ChunkyHeight, zelt/view.h).
//
// Faces are drawn back to front in the order of the scene's deep buffer (zelt/depth.h), each as
// horizontal spans between its long edge and its two short edges, with affine interpolation of
// up to four map coordinates. The opaque faces in front of the last entry that must keep its
// place (a light, a face of a sparkling object or a transparent face) are drawn nearest first
// instead, each writing only the pixels no nearer face has drawn: the frame is the same, with
// each of those pixels filled once. Every shade and blend is a table look-up on pens. Faces that cross
// a screen edge or a depth plane are clipped first and drawn as a fan of pieces. Flares of
// lights and sparkles of shiny vertices are drawn last, as scaled sprites through colour
// tables; whether nearer geometry hides one is found by a marker pen written into the frame
// when its owner is drawn.
//
// Render types (bits 0-3 of an object's RenderFlags) and what each needs from the object:
//   1  transparent                       TransLUT (256-byte tint table)
//   2  texture                           TextureMap
//   3  texture + transparent             TextureMap, TransLUT (65536-byte blend table)
//   4  environment                       EnvMap
//   6  texture + environment             TextureMap, EnvMap, ZELT_ShineLUT
//   7  texture + environment + transp.   TextureMap, EnvMap, ZELT_ShineLUT, TransLUT (65536)
//   14 texture + environment + bump      TextureMap, EnvMap, BumpMap, ZELT_ShineLUT
// Maps must be 256 x 256 maps in the half-swapped layout (zelt/texture.h). A face whose object
// lacks what its type needs is not drawn; other types are not drawn either, except in the wire
// mode (ZELT_RenderTypeMask 0), which outlines every face in ZELT_WireColor over ZELT_FillColor.
#pragma once

#include "zelt/scene.h"
#include "zelt/workers.h"

#include <cstdint>

struct ZELT_XView;

// Draws the frame: every face entry of the scene's DeepBuffer in order, then the flares of the
// lights and sparkling vertices that nothing nearer covers. Mode 1 draws faces by their render
// type, mode 0 as wire (ZELT_RenderTypeMask = mode << 4). Camera and view are not read: the render
// settings that ZELT_TransformScene fixed for the view are used. A null scene draws nothing.
void ZELT_RenderScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view, uint32_t mode);

// ZELT_ClearXView(scene, view) and then ZELT_RenderScene, with the same frame; where the front
// part is drawn first, the clear goes only under the pixels it leaves. A null view: only
// ZELT_RenderScene.
void ZELT_ClearAndRenderScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view,
                              uint32_t mode);

// Which frames draw the opaque faces at the front nearest first, as above; the others draw
// every face back to front. The frames are the same either way. Drawing nearest first saves the
// pixels nearer faces cover and costs a test of the cover bits for every span, so it pays only
// where the faces overlap: by default (ZELT_FTB_AUTO) a frame is drawn so when the deep
// buffer's faces in view cover it at least 1.25 times over (ZELT_Scene::DeepArea), and a
// deep buffer that ZELT_UpdateDeepBuffer did not fill is drawn back to front. ZELT_FTB_NEVER and
// ZELT_FTB_ALWAYS are for checking that the frames agree, and for measuring. Set between frames;
// other values count as ZELT_FTB_AUTO.
constexpr int32_t ZELT_FTB_NEVER = 0;
constexpr int32_t ZELT_FTB_ALWAYS = 1;
constexpr int32_t ZELT_FTB_AUTO = 2;
void ZELT_SetFrontToBack(int32_t mode);

// Draws one face by its owner's render type, through the clipper when FaceFlags has ZELT_FF_CLIP.
// Copies the face's CornerUV into its corners' TexU/TexV for textured types. A face without an
// owner or with a null corner is not drawn.
void ZELT_RenderFace(ZELT_Face* face);

// Blits a scaled sprite through a colour table: for each of `rows` rows (v stepping by dv), for
// each of `columns` pixels (u stepping by du), the pen d under the pixel becomes
// table[(texel & 0xFF00) | d], with texel = rowTable[v >> 16][u >> 16]. u, v, du, dv are 16.16;
// after each row the destination advances by `modulo` bytes. The caller guarantees that every
// texel read lies inside the sprite map and every pixel inside the frame; table holds 65536 pens.
void ZELT_MapRect(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t rows, int32_t columns,
                  uint8_t* destination, uint16_t* const* rowTable, const uint8_t* table,
                  int32_t modulo);

