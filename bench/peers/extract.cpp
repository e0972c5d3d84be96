// The benchmark frame's sorted faces and maps, for the other renderers.
#include "frame_scene.h"
#include "peers.h"

#include "zelt/colour.h"
#include "zelt/depth.h"
#include "zelt/texture.h"
#include "zelt/view.h"

#include <cstring>

namespace peers {
namespace {

// The texel at row r, column c of a 256 x 256 half-swapped map.
uint16_t Texel(const ZELT_Map* map, int32_t r, int32_t c) {
    // The signed 16-bit index puts rows 128 to 255 before Origin: row 200, column 5 is 51205,
    // which becomes -14331. The masks wrap coordinates first, so row -1 reads row 255.
    return map->Origin[static_cast<int16_t>(((r & 0xFF) << 8) | (c & 0xFF))];
}

} // namespace

// Walks the deep buffer in its sorted order, so that order becomes the drawing order, then
// flattens the maps and tables into plain arrays. The scene must already be transformed and
// sorted.
Frame Extract(const benchframe::Setup& s) {
    Frame f;
    f.width = static_cast<int>(s.view->Width);
    f.height = static_cast<int>(s.view->Height);
    const ZELT_Map* tex = nullptr;
    const ZELT_Map* env = nullptr;
    for (int32_t i = 0; i < s.scene->DeepCount; ++i) {
        const ZELT_DeepEntry& e = s.scene->DeepBuffer[i];
        if (e.Kind != ZELT_DE_FACE) continue;
        const auto* face = static_cast<const ZELT_Face*>(e.Item);
        // The last face visited decides which maps are copied below, so the one pair of tables
        // suits only faces that share their maps.
        tex = face->Owner->TextureMap;
        env = face->Owner->EnvMap;
        bool depthClipped = false;
        // Only the depth planes count here; faces crossing the screen's sides are kept and left to
        // the renderers to clip.
        for (const ZELT_Vertex* v : face->Corner)
            depthClipped |= (v->Outcode & (ZELT_OC_NEAR | ZELT_OC_FAR)) != 0;
        if (depthClipped) {
            ++f.skipped;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const ZELT_Vertex* v = face->Corner[k];
            Corner c;
            c.x = static_cast<float>(v->ScreenX);
            c.y = static_cast<float>(v->ScreenY);
            // CornerUV holds row and column pairs, so corner 2 reads entries 4 and 5.
            c.texRow = static_cast<float>(face->CornerUV[2 * k]);
            c.texColumn = static_cast<float>(face->CornerUV[2 * k + 1]);
            c.envRow = static_cast<float>(v->EnvU);
            c.envColumn = static_cast<float>(v->EnvV);
            // The light level is the high byte: a texel of 0x4B20 gives 0x4B, or 75. The texture's
            // pens come from the low byte.
            c.level = static_cast<uint8_t>(Texel(env, v->EnvU, v->EnvV) >> 8);
            f.corners.push_back(c);
        }
    }
    f.texture.resize(65536);
    f.envLevel.resize(65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            f.texture[r * 256 + c] = tex ? static_cast<uint8_t>(Texel(tex, r, c)) : 0;
            f.envLevel[r * 256 + c] = env ? static_cast<uint8_t>(Texel(env, r, c) >> 8) : 0;
        }
    f.shine.assign(s.shine, s.shine + 65536);
    // The palette table starts with the colour count in its high half.
    const uint32_t count = s.palette->RGB32[0] >> 16;
    f.rgb.assign(768, 0);
    // Stops at the palette's colour count or at 256 colours; with 32 colours, 96 bytes are copied
    // and the rest stay zero.
    for (uint32_t i = 0; i < 3 * count && i < 768; ++i)
        f.rgb[i] = static_cast<uint8_t>(s.palette->RGB8[i]);
    return f;
}

} // namespace peers
