// Building blocks the two shows share.
#include "showkit.h"

#include "zelt/colour.h"

#include <cmath>
#include <stdexcept>

namespace dg {

void PutPalette(Output& out, const std::string& name, const Palette& pal) { out.Put(name, PaletteFile(pal)); }

Bytes ShineTable(const Palette& pal, int offset) {
    // The palette as its file holds it, read back by the engine's own palette reader.
    const Bytes file = PaletteFile(pal);
    uint32_t* table = ZELT_ReadPaletteTable(file.data(), file.size());
    if (!table) throw std::runtime_error("palette");
    ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table)}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_Palette* p = ZELT_AllocPalette(tags);
    ZELT_FreeVec(table);
    if (!p) throw std::runtime_error("palette");
    uint8_t* shine = ZELT_PrecalcShineLUT(p, offset);
    ZELT_FreePalette(p);
    if (!shine) throw std::runtime_error("shine table");
    Bytes b(shine, shine + 65536);
    ZELT_FreeVec(shine);
    return b;
}

std::string PutMap(Output& out, const std::string& name, const Image& img, const Palette& pal, bool ilbm) {
    out.Put(name, ilbm ? IlbmFile(img, pal, true) : RawMapFile(img));
    return name;
}

Image LightLevels(float sharpness) { return HighlightEnv(kShineOffset - 44, kShineOffset + 110, sharpness); }

void FlareEffect(SceneBuilder& sb, Output& out, const Ramps& r, int ramp, const std::string& name,
                 const std::string& prefix, float size) {
    // Sprite pens are light colours: the light tables add, subtract or blend them.
    const std::string glow = PutMap(out, "Data/" + prefix + "Glow.iff", GlowSprite(48, 1.6f, r.Of(ramp, 0.1f, 1.0f)), r.pal, true);
    const std::string ring = PutMap(out, "Data/" + prefix + "Ring.iff", RingSprite(40, r.Of(ramp, 0.2f, 0.8f)), r.pal, true);
    const std::string star = PutMap(out, "Data/" + prefix + "Star.iff", StarSprite(64, r.Of(ramp, 0.3f, 1.0f)), r.pal, true);
    // Along the axis from the light through the centre: the light's glow and star, a ring, a
    // dark disc that takes light away, a spot and a halo beyond the centre.
    const float k = size;
    sb.Effect(name, {{"core", glow, 1.0f, 1.4f * k, 1.0f, 0},
                     {"star", star, 1.0f, 1.0f * k, 0.8f, 2},
                     {"ring", ring, 0.6f, 0.8f * k, 0.5f, 0},
                     {"shade", glow, 0.3f, 1.6f * k, 0.9f, 1},
                     {"dot", glow, -0.2f, 0.5f * k, 0.6f, 0},
                     {"halo", ring, -0.6f, 1.4f * k, 0.5f, 2}});
}

V3 LookAngles(V3 from, V3 to) {
    // Engine space has y pointing down; the camera's heading turns its view about y, its pitch
    // then tilts it (see the view matrix).
    const double dx = to.x - from.x, dy = -(to.y - from.y), dz = to.z - from.z;
    const double h = std::atan2(-dx, dz);
    const double zr = -dx * std::sin(h) + dz * std::cos(h);
    const double p = std::atan2(-dy, zr);
    return {float(h * 180.0 / M_PI), float(p * 180.0 / M_PI), 0};
}

float FacingHeading(float dx, float dz) { return float(std::atan2(-dx, -dz) * 180.0 / M_PI); }

void Unwrap(std::vector<Key>& keys) {
    for (size_t i = 1; i < keys.size(); ++i) {
        float* prev = &keys[i - 1].rot.x;
        float* cur = &keys[i].rot.x;
        for (int c = 0; c < 3; ++c) {
            while (cur[c] - prev[c] > 180.0f) cur[c] -= 360.0f;
            while (cur[c] - prev[c] < -180.0f) cur[c] += 360.0f;
        }
    }
}

std::vector<Key> CameraPath(double duration, double step, const std::function<Shot(double)>& at) {
    std::vector<Key> keys;
    const int n = std::max(1, int(std::lround(duration / step)));
    for (int i = 0; i <= n; ++i) {
        double t = duration * double(i) / double(n);
        Shot s = at(t);
        Key k;
        k.t = t;
        k.pos = s.from;
        k.rot = LookAngles(s.from, s.to);
        keys.push_back(k);
    }
    Unwrap(keys);
    return keys;
}

std::vector<Key> CameraKeys(const std::vector<ShotKey>& shots) {
    std::vector<Key> keys;
    for (const ShotKey& s : shots) {
        Key k;
        k.t = s.t;
        k.pos = s.from;
        k.rot = LookAngles(s.from, s.to);
        k.rot.z = s.bank;
        k.tension = s.tension;
        k.continuity = s.continuity;
        k.bias = s.bias;
        keys.push_back(k);
    }
    Unwrap(keys);
    return keys;
}

std::vector<Key> Spin(double duration, V3 pos, V3 rates, double step) {
    std::vector<Key> keys;
    const int n = std::max(1, int(std::lround(duration / step)));
    for (int i = 0; i <= n; ++i) {
        double t = duration * double(i) / double(n);
        Key k;
        k.t = t;
        k.pos = pos;
        k.rot = {float(rates.x * t), float(rates.y * t), float(rates.z * t)};
        keys.push_back(k);
    }
    return keys;
}

} // namespace dg
