// A small show folder written by hand for the viewer tests: a palette of four colour ramps,
// raw maps, and a scene file built chunk by chunk (independently of the scene writer) with an
// object of every render type, a morph object, a light with a flare, sparkles and an
// environment background.
#pragma once

#include "files.h"
#include "iff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testshow {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr uint32_t kTicks = 709379;

inline void WriteFile(const fs::path& path, const Bytes& data) {
    fs::create_directories(path.parent_path());
    zelt_test::WriteBytes(path, data);
}

inline Bytes ReadFile(const fs::path& path) { return zelt_test::ReadBytes(path); }

// Big-endian words of a chunk's data.
struct Writer {
    Bytes b;
    Writer& U32(uint32_t v) {
        iff::Put32(b, v);
        return *this;
    }
    Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Writer& F32(float f) { return U32(iff::FloatWord(f)); }
};

struct SceneFile {
    std::vector<Bytes> chunks;
    void Chunk(const char* id, const Bytes& data) { chunks.push_back(iff::Chunk(id, data)); }
    void Chunk(const char* id, const Writer& w) { Chunk(id, w.b); }
    // A string chunk: the characters and the NUL.
    void Str(const char* id, const std::string& s) { Chunk(id, iff::Str(s)); }
    Bytes Image() const { return iff::Form("ZELT", chunks); }
};

// Four ramps of 64 pens: grey, red, green, blue, each from black to a pale tint.
inline Bytes PaletteFile() {
    Writer w;
    w.U32(256u << 16);
    const int tint[4][3] = {{255, 255, 255}, {255, 70, 40}, {60, 230, 80}, {60, 120, 255}};
    for (int pen = 0; pen < 256; ++pen) {
        const int ramp = pen / 64, i = pen % 64;
        for (int c = 0; c < 3; ++c) {
            const int level = i < 48 ? tint[ramp][c] * i / 48
                                     : tint[ramp][c] + (255 - tint[ramp][c]) * (i - 48) / 16;
            w.U32(static_cast<uint32_t>(level) * 0x01010101u);
        }
    }
    w.U32(0);
    return w.b;
}
inline uint8_t Pen(int ramp, int level) {
    return static_cast<uint8_t>(ramp * 64 + level);
}

// 256 x 256 pictures of pens, row-major (raw map files).
template <class F> Bytes RawMap(F pen) {
    Bytes b(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) b[static_cast<size_t>(y) * 256 + x] = pen(x, y);
    return b;
}
inline double Radius(int x, int y) {
    return std::hypot(x - 127.5, y - 127.5) / 128.0;
}

// A cube of half size s whose faces wind so that (b - a) x (c - a) points out of the cube, with
// shared corners (so that corner normals are averaged) and each face mapped onto the whole map.
struct Mesh {
    std::vector<int32_t> v;  // x, y, z per vertex
    std::vector<uint32_t> f; // a, b, c per face
    std::vector<int32_t> uv; // u0 v0 u1 v1 u2 v2 per face
};
inline Mesh Cube(int32_t s, double squash = 1.0) {
    Mesh m;
    auto corner = [&](int x, int y, int z) -> uint32_t {
        const int32_t p[3] = {x * s, static_cast<int32_t>(y * s * squash), z * s};
        for (size_t i = 0; i < m.v.size(); i += 3)
            if (m.v[i] == p[0] && m.v[i + 1] == p[1] && m.v[i + 2] == p[2])
                return static_cast<uint32_t>(i / 3);
        m.v.insert(m.v.end(), p, p + 3);
        return static_cast<uint32_t>(m.v.size() / 3 - 1);
    };
    // Outward normal n with u x v = n.
    const int axes[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& a : axes) {
        uint32_t q[4];
        const int du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            q[k] = corner(a[0][0] + du[k] * a[1][0] + dv[k] * a[2][0],
                          a[0][1] + du[k] * a[1][1] + dv[k] * a[2][1],
                          a[0][2] + du[k] * a[1][2] + dv[k] * a[2][2]);
        m.f.insert(m.f.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        m.uv.insert(m.uv.end(), {0, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 255});
    }
    return m;
}

inline void Geometry(SceneFile& sf, const Mesh& m, bool faces) {
    Writer vr;
    for (size_t i = 0; i < m.v.size(); i += 3)
        vr.I32(m.v[i]).I32(m.v[i + 1]).I32(m.v[i + 2]).U32(0);
    sf.Chunk("VRTX", vr);
    if (!faces) return;
    Writer fc;
    for (size_t i = 0; i < m.f.size() / 3; ++i) {
        fc.U32(m.f[3 * i]).U32(m.f[3 * i + 1]).U32(m.f[3 * i + 2]);
        for (int k = 0; k < 6; ++k) fc.I32(m.uv[6 * i + k]);
        fc.U32(0);
    }
    sf.Chunk("FACE", fc);
}

// Two linear keys that spin an entity at `pos` by (heading, pitch) degrees over four seconds.
inline void Spin(SceneFile& sf, const int32_t pos[3], int32_t heading, int32_t pitch) {
    Writer k;
    for (int i = 0; i < 2; ++i) {
        k.U32(i * 4 * kTicks).I32(pos[0]).I32(pos[1]).I32(pos[2]);
        k.I32(i * heading * 65536).I32(i * pitch * 65536).I32(0);
        k.F32(0).F32(0).F32(0).U32(2);
    }
    sf.Chunk("KEY2", k);
}

struct ObjectSpec {
    const char* name;
    uint32_t renderFlags;
    uint32_t colour;
    const char *tex, *env, *bump;
};

// The scene file; maps are named "Data/....raw".
inline Bytes SceneImage() {
    SceneFile sf;
    sf.Chunk("BACK", Writer().U32(1).U32(0x102030).I32(2));
    sf.Str("BMAP", "Data/Back.raw");

    // Flare: a large additive glow at the light and a blended one halfway to the centre.
    sf.Chunk("LTEF", Writer().U32(0));
    sf.Str("LENM", "Flare");
    sf.Chunk("LEEL", Writer().I32(0x10000).I32(0x5000).I32(0x10000).U32(0));
    sf.Str("LEEN", "glow");
    sf.Str("LEEM", "Data/Glow.raw");
    sf.Chunk("LEEL", Writer().I32(0x8000).I32(0x2000).I32(0xC000).U32(2));
    sf.Str("LEEN", "ghost");
    sf.Str("LEEM", "Data/Glow.raw");
    // Sparkle: a small subtractive and a small additive glint.
    sf.Chunk("LTEF", Writer().U32(0));
    sf.Str("LENM", "Spark");
    sf.Chunk("LEEL", Writer().I32(0x10000).I32(0x1800).I32(0x10000).U32(0));
    sf.Str("LEEM", "Data/Glow.raw");
    sf.Chunk("LEEL", Writer().I32(0x10000).I32(0x0C00).I32(0x8000).U32(1));
    sf.Str("LEEM", "Data/Glow.raw");

    // The camera turns a little, so that the background moves.
    sf.Chunk("ENTY", Writer().U32(666).U32(0));
    sf.Str("NAME", "Camera");
    {
        Writer k;
        for (int i = 0; i < 2; ++i)
            k.U32(i * 4 * kTicks)
                .I32(0)
                .I32(0)
                .I32(0)
                .I32(i * 10 * 65536)
                .I32(i * -6 * 65536)
                .I32(0)
                .F32(0)
                .F32(0)
                .F32(0)
                .U32(2);
        sf.Chunk("KEY2", k);
    }

    const ObjectSpec objects[] = {
        {"tint", 1, 0x80FF4020, nullptr, nullptr, nullptr},
        {"texture", 2 | 0x20000, 0, "Data/Check.raw", nullptr, nullptr},
        {"texture-blend", 3, 0x60000000, "Data/Check.raw", nullptr, nullptr},
        {"chrome", 4 | 0x20000, 0, nullptr, "Data/Chrome.raw", nullptr},
        {"shiny", 6, 0, "Data/Check.raw", "Data/Light.raw", nullptr},
        {"shiny-blend", 7, 0x90000000, "Data/Check.raw", "Data/Light.raw", nullptr},
        {"bumpy", 14, 0, "Data/Check.raw", "Data/Light.raw", "Data/Bump.raw"},
    };
    const Mesh cube = Cube(45);
    for (int i = 0; i < 7; ++i) {
        const ObjectSpec& o = objects[i];
        const int32_t pos[3] = {-210 + (i % 4) * 140, i < 4 ? -75 : 75, 800};
        sf.Chunk("ENTY", Writer().U32(1).U32(0x01000000));
        sf.Str("NAME", o.name);
        Spin(sf, pos, 360 - 40 * i, 90 + 30 * i);
        sf.Chunk("OBJT", Writer().U32(o.renderFlags));
        Geometry(sf, cube, true);
        sf.Chunk("COLR", Writer().U32(o.colour));
        if (o.tex) sf.Str("TXTR", o.tex);
        if (o.env) sf.Str("ENVR", o.env);
        if (o.bump) sf.Str("BUMP", o.bump);
        if (o.renderFlags & 0x20000) {
            sf.Str("SPRE", "Spark");
            sf.Chunk("SPTR", Writer().I32(70 * 65536));
        }
    }
    // A morph object of two vertex sets: a cube and a squashed cube.
    {
        const int32_t pos[3] = {210, 75, 800};
        sf.Chunk("ENTY", Writer().U32(2).U32(0x01000000));
        sf.Str("NAME", "breather");
        Spin(sf, pos, 90, 0);
        sf.Chunk("MOBJ", Writer().U32(2).U32(2));
        Geometry(sf, cube, false);
        Geometry(sf, Cube(45, 0.4), true);
        sf.Str("TXTR", "Data/Check.raw");
    }
    sf.Chunk("ENTY", Writer().U32(3).U32(0x01000000));
    sf.Str("NAME", "lamp");
    sf.Chunk("POSN", Writer().I32(120).I32(-60).I32(600));
    sf.Chunk("LGHT", Writer().U32(0));
    sf.Str("LGTE", "Flare");
    return sf.Image();
}

// Writes "Data/Test.zelt", "Data/Test.palette" and the maps under `root`.
inline void WriteShow(const fs::path& root) {
    const fs::path data = root / "Data";
    WriteFile(data / "Test.palette", PaletteFile());
    WriteFile(data / "Test.zelt", SceneImage());
    WriteFile(data / "Back.raw",
              RawMap([](int x, int y) { return Pen(0, 4 + (x / 16 + y / 16) % 2 * 4 + y / 32); }));
    WriteFile(data / "Check.raw", RawMap([](int x, int y) {
                  return (x / 32 + y / 32) % 2 ? Pen(1, 30 + x / 16) : Pen(2, 40 - y / 16);
              }));
    WriteFile(data / "Chrome.raw",
              RawMap([](int x, int y) { return Pen(3, 10 + (x + 2 * y) % 50); }));
    // Light levels around the shine table's unchanged row 64.
    WriteFile(data / "Light.raw", RawMap([](int x, int y) {
                  return static_cast<uint8_t>(30 + 120 * std::max(0.0, 1.0 - Radius(x, y)));
              }));
    WriteFile(data / "Bump.raw", RawMap([](int x, int y) {
                  return static_cast<uint8_t>(((x / 8) ^ (y / 8)) & 1 ? 200 : 40);
              }));
    WriteFile(data / "Glow.raw", RawMap([](int x, int y) {
                  const double r = Radius(x, y);
                  return r >= 1.0 ? Pen(0, 0)
                                  : Pen(1, static_cast<int>(63 * (1.0 - r) * (1.0 - r)));
              }));
}

} // namespace testshow
