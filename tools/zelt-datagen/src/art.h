// Pictures and text of the shows: fields of values turned into pens of a palette run with
// ordered dithering, text lines set in a real font, and the pictures built from them.
#pragma once

#include "showkit.h"
#include "zelt/platform/text.h"

#include <string>
#include <vector>

namespace dg {

// ---------------------------------------------------------------------------------------------
// Pens and palettes.

// A run of consecutive pens of a palette.
struct Pens {
    int first = 1, count = 255;
};
// The pen of the run for v in 0..1 at pixel (x, y); a 4 x 4 ordered dither spreads the
// fraction between neighbouring pens, so that a gradient shows no bands.
uint8_t DitherPen(Pens pens, float v, int x, int y);
// The same for a cyclic run: v wraps around (1.0 is 0.0), and so does the dither.
uint8_t DitherPenCyclic(Pens pens, float v, int x, int y);
// Fills the run with a smooth gradient through the stops (evenly spaced, first to last).
void FillPens(Palette& pal, Pens pens, const std::vector<RGB>& stops);
// The same, cyclic: the last pen leads back to the first stop.
void FillPensCyclic(Palette& pal, Pens pens, const std::vector<RGB>& stops);

// ---------------------------------------------------------------------------------------------
// Noise: gradient noise on the plane, about -1..1, and its fractal sum (`octaves` layers of
// doubling frequency and halving amplitude, normalised to about -1..1).
float Noise(uint32_t seed, float x, float y);
float Fbm(uint32_t seed, float x, float y, int octaves);

// ---------------------------------------------------------------------------------------------
// Art. Coordinates are measured on the screen the picture is shown on: `aspect` is the shown
// width of one pixel divided by its height (640 x 256 shown at 4:3 has 0.533).
struct Art {
    float aspect = 1.0f;
    Pens pens;
};

// Sums of sine waves, a cyclic value: for a cyclic run.
void Plasma(Image& img, uint32_t seed, const Art& art);

struct JuliaView {
    float cr, ci;                 // the constant c of z -> z^2 + c
    float cx = 0, cy = 0;         // centre of the view
    float halfHeight = 1.2f;      // half the view's height in the complex plane
    float turnDeg = 0;            // rotation of the view
    int iterations = 300;
    float falloff = 18.0f;        // escape counts above this give the bright end of the run
};
// A Julia set by smooth escape count, 2 x 2 samples per pixel; the set's inside takes
// `inside` (0..1) of the run.
void Julia(Image& img, const JuliaView& view, const Art& art, float inside);

// Domain-warped fractal noise: swirls of smoke; a monotone value.
void WarpNoise(Image& img, uint32_t seed, const Art& art);
// Light through water from above: caustic networks, shafts of light, darker with depth.
void Caustics(Image& img, uint32_t seed, const Art& art);
// A night sky: clouds of nebula and stars; the brightest stars take the top of the run.
void Nebula(Image& img, uint32_t seed, const Art& art);

// A landscape with sky, sun, four ranges of mountains and a lake that mirrors them. It fills
// pens 1..223 of `pal` (sky, stars, ranges); pens 224..255 stay free for a title.
struct LandscapeLook {
    std::vector<RGB> sky;            // zenith to horizon, then the sun's colour last
    std::array<RGB, 4> ranges;       // far to near, unlit base colour of each range
    RGB haze;                        // colour the far ranges fade into
    RGB starColour{255, 250, 230};
    float sunX = 0.5f, sunY = 0.5f;  // fractions of width and height
    float sunRadius = 0.04f;         // fraction of the height
    float waterLine = 0.68f;         // fraction of the height
    float stars = 0;                 // 0 none .. 1 many
    float clouds = 0.5f;
};
void Landscape(Image& img, Palette& pal, uint32_t seed, const LandscapeLook& look, float aspect);

// ---------------------------------------------------------------------------------------------
// Text.
struct TextLine {
    std::string text;
    zelt::text::Face face = zelt::text::Face::SansBold;
    int size = 16; // font size in pixels (rows)
    int gap = 0;   // extra rows above this line (may be negative)
};

// Ink of the lines (1 ink, 0 none), each line centred under the one before, cropped to the
// ink's bounding box. Throws std::runtime_error when the font cannot be used.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> m;
    uint8_t at(int x, int y) const { return m[size_t(y) * size_t(w) + size_t(x)]; }
};
Mask TextLines(const std::vector<TextLine>& lines);
// The mask grown by an ellipse of radii rx, ry (pixels); the result is larger by rx, ry on
// every side, so that the input's pixel (x, y) is the output's (x + rx, y + ry).
Mask Grow(const Mask& mask, int rx, int ry);

// Anti-aliased ink for pictures: the lines rendered `ss` times larger and averaged down to
// screen pixels of the given aspect; coverage 0..1.
struct Coverage {
    int w = 0, h = 0;
    std::vector<float> c;
    float at(int x, int y) const { return c[size_t(y) * size_t(w) + size_t(x)]; }
};
Coverage TextCoverage(const std::vector<TextLine>& lines, float aspect, int ss = 4);

// Draws a title over a picture, centred at (cx, cy): an outline of `outline` rows in the first
// pen of `ramp`, the ink in the ramp's upper pens with a metallic shine from top to bottom;
// the ink's soft edge runs down the ramp towards the outline.
struct TitleStyle {
    Pens ramp{224, 32};
    int outline = 2;
    float aspect = 1.0f;
};
void DrawTitle(Image& img, const Coverage& cov, int cx, int cy, const TitleStyle& style);

// A text bitmap of pens for drawing over a scene: the mask in `ink`, and, unless `shadow` is
// 0, a one-pixel outline and a drop shadow of (shadowDx, shadowDy) in `shadow`; the result
// is `w` x `h` with the ink centred. Throws std::runtime_error when it does not fit.
Image TextBitmap(const Mask& mask, int w, int h, uint8_t ink, uint8_t shadow, int shadowDx = 2,
                 int shadowDy = 2);

// ---------------------------------------------------------------------------------------------
// The text bitmaps drawn over scenes of the first show, in these pens of the scenes' palettes
// (0 is transparent).
extern const uint8_t kCaptionInk, kCaptionShadow;
Image StereoCaption();
Bytes CreditsCards();
Image EndText();

} // namespace dg
