// The still pictures of both shows with their palettes, and the text bitmaps the first show
// draws over its scenes.
#include "art.h"

#include <algorithm>
#include <stdexcept>

namespace dg {

// Pens of the scene palettes that the text bitmaps use (pen 0 is transparent). The scene
// palettes are ramp palettes of 8 ramps of 32 pens: the ink is the palest pen of the last
// ramp, the shadow a dark pen of the same ramp.
constexpr int kCaptionRamp = 7;
const uint8_t kCaptionInk = uint8_t(32 * kCaptionRamp + 31);
const uint8_t kCaptionShadow = uint8_t(32 * kCaptionRamp + 4);

namespace {

using zelt::text::Face;

// Shown width of a pixel divided by its height: the native screens are shown at 4:3.
constexpr float kAspect640x256 = (4.0f / 640.0f) / (3.0f / 256.0f);
constexpr float kAspect320x256 = (4.0f / 320.0f) / (3.0f / 256.0f);
constexpr float kAspect640x512 = (4.0f / 640.0f) / (3.0f / 512.0f);

// Pictures with a title keep the top 32 pens for it.
constexpr Pens kArt{1, 223};
constexpr Pens kTitleRamp{224, 32};

const std::vector<RGB> kChrome = {{6, 6, 22}, {22, 32, 86}, {70, 104, 196}, {176, 206, 255}, {255, 255, 255}};
const std::vector<RGB> kGold = {{24, 8, 0}, {96, 44, 4}, {206, 128, 24}, {255, 214, 96}, {255, 255, 224}};

void PutPicture(Output& out, const std::string& name, const Image& img, const Palette& pal) {
    out.Put("Data/" + name + ".chunky", img.px);
    out.Put("Data/" + name + ".palette", PaletteFile(pal));
}

void Title(Image& img, Palette& pal, const std::vector<TextLine>& lines, int cx, int cy, float aspect,
           const std::vector<RGB>& ramp, int outline) {
    FillPens(pal, kTitleRamp, ramp);
    DrawTitle(img, TextCoverage(lines, aspect), cx, cy, TitleStyle{kTitleRamp, outline, aspect});
}

// ---------------------------------------------------------------------------------------------
// The first show.

void Organizer(Output& out) {
    Image img(640, 256);
    Palette pal{};
    FillPensCyclic(pal, kArt, {{36, 0, 76}, {176, 20, 136}, {255, 116, 40}, {255, 222, 92}, {24, 164, 150}, {10, 30, 112}});
    Plasma(img, 0x4B41u, Art{kAspect640x256, kArt});
    Title(img, pal, {{"KARVELLE", Face::SansBold, 56}, {"a ZELT engine show", Face::Sans, 20, 4}}, 320, 128,
          kAspect640x256, kGold, 2);
    PutPicture(out, "Organizer_640x256", img, pal);
}

void Thaxter(Output& out) {
    Image img(320, 256);
    Palette pal{};
    const Pens all{1, 255};
    FillPens(pal, all, {{0, 0, 0}, {44, 0, 12}, {146, 12, 10}, {232, 84, 12}, {255, 172, 44}, {255, 236, 144}, {255, 255, 255}});
    JuliaView view{-0.8f, 0.156f};
    view.halfHeight = 0.95f;
    view.turnDeg = 20.0f;
    view.falloff = 32.0f;
    Julia(img, view, Art{kAspect320x256, all}, 0.04f);
    PutPicture(out, "Thaxter_320x256", img, pal);
}

void Quillo(Output& out) {
    Image img(640, 256);
    Palette pal{};
    const Pens all{1, 255};
    FillPens(pal, all, {{0, 4, 20}, {0, 22, 62}, {0, 62, 112}, {10, 122, 160}, {60, 190, 200}, {172, 240, 240}, {255, 255, 255}});
    Caustics(img, 0x5155u, Art{kAspect640x256, all});
    PutPicture(out, "Quillo_640x256", img, pal);
}

void Rusk(Output& out) {
    Image img(320, 256);
    Palette pal{};
    LandscapeLook look;
    look.sky = {{6, 8, 36}, {36, 28, 88}, {118, 58, 118}, {228, 118, 100}, {255, 188, 118}, {255, 240, 200}};
    look.ranges = {RGB{84, 66, 124}, RGB{66, 52, 104}, RGB{46, 36, 76}, RGB{26, 20, 44}};
    look.haze = {168, 108, 138};
    look.sunX = 0.32f, look.sunY = 0.47f, look.sunRadius = 0.05f;
    look.stars = 1.0f;
    Landscape(img, pal, 0x5255u, look, kAspect320x256);
    PutPicture(out, "Rusk_320x256", img, pal);
}

// ---------------------------------------------------------------------------------------------
// The second show.

void Tarsk(Output& out) {
    Image img(640, 480);
    Palette pal{};
    LandscapeLook look;
    look.sky = {{10, 38, 108}, {58, 98, 178}, {148, 158, 200}, {248, 178, 118}, {255, 220, 150}, {255, 250, 230}};
    look.ranges = {RGB{110, 110, 160}, RGB{80, 92, 132}, RGB{50, 72, 92}, RGB{28, 46, 46}};
    look.haze = {192, 170, 180};
    look.sunX = 0.7f, look.sunY = 0.4f;
    look.clouds = 0.8f;
    Landscape(img, pal, 0x54A5u, look, 1.0f);
    Title(img, pal, {{"TOLMENN", Face::SansBold, 84}}, 320, 84, 1.0f, kChrome, 3);
    PutPicture(out, "Tarsk", img, pal);
}

void NoiseArt(Output& out) {
    Image img(640, 480);
    Palette pal{};
    const Pens all{1, 255};
    FillPens(pal, all, {{4, 4, 14}, {30, 14, 60}, {120, 30, 82}, {222, 90, 52}, {250, 200, 92}, {240, 250, 222}, {92, 180, 200}, {20, 58, 110}});
    WarpNoise(img, 0x4E6Fu, Art{1.0f, all});
    PutPicture(out, "Noise", img, pal);
}

void EndPicture(Output& out) {
    Image img(640, 480);
    Palette pal{};
    FillPens(pal, kArt, {{0, 0, 10}, {8, 18, 66}, {28, 78, 158}, {88, 178, 228}, {198, 240, 255}, {255, 255, 255}});
    JuliaView view{-0.4f, 0.6f};
    view.halfHeight = 1.15f;
    view.falloff = 40.0f;
    Julia(img, view, Art{1.0f, kArt}, 0.02f);
    Title(img, pal, {{"the end", Face::SerifBold, 110}, {"TOLMENN", Face::SansBold, 30, 6}}, 320, 372, 1.0f, kGold, 3);
    PutPicture(out, "End", img, pal);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text bitmaps over the scenes of the first show.

Image StereoCaption() {
    // Wide-spaced capitals whose lower half is cut by dark lines that close in downwards.
    constexpr int kW = 183, kH = 36, kTracking = 4;
    std::vector<Mask> letters;
    int width = 0, height = 0;
    for (char c : std::string("STEREO")) {
        letters.push_back(TextLines({{std::string(1, c), Face::SansBold, 34}}));
        width += letters.back().w + (letters.size() > 1 ? kTracking : 0);
        height = std::max(height, letters.back().h);
    }
    Mask word;
    word.w = width, word.h = height;
    word.m.assign(size_t(width) * size_t(height), 0);
    int left = 0;
    for (const Mask& l : letters) {
        const int top = height - l.h; // the letters stand on one line
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; ++x) word.m[size_t(top + y) * size_t(width) + size_t(left + x)] = l.at(x, y);
        left += l.w + kTracking;
    }
    Image img = TextBitmap(word, kW, kH, kCaptionInk, kCaptionShadow);
    int top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (img.at(x, y) == kCaptionInk) top = std::min(top, y), bottom = std::max(bottom, y);
    for (float f : {0.56f, 0.7f, 0.81f, 0.9f}) {
        const int y = top + int(f * float(bottom - top + 1));
        for (int x = 0; x < kW; ++x)
            if (img.at(x, y) == kCaptionInk) img.at(x, y) = kCaptionShadow;
    }
    return img;
}

Bytes CreditsCards() {
    constexpr int kW = 320, kH = 63, kShown = 61; // the title scene draws the first 61 lines
    // The title scene shows the cards in the order 0, 2, 1, 5, 3, 4, 6, 7, 8, 9; the texts are
    // listed here in the order they are seen. The scene ends when its palette has faded to
    // black, at 35 s, before the last card's turn (36 s): that card holds only an ornament.
    constexpr int kOrder[10] = {0, 2, 1, 5, 3, 4, 6, 7, 8, 9};
    const std::pair<const char*, const char*> seen[10] = {
        {"KARVELLE", "a show of the ZELT engine"},
        {"code", "the ZELT team"},
        {"music", "made by our generator"},
        {"graphics", "drawn by our generator"},
        {"display and sound", "SDL2"},
        {"music playback", "libopenmpt"},
        {"unpacking", "libancient"},
        {"video capture", "FFmpeg"},
        {"text and tests", "DejaVu, GoogleTest"},
        {"", "* * *"},
    };
    Bytes all(size_t(10) * kW * kH, 0);
    for (int k = 0; k < 10; ++k) {
        // The large line shrinks until the card holds it with its outline and shadow.
        Mask text;
        for (int size = k == 0 ? 30 : 26; size >= 12; --size) {
            if (k == 0)
                text = TextLines({{seen[k].first, Face::SansBold, size}, {seen[k].second, Face::Sans, 14, 2}});
            else
                text = TextLines({{seen[k].first, Face::Sans, 15}, {seen[k].second, Face::SansBold, size, 2}});
            if (text.w + 4 <= kW - 8) break;
        }
        const Image card = TextBitmap(text, kW, kShown, kCaptionInk, kCaptionShadow);
        std::copy(card.px.begin(), card.px.end(), all.begin() + ptrdiff_t(kOrder[k]) * kW * kH);
    }
    return all;
}

Image EndText() {
    return TextBitmap(TextLines({{"thanks for watching", Face::Sans, 15},
                                 {"KARVELLE", Face::SansBold, 28, 4},
                                 {"a ZELT engine show", Face::Sans, 13, -2},
                                 {"the end", Face::SerifBold, 22, 8}}),
                      201, 120, kCaptionInk, kCaptionShadow);
}

// ---------------------------------------------------------------------------------------------

void BuildCompatible(Output& out) {
    Image img(640, 512);
    Palette pal{};
    FillPens(pal, kArt, {{2, 2, 8}, {10, 12, 42}, {42, 20, 84}, {112, 30, 112}, {202, 70, 112}, {250, 162, 122}, {255, 240, 212}, {255, 255, 255}});
    Nebula(img, 0x5A454C54u, Art{kAspect640x512, kArt});
    Title(img, pal, {{"ZELT", Face::SansBold, 176}, {"loading", Face::Sans, 40, 24}}, 320, 250, kAspect640x512, kChrome, 3);
    PutPicture(out, "Compatible_640x512", img, pal);
}

void BuildKarvellePictures(Output& out) {
    Organizer(out);
    Thaxter(out);
    Quillo(out);
    Rusk(out);
    out.Put("Data/Stereo_183x36.chunky", StereoCaption().px);
    out.Put("Data/Credits.chunky", CreditsCards());
    out.Put("Data/EndText1.chunky", EndText().px);
}

void BuildTolmennPictures(Output& out) {
    Tarsk(out);
    NoiseArt(out);
    EndPicture(out);
}

} // namespace dg
