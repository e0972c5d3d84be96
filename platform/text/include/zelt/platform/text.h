// Text rendered with a real font: one line of UTF-8 text becomes a coverage bitmap (1 ink,
// 0 none) drawn with monochrome hinting and no anti-aliasing, so that every pixel is either ink
// or background. The fonts are DejaVu's, found at fixed places of the system. Nothing here
// throws; a failure returns false with one line of error text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::text {

enum class Face { Sans, SansBold, Serif, SerifBold, Mono, MonoBold };

struct Bitmap {
    int width = 0, height = 0;   // height is the font's height (ascent + descent), for any text
    int ascent = 0;              // rows from the top of the bitmap to the baseline
    int lineSkip = 0;            // recommended distance between baselines of successive lines
    std::vector<uint8_t> pixels; // width * height, rows top to bottom; 1 ink, 0 none
};

// The font file used for `face`, or an empty string when none of the known places holds it.
std::string FontPath(Face face);

// Renders `line` (UTF-8, no line breaks) at `pointSize` into `out`. An empty line gives a
// bitmap of width 0 with the font's height and metrics. On failure returns false, leaves `out`
// empty and sets `error`.
bool RenderLine(Face face, int pointSize, std::string_view line, Bitmap& out, std::string& error);

} // namespace zelt::text
