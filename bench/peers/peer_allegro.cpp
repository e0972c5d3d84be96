// Allegro 4's software polygons: affine textured, lit triangles (ATEX_LIT) into an 8-bit memory
// bitmap, the light level of each corner interpolated and combined with the texel through a
// 256 x 256 colour map, which holds the engine's shine table. The bitmap's clip rectangle cuts
// triangles at the frame's edges.
#include "peers.h"

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>
#include <cstring>

namespace peers {
namespace {

BITMAP* g_frame = nullptr;
BITMAP* g_texture = nullptr;
COLOR_MAP g_colours;
std::vector<V3D_f> g_corners;
bool g_installed = false;

} // namespace

bool AllegroOpen(const Frame& f) {
    if (!g_installed) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
        g_installed = true;
    }
    AllegroClose();
    set_color_depth(8);
    g_frame = create_bitmap_ex(8, f.width, f.height);
    g_texture = create_bitmap_ex(8, 256, 256);
    if (!g_frame || !g_texture) return false;
    // Texture x is the map column, y the row.
    for (int r = 0; r < 256; ++r) std::memcpy(g_texture->line[r], &f.texture[r * 256], 256);
    for (int level = 0; level < 256; ++level)
        std::memcpy(g_colours.data[level], &f.shine[level * 256], 256);
    color_map = &g_colours;
    g_corners.clear();
    for (const Corner& c : f.corners)
        g_corners.push_back(V3D_f{c.x, c.y, 1.0f, c.texColumn, c.texRow, float(c.level)});
    return true;
}

void AllegroDraw() {
    clear_to_color(g_frame, 0);
    for (size_t i = 0; i + 2 < g_corners.size(); i += 3)
        triangle3d_f(g_frame, POLYTYPE_ATEX_LIT, g_texture, &g_corners[i], &g_corners[i + 1],
                     &g_corners[i + 2]);
}

void AllegroClose() {
    if (g_frame) destroy_bitmap(g_frame);
    if (g_texture) destroy_bitmap(g_texture);
    g_frame = g_texture = nullptr;
}

} // namespace peers
