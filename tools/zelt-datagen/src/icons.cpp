// The icon of each show, for the desktop's menus: the show's initial over a plasma in its own
// colours, as an indexed PNG picture.
#include "art.h"
#include "packing.h"
#include "zelt/viewer.h"

#include <stdexcept>

namespace dg {

namespace {

constexpr int kSize = 128; // pixels; the desktop scales it for its menus
constexpr Pens kBack{1, 191};
constexpr Pens kInk{224, 32};

} // namespace

Bytes ShowIcon(Show show) {
    const bool first = show == Show::Karvelle;
    Image img(kSize, kSize);
    Palette pal{};
    if (first)
        FillPensCyclic(pal, kBack, {{36, 0, 76}, {176, 20, 136}, {255, 116, 40}, {24, 164, 150}, {10, 30, 112}});
    else
        FillPensCyclic(pal, kBack, {{4, 10, 30}, {20, 60, 120}, {90, 170, 220}, {30, 90, 60}, {8, 24, 40}});
    Plasma(img, first ? 0x4B41u : 0x544Fu, Art{1.0f, kBack});
    FillPens(pal, kInk, first ? std::vector<RGB>{{24, 8, 0}, {96, 44, 4}, {206, 128, 24}, {255, 214, 96}, {255, 255, 224}}
                              : std::vector<RGB>{{6, 6, 22}, {22, 32, 86}, {70, 104, 196}, {176, 206, 255}, {255, 255, 255}});
    DrawTitle(img, TextCoverage({{first ? "K" : "T", zelt::text::Face::SansBold, 104}}, 1.0f), kSize / 2,
              kSize / 2, TitleStyle{kInk, 3, 1.0f});

    zview::Frame frame;
    frame.width = frame.height = kSize;
    frame.pens = img.px;
    for (int i = 0; i < 256; ++i) {
        frame.rgb[size_t(3 * i)] = pal[size_t(i)].r;
        frame.rgb[size_t(3 * i + 1)] = pal[size_t(i)].g;
        frame.rgb[size_t(3 * i + 2)] = pal[size_t(i)].b;
    }
    Bytes png;
    std::string error;
    if (!zview::EncodeIndexedPng(frame, &png, &error)) throw std::runtime_error("icon: " + error);
    return png;
}

} // namespace dg
