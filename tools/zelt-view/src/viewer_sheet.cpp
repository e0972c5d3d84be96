// Contact sheets: a few moments of several scenes side by side in one RGB picture.
#include "zelt/viewer.h"

#include <cstdio>

namespace zview {

namespace {

constexpr uint32_t kBorder = 4;
constexpr uint8_t kBackground[3] = {24, 24, 24};
constexpr uint8_t kFailed[3] = {96, 0, 0};

// RGB picture in memory, rows from the top without padding. Nothing here checks bounds, so callers
// must keep their rectangles inside.
struct Canvas {
    uint32_t width, height;
    std::vector<uint8_t> rgb;

    Canvas(uint32_t w, uint32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = kBackground[i % 3];
    }
    uint8_t* At(uint32_t x, uint32_t y) {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }

    void Fill(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, const uint8_t* colour) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = At(x0 + x, y0 + y);
                p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
            }
    }
    // Turns pens into colours through the frame's own palette. Scenes on one sheet may have
    // different palettes, which is why the sheet is RGB and not indexed.
    void Put(uint32_t x0, uint32_t y0, const Frame& frame) {
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const uint8_t* c =
                    &frame.rgb[3 * frame.pens[static_cast<size_t>(y) * frame.width + x]];
                uint8_t* p = At(x0 + x, y0 + y);
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            }
    }
};

std::string Seconds(uint32_t ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ticks) / kTicksPerSecond);
    return text;
}

} // namespace

// Spaces the moments evenly with both ends included: 1000 ticks and 4 moments give 0, 333, 666 and
// 1000. An end of 0 repeats 0 for every moment.
std::vector<uint32_t> SpreadTimes(uint32_t endTicks, uint32_t moments) {
    std::vector<uint32_t> times;
    if (moments == 0) return times;
    // Handled apart because the division below would be by zero.
    if (moments == 1) return {0};
    // The product is formed in 64 bits, as endTicks * i can exceed 32. Multiplying before dividing
    // makes the last time exactly endTicks.
    for (uint32_t i = 0; i < moments; ++i)
        times.push_back(static_cast<uint32_t>(static_cast<uint64_t>(endTicks) * i / (moments - 1)));
    return times;
}

// Draws one row per scene and one column per moment. A scene that does not load costs its row but
// not the sheet, so written can be true while failedScenes is above 0; callers need to look at
// both.
SheetResult RenderContactSheet(RenderContext& ctx, const std::vector<SheetEntry>& entries,
                               const SheetOptions& options, const std::string& outPath) {
    SheetResult result;
    const std::vector<uint32_t>& fixed = options.times;
    const uint32_t columns = fixed.empty() ? options.moments : static_cast<uint32_t>(fixed.size());
    if (entries.empty() || columns == 0) {
        result.messages.push_back("a contact sheet needs at least one scene and one moment");
        return result;
    }
    const uint32_t cellW = ctx.width(), cellH = ctx.height();
    // One border comes before the first cell and one after each cell. Four columns of 160 pixels
    // give 4 + 4 * 164 = 660.
    Canvas canvas(kBorder + columns * (cellW + kBorder),
                  kBorder + static_cast<uint32_t>(entries.size()) * (cellH + kBorder));

    for (size_t row = 0; row < entries.size(); ++row) {
        const uint32_t y = kBorder + static_cast<uint32_t>(row) * (cellH + kBorder);
        std::string error;
        // Lives for one pass of the loop, so a scene is released before the next is loaded and
        // memory does not grow with the rows.
        std::optional<ViewScene> vs =
            LoadViewScene(entries[row].scene, entries[row].palette, options.dataRoot, &error);
        // The reference stays valid through this pass, because rows gets no further entry until
        // the next one.
        std::string& line =
            result.rows.emplace_back(std::to_string(row + 1) + ": " + entries[row].scene);
        if (!vs) {
            ++result.failedScenes;
            result.messages.push_back(error);
            line += " (does not load)";
            for (uint32_t c = 0; c < columns; ++c)
                canvas.Fill(kBorder + c * (cellW + kBorder), y, cellW, cellH, kFailed);
            continue;
        }
        // Must come before the first Render of the row, as it sets up the sequences that the
        // frames show. A step of 0 leaves the morph objects as loaded.
        if (options.morphStepTicks) PlayMorphs(*vs, options.morphStepTicks);
        // Without fixed times each scene is spread over its own length, so one column can show
        // different times in different rows.
        const std::vector<uint32_t> times =
            fixed.empty() ? SpreadTimes(vs->endTicks, columns) : fixed;
        line += " at";
        for (uint32_t c = 0; c < columns; ++c) {
            canvas.Put(kBorder + c * (cellW + kBorder), y, ctx.Render(*vs, times[c]));
            line += " " + Seconds(times[c]);
        }
    }
    // The sheet has no lettering, so the row lines go into the PNG's text to tell which scene and
    // times a cell shows.
    std::string description = "Rows top to bottom; times in seconds.";
    for (const std::string& line : result.rows) description += "\n" + line;
    std::string error;
    result.written =
        WriteRgbPng(outPath, canvas.width, canvas.height, canvas.rgb, description, &error);
    if (!result.written) result.messages.push_back(error);
    return result;
}

} // namespace zview
