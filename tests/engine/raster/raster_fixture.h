// Shared pieces of the rasteriser tests: a frame with guard bytes around it, vertices and faces
// built from screen positions, and 256 x 256 maps in the half-swapped layout.
#pragma once

#include "zelt/colour.h"
#include "zelt/scene.h"
#include "zelt/texture.h"
#include "zelt/view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rastertest {

// The frame being drawn, with guard bytes before and after it that must never change.
struct Frame {
    static constexpr size_t kGuard = 4096;
    static constexpr uint8_t kGuardPen = 0xA5;
    int32_t width, height;
    std::vector<uint8_t> bytes;

    Frame(int32_t w, int32_t h, uint8_t pen = 0)
        : width(w), height(h), bytes(static_cast<size_t>(w) * h + 2 * kGuard, kGuardPen) {
        Fill(pen);
        Use();
    }
    void Use() {
        ZELT_Chunky = bytes.data() + kGuard;
        ZELT_ChunkyWidth = width;
        ZELT_ChunkyHeight = height;
        ZELT_ChunkyWidth2 = width >> 1;
        ZELT_ChunkyHeight2 = height >> 1;
    }
    uint8_t* Pixels() { return bytes.data() + kGuard; }
    uint8_t At(int x, int y) const { return bytes[kGuard + static_cast<size_t>(y) * width + x]; }
    void Fill(uint8_t pen) { std::memset(Pixels(), pen, static_cast<size_t>(width) * height); }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kGuardPen || bytes[bytes.size() - 1 - i] != kGuardPen) return false;
        return true;
    }
    std::vector<uint8_t> Copy() const { return {bytes.begin() + kGuard, bytes.end() - kGuard}; }
};

inline ZELT_Vertex Vertex(int32_t x, int32_t y, int32_t envU = 0, int32_t envV = 0) {
    ZELT_Vertex v{};
    v.ScreenX = x;
    v.ScreenY = y;
    v.EnvU = envU;
    v.EnvV = envV;
    return v;
}

// A 256 x 256 map whose texel at (row, column) is `value(row, column)`.
struct TiledMap {
    std::vector<uint16_t> texels = std::vector<uint16_t>(65536);
    ZELT_Map map{};

    template <class F> explicit TiledMap(F value, int32_t type = ZELT_MAP_COLOR) {
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c)
                texels[(r * 256 + c) ^ 0x8000] = static_cast<uint16_t>(value(r, c));
        map.Width = map.Height = 256;
        map.Texels = texels.data();
        map.Origin = texels.data() + 0x8000;
        map.MapType = type;
    }
    uint16_t At(int r, int c) const { return texels[((r & 255) * 256 + (c & 255)) ^ 0x8000]; }
};

// A light effect of one element: an 8 x 8 sprite of pen 0x10 added to the pen below (the
// table holds source + destination).
struct SpriteFlare {
    std::vector<uint16_t> texels = std::vector<uint16_t>(64, 0x1010);
    std::vector<uint16_t*> rows = std::vector<uint16_t*>(8);
    std::vector<uint8_t> table = std::vector<uint8_t>(65536);
    ZELT_Map map{};
    ZELT_LUT lut{};
    ZELT_LEffectElement element{};
    ZELT_LightEffect effect{};
    SpriteFlare() {
        for (int y = 0; y < 8; ++y) rows[y] = texels.data() + 8 * y;
        for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint8_t>((i >> 8) + (i & 0xFF));
        map.Width = map.Height = 8;
        map.Texels = map.Origin = texels.data();
        map.Rows = rows.data();
        map.MapType = ZELT_MAP_SPRITE;
        lut.Table = table.data();
        element.Map = &map;
        element.Position = 0x10000;
        element.Scale = 0x10000;
        element.LUT = &lut;
        effect.Elements = &element;
    }
};

} // namespace rastertest
