// The data generator: procedural palettes, textures, pictures, meshes, animations and scenes for
// both shows, written with the engine's own writers.
//
// Everything is deterministic: seeded generators, no clock, no locale, integer or
// single-precision arithmetic in a fixed order.
#pragma once

#include "zelt/scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dg {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Random numbers: a 64-bit linear congruential generator with a fixed output permutation.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t Next() {
        uint64_t old = state;
        state = old * 6364136223846793005ull + 1442695040888963407ull;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    float Uniform() { return float(Next() >> 8) * (1.0f / 16777216.0f); } // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// ---------------------------------------------------------------------------------------------
// Colours and palettes.
struct RGB {
    uint8_t r, g, b;
};
using Palette = std::array<RGB, 256>;

// The 3080-byte palette table file (big-endian LoadRGB32 layout).
Bytes PaletteFile(const Palette& pal);
// A brighter version of a palette (for flashes): each component moved `amount` of the way to
// white (0..1).
Palette Brighten(const Palette& pal, float amount);
// A palette of `ramps` colour ramps of 256 / ramps pens each, pen 0 black. Ramp k runs from near
// black through `colours[k]` at three quarters of its length to a pale tint at its end, so that
// a shine table can brighten and darken each colour.
Palette RampPalette(const std::vector<RGB>& colours);
// First pen of ramp k and the ramp length, for a palette of n ramps.
inline int RampLength(int ramps) { return 256 / ramps; }
inline int RampPen(int ramps, int k, float level) { // level 0..1 along the ramp
    int len = RampLength(ramps);
    int i = int(level * float(len - 1) + 0.5f);
    if (i < 0) i = 0;
    if (i > len - 1) i = len - 1;
    int pen = k * len + i;
    return pen == 0 ? 1 : pen;
}
// A smooth 256-colour gradient through the given stops (for pictures).
Palette GradientPalette(const std::vector<RGB>& stops);

// ---------------------------------------------------------------------------------------------
// Pictures of pens.
struct Image {
    int w = 0, h = 0;
    Bytes px;
    Image() = default;
    Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Value noise on a periodic lattice: tiles seamlessly at `period` cells over the picture.
float TileNoise(uint32_t seed, float x, float y, int period);
// Fractal sum of TileNoise octaves in 0..1.
float Fractal(uint32_t seed, float x, float y, int period, int octaves);

// 256 x 256 texture generators; `ramp` picks pens of ramp k of an n-ramp palette.
using PenOf = std::function<uint8_t(float)>; // 0..1 -> pen
Image NoiseTexture(uint32_t seed, const PenOf& pen);
Image MarbleTexture(uint32_t seed, const PenOf& pen);
Image WoodTexture(uint32_t seed, const PenOf& pen);
Image MetalTexture(uint32_t seed, const PenOf& pen);
Image CheckerTexture(int cells, const PenOf& a, const PenOf& b);
Image GradientTexture(const PenOf& pen, bool vertical);
Image BrickTexture(uint32_t seed, const PenOf& brick, const PenOf& mortar);
Image RockTexture(uint32_t seed, const PenOf& pen);
Image ScalesTexture(uint32_t seed, const PenOf& pen);
Image StarfieldTexture(uint32_t seed, const PenOf& pen);
// Farmland from above: fields of the crops (one chosen per field) with hedges between them.
Image FieldsTexture(uint32_t seed, const std::vector<PenOf>& crops, const PenOf& hedge);
// Environment (light-level) maps: a soft highlight with falloff, levels lo..hi.
Image HighlightEnv(int lo, int hi, float sharpness);
// An environment map that is a picture in pens (render type 4): bands of a ramp (chrome look).
Image ChromeEnv(const PenOf& pen);
// A bump map picture: heights as pens (converted by the loader into displacements).
Image BumpHeights(uint32_t seed);
// A sprite: a radial glow of pens 0..255 levels mapped through `pen` (0 outside).
Image GlowSprite(int size, float power, const PenOf& pen);
Image RingSprite(int size, const PenOf& pen);
Image StarSprite(int size, const PenOf& pen);

// Files for pictures: ILBM (ByteRun1 compressed when asked) with the palette as CMAP, or raw.
Bytes IlbmFile(const Image& img, const Palette& pal, bool compress);
// ByteRun1 of one plane row of `n` bytes, appended to `out`: runs of 3 or more equal bytes
// become a repeat, everything else literals.
void PackByteRun1Row(const uint8_t* row, int n, Bytes& out);
Bytes RawMapFile(const Image& img); // 65536 bytes, row-major

// ---------------------------------------------------------------------------------------------
// Meshes.
struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

struct Mesh {
    std::vector<V3> v;
    std::vector<std::array<int, 3>> f;
    std::vector<std::array<int32_t, 6>> uv; // per face, texels; empty: mapped by projection
    void Add(const Mesh& m);                // appends with its own vertices
    void Transform(const std::function<V3(V3)>& fn);
};

Mesh Box(V3 size);
Mesh Sphere(float r, int seg, int rings);
Mesh Torus(float R, float r, int seg, int sides);
Mesh Cylinder(float r, float h, int seg, bool caps);
Mesh Cone(float r, float h, int seg);
Mesh Gear(float r, float toothDepth, int teeth, float thickness);
Mesh Grid(float w, float d, int nx, int nz, const std::function<float(float, float)>& height);
Mesh Quad(float w, float h); // in the XY plane facing -Z
// Smooth shapes (shapes.cpp): neighbouring faces share corners.
// A surface of revolution about y through the profile's (radius, y) points, top to bottom; a
// point of radius 0 is a pole.
Mesh Lathe(const std::vector<std::array<float, 2>>& profile, int seg);
// A tube of `sides` around the path (u in 0..1), `segs` rings along it, the radius by u; an open
// tube gets flat caps.
Mesh Tube(const std::function<V3(float)>& path, const std::function<float(float)>& radius, int segs,
          int sides, bool closed);
// A (p, q) torus knot of radius R around a circle of radius r, as a tube of `thickness`.
Mesh TorusKnot(float R, float r, float thickness, int p, int q, int segs, int sides);
// A gear in the XY plane with rounded teeth (`perTooth` outline points each) and a bore.
Mesh RingGear(float r, float depth, int teeth, float thick, float bore, int perTooth);
// Rotations in degrees about the axes, then translation.
V3 RotY(V3 p, float deg);
V3 RotX(V3 p, float deg);
V3 RotZ(V3 p, float deg);
Mesh Moved(Mesh m, V3 offset, V3 rotDeg = {}, float scale = 1.0f);

// ---------------------------------------------------------------------------------------------
// Scenes, built as engine records and written with ZELT_SaveScene.
constexpr uint32_t kTicks = 709379; // per second
inline uint32_t Sec(double s) { return uint32_t(s * kTicks + 0.5); }

struct Key {
    double t;      // seconds
    V3 pos;        // position
    V3 rot;        // heading, pitch, bank in degrees
    float tension = 0, continuity = 0, bias = 0;
    uint32_t flags = 0;
};

enum class KeyForm { Key2, FKey, KeyF }; // how the entity's keys are written (see SceneSpec)

struct EffectElem {
    std::string name;
    std::string map; // file name of the sprite
    float position, scale, level;
    uint32_t mode;   // 0 additive, 1 subtractive, 2 blended
};

class SceneBuilder {
  public:
    SceneBuilder();
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    ZELT_Scene* scene() { return scene_; }
    void Background(uint32_t mode, uint32_t rgb, int32_t repeat, const std::string& map = "");
    ZELT_LightEffect* Effect(const std::string& name, const std::vector<EffectElem>& elems);

    ZELT_Entity* Object(const std::string& name, const Mesh& mesh, uint32_t renderFlags,
                        uint32_t color = 0);
    // A morph object: every frame has the vertex count of frame 0; faces come from frame 0.
    ZELT_Entity* Morph(const std::string& name, const std::vector<Mesh>& frames,
                       uint32_t renderFlags, uint32_t color = 0);
    ZELT_Entity* Light(const std::string& name, const std::string& effect);
    ZELT_Entity* Pivot(const std::string& name);
    ZELT_Entity* Camera();

    // Surface maps (names of map files); the map records hold names only.
    void Maps(ZELT_Entity* e, const std::string& tex, const std::string& env,
              const std::string& bump = "", const std::string& trans = "");
    void Sparkles(ZELT_Entity* e, const std::string& effect, float angleDeg);
    // Texture coordinates by projection (ZELT_MapObject): type 0 planar, 1 cylindrical,
    // 2 spherical, about axis 0 X, 1 Y, 2 Z.
    void MapUV(ZELT_Entity* e, int type, int axis, V3 size, V3 centre = {}, float wrapW = 1,
               float wrapH = 1);
    void Keys(ZELT_Entity* e, const std::vector<Key>& keys);
    void Place(ZELT_Entity* e, V3 pos, V3 rotDeg = {});
    void Parent(ZELT_Entity* child, ZELT_Entity* parent) { child->Parent = parent; }
    void SetPivot(ZELT_Entity* e, V3 p);

    // The scene file image; `forms` rewrites key chunks of the named entities into older forms.
    Bytes Write(const std::map<std::string, KeyForm>& forms = {});

  private:
    ZELT_Map* MapNamed(const std::string& name, int32_t type);
    ZELT_Entity* NewEntity(uint32_t type, const std::string& name);
    ZELT_Scene* scene_;
    ZELT_Entity* last_ = nullptr;
};

// Duration of a written scene: the time of its last key frame (any entity or the camera).
uint32_t SceneEndTicks(const Bytes& sceneFile);

// ---------------------------------------------------------------------------------------------
// Output.
struct Output {
    std::string dir; // the show's folder; files go to dir + "/" + name
    std::map<std::string, Bytes> files;
    void Put(const std::string& name, Bytes data) { files[name] = std::move(data); }
};

void BuildKarvelle(Output& out);
void BuildTolmenn(Output& out);
// The start-up picture both shows share.
void BuildCompatible(Output& out);

} // namespace dg
