// Building blocks the two shows share: palettes with their shine tables, map files, flare
// effects, camera paths, text pictures.
#pragma once

#include "datagen.h"
#include "figures.h"

namespace dg {

// A scene palette of colour ramps with helpers to pick pens.
struct Ramps {
    std::vector<RGB> colours;
    Palette pal;
    explicit Ramps(std::vector<RGB> c) : colours(std::move(c)), pal(RampPalette(colours)) {}
    int n() const { return int(colours.size()); }
    uint8_t Pen(int ramp, float level) const { return uint8_t(RampPen(n(), ramp, level)); }
    PenOf Of(int ramp, float lo = 0.15f, float hi = 0.9f) const {
        return [this, ramp, lo, hi](float v) { return Pen(ramp, lo + (hi - lo) * v); };
    }
};

constexpr int kShineOffset = 64; // the shine tables' row of unchanged colours

// Writes a palette file and returns its bytes.
void PutPalette(Output& out, const std::string& name, const Palette& pal);
// A shine table of `pal` built by the engine (row `offset` = unchanged colours).
Bytes ShineTable(const Palette& pal, int offset);
// A map file: ILBM (ByteRun1) when `ilbm`, else raw 256 x 256; returns the name.
std::string PutMap(Output& out, const std::string& name, const Image& img, const Palette& pal, bool ilbm);

// Light-level environment maps for the shine tables (levels around kShineOffset).
Image LightLevels(float sharpness);

// Standard flare effects; sprites are written as maps into `out`. `mode` picks what each
// element does: additive glow, subtractive ring, blended star.
// `size` scales every element (a far light needs larger ones).
void FlareEffect(SceneBuilder& sb, Output& out, const Ramps& r, int ramp, const std::string& name,
                 const std::string& prefix, float size = 1.0f);

// Keys along a smooth path; `at(t)` gives position and the point looked at.
struct Shot {
    V3 from, to;
};
std::vector<Key> CameraPath(double duration, double step, const std::function<Shot(double)>& at);
// A camera key: where the camera is and what it looks at, with the spline parameters of the
// curve through it (tension, continuity, bias) and a bank.
struct ShotKey {
    double t;
    V3 from, to;
    float tension = 0, continuity = 0, bias = 0;
    float bank = 0;
};
std::vector<Key> CameraKeys(const std::vector<ShotKey>& shots);
// Angles (heading, pitch, bank) of a camera at `from` looking at `to` (authoring space, y up).
V3 LookAngles(V3 from, V3 to);
// Heading that turns an object's front (-z) towards (dx, dz).
float FacingHeading(float dx, float dz);
// Keys that spin an entity: heading and pitch turn linearly with the given rates (deg/s).
std::vector<Key> Spin(double duration, V3 pos, V3 ratesDegPerSec, double step = 1.0);
// Keeps angles continuous between successive keys (no jump of 360 degrees).
void Unwrap(std::vector<Key>& keys);

// Text: a picture of `text` in the given pen (0 elsewhere), rendered with a real font and
// centred in w x h.
Image TextImage(const std::vector<std::string>& lines, int w, int h, int pointSize, uint8_t pen,
                uint8_t shadow = 0);
// Procedural art of w x h with a 256-colour gradient palette.
Image PlasmaPicture(uint32_t seed, int w, int h);
Image JuliaPicture(int w, int h, float cr, float ci);
Image LandscapePicture(uint32_t seed, int w, int h);
// Pens 1..255 reserved, pen 0 is black; overlays text onto a picture in the given pen.
void Overlay(Image& dst, const Image& text, int x, int y);

// Block letters of a 5 x 7 font as a mesh (for 3D logos and credits).
Mesh BlockText(const std::string& text, float cell, float depth);

// ---- Pictures and text bitmaps of each show (pictures.cpp) ----
// Every still picture with its palette and every text bitmap of the show, as "Data/..." files.
void BuildKarvellePictures(Output& out);
void BuildTolmennPictures(Output& out);

} // namespace dg
