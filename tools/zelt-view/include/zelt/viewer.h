// The scene viewer: renders scene files headless into PNG pictures, the way the show programs
// draw a frame, for people authoring scenes and for the golden-frame tests.
//
// A frame is made as the programs make it: the palette file becomes a palette with an octree,
// the scene is read through the file hook (packed files load too; the maps a scene names are
// looked up under a data root), the engine's tables are those of start-up (arc-sine table,
// perspective table for an angle of view of 40 degrees and the render width, near plane 1 and
// the far plane), and each frame is posed, transformed, cleared and drawn into a render view
// of width x width * 10 / 16 pens. Frames are written as indexed PNG pictures (the pens and the
// palette are kept); a contact sheet of several scenes is an RGB picture, since every scene has
// a palette of its own.
//
// Everything here uses the engine's process-wide render settings: one RenderContext at a time.
#pragma once

#include "zelt/colour.h"
#include "zelt/scene.h"
#include "zelt/view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zview {

constexpr uint32_t kTicksPerSecond = 709379; // the shows' clock
constexpr uint32_t kMinWidth = 8;
constexpr uint32_t kMaxWidth = 8192;
constexpr int32_t kDefaultFar = 64000;
// The perspective table never holds fewer entries than this (the smaller of the programs'
// tables); a larger far plane gets a table that reaches it.
constexpr int32_t kMinTableSize = 32000;
constexpr int32_t kMaxFar = 1 << 20;

// Clock ticks of a time in seconds, rounded to the nearest tick; nothing for a negative,
// non-finite or too large time.
std::optional<uint32_t> SecondsToTicks(double seconds);
// Render height of a render width.
constexpr uint32_t RenderHeight(uint32_t width) {
    return width * 10 / 16;
}

// ---------------------------------------------------------------------------------------------
// Loading.

struct PaletteFree {
    void operator()(ZELT_Palette* p) const { ZELT_FreePalette(p); }
};
struct SceneFree {
    void operator()(ZELT_Scene* s) const;
};
struct VecFree {
    void operator()(uint8_t* p) const { ZELT_FreeVec(p); }
};
using PalettePtr = std::unique_ptr<ZELT_Palette, PaletteFree>;
using ScenePtr = std::unique_ptr<ZELT_Scene, SceneFree>;
using TablePtr = std::unique_ptr<uint8_t, VecFree>;

// A scene with the palette it is drawn with and what the viewer owns for it.
struct ViewScene {
    std::string name; // the scene file as given
    PalettePtr palette;
    ScenePtr scene;
    TablePtr shine;                              // the scene's own shine table, or null
    std::vector<std::vector<uint32_t>> morphSeq; // sequences given to morph objects
    int32_t fillPen = 0, wirePen = 0;            // the wire mode's pens in this palette
    uint32_t endTicks = 0;                       // time of the scene's last key frame
    uint64_t serial = 0;                         // tells scenes apart for the render view
};

// Loads a palette file: 3080 bytes, 256 colours, possibly packed. Builds the octree. Null with
// a one-line reason in *error.
PalettePtr LoadPalette(const std::string& path, std::string* error);
// Loads a 65536-byte shine table file (possibly packed). Null with a reason in *error.
TablePtr LoadShineTable(const std::string& path, std::string* error);

// Loads a scene file (possibly packed) to be drawn with the palette file. Maps the scene names
// are looked up under `dataRoot` (an empty root is the current directory; absolute names stay
// as they are). Also makes the scene's shine table from its palette (row 64 unchanged), used
// when no shine table file is given. Nothing with a one-line reason in *error: a file that
// does not open, a palette that is not one, a file that is not a scene file, a map that is
// missing, a scene the reader rejects. With `files`, a line for every file loaded, in order (the
// palette, each map, the scene): "<file>: ok", or what is wrong with it.
std::optional<ViewScene> LoadViewScene(const std::string& scenePath, const std::string& palettePath,
                                       const std::string& dataRoot, std::string* error,
                                       std::vector<std::string>* files = nullptr);

// Gives every morph object the sequence 0 .. MorphFrameCount - 1, one entry per `stepTicks`
// (at least 1), counted from time 0, so that figures move. The tables belong to the ViewScene.
void PlayMorphs(ViewScene& vs, uint32_t stepTicks);

// ---------------------------------------------------------------------------------------------
// Rendering.

struct RenderOptions {
    uint32_t width = 320;
    bool wire = false; // every face in the wire mode
    int32_t farPlane = kDefaultFar;
};

// One rendered frame: pens row by row and the palette they index.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pens;
    std::array<uint8_t, 768> rgb{}; // red, green, blue of each pen
};

// The engine's tables and render settings for one render size, and the render view. The
// tables are process-wide: only one context may live at a time.
class RenderContext {
  public:
    RenderContext() = default;
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Builds the tables and the view. False with a reason in *error (a width outside
    // kMinWidth .. kMaxWidth, a far plane outside 2 .. kMaxFar, no memory, a second context).
    bool Init(const RenderOptions& options, std::string* error);
    // Shine table used for every scene instead of each scene's own; the context takes it over.
    void SetShineOverride(TablePtr table) { shineOverride_ = std::move(table); }

    // Draws the scene posed at `ticks`. The view keeps its pixels between frames of one scene
    // (background modes 2 and 3 show what the frame before left); a scene drawn after another
    // one starts from pen 0. Before a successful Init, or for an empty ViewScene, the frame is
    // empty (no pens).
    Frame Render(ViewScene& vs, uint32_t ticks);
    // The same frame drawn into the render view alone, for callers that time the drawing: its
    // pens (width() x height(), kept until the next frame), or null where Render gives an
    // empty frame.
    const uint8_t* Draw(ViewScene& vs, uint32_t ticks);

    uint32_t width() const { return options_.width; }
    uint32_t height() const { return RenderHeight(options_.width); }

  private:
    RenderOptions options_;
    ZELT_XView* view_ = nullptr;
    bool tables_ = false;
    uint64_t lastSerial_ = 0;
    TablePtr shineOverride_;
};

// ---------------------------------------------------------------------------------------------
// Pictures.

// FNV-1a 64 of the frame's size and pens: what the golden-frame tests compare.
uint64_t FrameHash(const Frame& frame);

// Writes the frame as an 8-bit indexed PNG with its 256-colour palette. False with a reason.
bool WriteIndexedPng(const std::string& path, const Frame& frame, std::string* error);
// The same PNG picture into `png`. False with a reason.
bool EncodeIndexedPng(const Frame& frame, std::vector<uint8_t>* png, std::string* error);
// Writes 8-bit RGB pixels (3 bytes each, row by row) as a PNG, with `description` as its
// "Description" text when not empty. False with a reason.
bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& rgb, const std::string& description,
                 std::string* error);

// ---------------------------------------------------------------------------------------------
// Command line of the zelt-view program.

struct CommandLine {
    bool help = false;
    std::vector<double> times; // -t, seconds
    bool sequence = false;     // -seq start:end:step, seconds
    double seqStart = 0, seqEnd = 0, seqStep = 0;
    std::string pattern = "frame%03d.png"; // -o
    RenderOptions render;                  // -w, -wire, -far
    bool widthGiven = false;
    std::string shine;              // -shine
    std::string dataRoot;           // -C
    std::string sheet;              // -sheet: the contact sheet's file
    bool list = false;              // -list: the files each scene loads, nothing drawn
    uint32_t moments = 4;           // -moments
    double morphStep = 0;           // -morph, seconds per morph frame
    int32_t workers = 0;            // -workers; 0: the engine's default
    std::vector<std::string> files; // scene, palette (pairs of them for a sheet)
};
constexpr uint32_t kSheetWidth = 160; // frame width on a contact sheet unless -w is given
constexpr uint32_t kMaxFrames = 100000;
constexpr uint32_t kMaxMoments = 64; // frames per scene on a contact sheet

// Reads the arguments (without the program name). False with a one-line reason.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* cl, std::string* error);
// The frames to draw, in clock ticks: the -t times, the -seq times from start up to end, or 0.
std::vector<uint32_t> FrameTimes(const CommandLine& cl);
// What -h prints.
const char* UsageText();

// The name of frame `index` from a pattern with one %d conversion (flags 0 and a width
// allowed, as in "frame%03d.png"; "%%" is a percent sign). A pattern without a conversion
// names one frame only: nothing for index > 0. Nothing for any other conversion or a second one.
std::optional<std::string> FrameName(const std::string& pattern, uint32_t index);

// ---------------------------------------------------------------------------------------------
// Contact sheets.

struct SheetEntry {
    std::string scene, palette;
};
struct SheetOptions {
    std::vector<uint32_t> times; // clock ticks; empty: `moments` times spread over each scene
    uint32_t moments = 4;
    std::string dataRoot;
    uint32_t morphStepTicks = 0; // 0: morph objects keep what they have
};
struct SheetResult {
    bool written = false;
    uint32_t failedScenes = 0;
    std::vector<std::string> messages; // one line per scene that did not load
    std::vector<std::string> rows;     // "1: scene at 0.00 1.50 3.00" per row, top to bottom
};

// Times of the moments of a scene lasting `endTicks`: 0, end / (n - 1), ..., end.
std::vector<uint32_t> SpreadTimes(uint32_t endTicks, uint32_t moments);

// Renders every entry at its moments into one RGB picture: a row per scene, a frame per moment,
// each frame the context's size with a thin border; a scene that does not load gets a row of
// dark red cells and a message. The picture's description lists the rows (as `rows` does). Returns
// what happened; `written` is false when the picture could not be written (the reason is the last
// message).
SheetResult RenderContactSheet(RenderContext& ctx, const std::vector<SheetEntry>& entries,
                               const SheetOptions& options, const std::string& outPath);

} // namespace zview
