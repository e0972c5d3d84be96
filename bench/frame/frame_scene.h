// The benchmark frame: 10000 triangles, all textured and environment-mapped (render type 6),
// with maps loaded from raw 256 x 256 pictures through a file hook: a wavy wall behind two layers
// of spheres and tori that turn, about three times the screen drawn over in all. The scene is the
// same at every size, so the overdraw is too. Shared by bench/frame and bench/peers.
#pragma once

#include "zelt/scene.h"

#include <cstdint>

struct ZELT_Palette;
struct ZELT_XView;

namespace benchframe {

// Everything one frame size needs: palette, scene, shine table, start-up tables and view.
// Made by Open, released by Close (which accepts a record that Open left half made).
struct Setup {
    ZELT_Palette* palette = nullptr;
    ZELT_Scene* scene = nullptr;
    uint8_t* shine = nullptr;
    ZELT_XView* view = nullptr;
    bool tables = false;
};

// Builds the scene and the render settings for a width x height frame and installs the shine
// table. False (with the part made so far still to Close) when something could not be made.
bool Open(Setup& s, uint32_t width, uint32_t height);
void Close(Setup& s);

// One frame as the programs make it: pose at 2.5 s, transform and sort, clear, render.
void Frame(Setup& s, uint32_t mode = 1);

// Triangles of every object.
uint32_t Triangles(const ZELT_Scene* scene);

// Pixels drawn per screen pixel, from the pixels each object covers when drawn alone.
double Overdraw(Setup& s);

} // namespace benchframe
