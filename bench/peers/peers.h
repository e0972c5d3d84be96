// The side-by-side benchmark's common ground: the benchmark frame's faces as the engine sorted
// them (back to front, projected, with their texture and environment coordinates), and the maps
// and tables they are drawn with, handed to the other renderers.
#pragma once

#include <cstdint>
#include <vector>

namespace benchframe {
struct Setup;
}

namespace peers {

struct Corner {
    float x, y;       // screen position, pixels
    float texRow, texColumn; // texture map coordinates, texels
    float envRow, envColumn; // environment map coordinates, texels
    uint8_t level;    // the environment map's light level at the corner
};

struct Frame {
    int width = 0, height = 0;
    std::vector<Corner> corners; // three per triangle, farthest triangle first
    int skipped = 0;             // faces crossing a depth plane, which no peer is given
    std::vector<uint8_t> texture; // 256 x 256 pens, row-major
    std::vector<uint8_t> envLevel; // 256 x 256 light levels, row-major
    std::vector<uint8_t> shine;    // light level x 256 + pen -> pen
    std::vector<uint8_t> rgb;      // 256 x 3 palette
};

// The faces of the frame just drawn by benchframe::Frame, in drawing order.
Frame Extract(const benchframe::Setup& s);

// Allegro 4: ATEX_LIT triangles into an 8-bit bitmap, lit through the shine table.
bool AllegroOpen(const Frame& f);
void AllegroDraw();
void AllegroClose();

// OpenGL through OSMesa into an RGBA buffer: the texture modulated by the environment's light
// level. Runs in a child process (llvmpipe's thread count is fixed per process).
bool GlOpen(const Frame& f);
void GlDraw();
void GlClose();

} // namespace peers
