// OpenGL through OSMesa (Mesa's llvmpipe): the same triangles in order, no depth test, into an
// RGBA buffer; texture unit 0 holds the texture map's colours, unit 1 the environment map's
// light levels, which modulate them. Nearest texels, wrapping coordinates, like the engine's.
#include "peers.h"

#include <GL/osmesa.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peers {
namespace {

// Draws the extracted triangles with fixed-function OpenGL into a buffer in main memory. GlOpen
// turns a frame into textures, client arrays and state kept in these globals, GlDraw repeats the
// same draw from them, and GlClose drops the context. GlOpen must succeed before GlDraw, and may
// be called again for another size, reusing the context and texture names.
OSMesaContext g_context = nullptr;
std::vector<uint32_t> g_buffer;
std::vector<float> g_xy, g_tex, g_env;
GLuint g_maps[2] = {0, 0};
int g_width = 0, g_height = 0;
GLsizei g_count = 0;

// Binds to whichever texture unit is active, so the caller selects the unit first. GL copies the
// pixels, so they need not outlive the call.
void Map(GLuint name, GLenum format, const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGBA ? GL_RGBA8 : GL_LUMINANCE8, 256, 256, 0,
                 format, GL_UNSIGNED_BYTE, pixels);
}

} // namespace

bool GlOpen(const Frame& f) {
    if (!g_context) g_context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (!g_context) return false;
    g_width = f.width;
    g_height = f.height;
    // OSMesa draws straight into this memory, so it must not be resized while current; a new size
    // assigns it and then makes the context current again.
    g_buffer.assign(size_t(g_width) * g_height, 0);
    if (!OSMesaMakeCurrent(g_context, g_buffer.data(), GL_UNSIGNED_BYTE, g_width, g_height))
        return false;

    std::vector<uint8_t> rgba(65536 * 4);
    for (int i = 0; i < 65536; ++i) {
        const uint8_t pen = f.texture[i];
        // Expands pens through the palette: pen 10 takes bytes 30, 31 and 32.
        rgba[4 * i] = f.rgb[3 * pen];
        rgba[4 * i + 1] = f.rgb[3 * pen + 1];
        rgba[4 * i + 2] = f.rgb[3 * pen + 2];
        rgba[4 * i + 3] = 255;
    }
    if (!g_maps[0]) glGenTextures(2, g_maps);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    Map(g_maps[0], GL_RGBA, rgba.data());
    // Replace ignores the vertex colour, so unit 0 passes on the bare texel.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    Map(g_maps[1], GL_LUMINANCE, f.envLevel.data());
    // Multiplies unit 0's result by the level as a fraction of 255: a red of 200 at level 128
    // comes out near 100.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glViewport(0, 0, g_width, g_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, g_width, g_height, 0, -1, 1); // y down, as on the engine's screen
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);

    g_xy.clear();
    g_tex.clear();
    g_env.clear();
    for (const Corner& c : f.corners) {
        // Pixel centres: the engine's span covers the integer columns between its edges.
        g_xy.push_back(c.x + 0.5f);
        g_xy.push_back(c.y + 0.5f);
        // Columns run along s and rows along t, matching the row-major upload. Column 64 becomes
        // 0.25, and values past 1 wrap.
        g_tex.push_back(c.texColumn / 256.0f);
        g_tex.push_back(c.texRow / 256.0f);
        g_env.push_back(c.envColumn / 256.0f);
        g_env.push_back(c.envRow / 256.0f);
    }
    g_count = static_cast<GLsizei>(f.corners.size());
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps only the pointers and reads the arrays at each draw, so the three vectors must stay
    // unchanged until the next GlOpen.
    glVertexPointer(2, GL_FLOAT, 0, g_xy.data());
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, g_tex.data());
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, g_env.data());
    glClearColor(0, 0, 0, 1);
    return glGetError() == GL_NO_ERROR;
}

// The final glFinish waits until the drawing is done, so a caller's clock covers the rendering and
// not just its submission.
void GlDraw() {
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, g_count);
    glFinish();
}

// Textures go before the context that owns them. Clearing the names makes a later GlOpen generate
// new ones, and a second call does nothing.
void GlClose() {
    if (g_context) {
        if (g_maps[0]) glDeleteTextures(2, g_maps);
        g_maps[0] = g_maps[1] = 0;
        OSMesaDestroyContext(g_context);
    }
    g_context = nullptr;
}

} // namespace peers
