// ZELT depth ordering. There is no depth buffer: every visible face and light of a frame goes
// into the scene's deep buffer with a 16-bit depth key (larger = farther), and the buffer is
// sorted farthest first for drawing. The scene also owns here the storage of the flare list.
#pragma once

#include "zelt/scene.h"

// Sizes both buffers for the scene as it is now: DeepCapacity = faces of every object and morph
// object plus one per light; FlareCapacity = vertices of the objects with ZELT_RF_SPARKLES plus
// one per light. Each allocation holds two entries more than its capacity. Old buffers are
// released first. Call again whenever faces, lights or the sparkle flag change. Returns 1, or 0
// when memory runs out or the counts do not fit (the buffer that failed stays null, with its
// capacity 0). Null returns 0.
[[nodiscard]] int32_t ZELT_AllocDeepBuffer(ZELT_Scene* scene);

// Releases both buffers; pointers, capacities and DeepCount become 0. Null does nothing.
void ZELT_FreeDeepBuffer(ZELT_Scene* scene);

// Fills the deep buffer for this frame from the vertices' Outcode, ViewZ and screen positions
// and the lights' LightFlags and Depth: faces wholly beyond one screen edge or depth plane are
// left out, faces crossing one get ZELT_FF_CLIP (the others lose it), back faces are culled
// unless the object is two-sided, and lights off screen are left out. Every face that passes
// the rejection gets its 32-bit DepthKey; its entry's 16-bit Key is that key held to
// -32768 .. 0x7FFE (0x7FFF belongs to the always-farthest faces). Only active entities take part. Entries beyond
// DeepCapacity are dropped. Sets and returns DeepCount (0 for a null scene or buffer), and sets
// DeepArea.
int32_t ZELT_UpdateDeepBuffer(ZELT_Scene* scene);

// Sorts the first DeepCount entries of the deep buffer by Key, largest first, with a Shell sort
// of halving gaps; equal keys end where that sort puts them. Null does nothing.
void ZELT_SortDeepBuffer(ZELT_Scene* scene);
