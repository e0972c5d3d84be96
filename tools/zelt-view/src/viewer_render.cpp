// Drawing a frame as the programs' frame hook does: pose, transform, clear, render.
#include "zelt/viewer.h"

#include "zelt/animation.h"
#include "zelt/raster.h"
#include "zelt/transform.h"

#include <cstring>

namespace zview {

namespace {

// Set by the context that built the tables and cleared by its destructor, so a new context can
// follow once the old one is gone.
bool contextAlive = false; // the engine's tables are process-wide

} // namespace

// tables_ tells whether this context built the tables. A context whose Init was refused because
// another was alive must not free the tables that the other still uses.
RenderContext::~RenderContext() {
    ZELT_FreeXView(view_);
    if (tables_) {
        ZELT_FreeArcSineTable();
        ZELT_FreePerspectiveTable();
        contextAlive = false;
    }
}

// Can succeed once per object. The checks come before any change to the engine's globals, so a
// refused call leaves a living context undisturbed.
bool RenderContext::Init(const RenderOptions& options, std::string* error) {
    if (tables_ || contextAlive) {
        *error = "only one render context at a time";
        return false;
    }
    if (options.width < kMinWidth || options.width > kMaxWidth) {
        *error = "width " + std::to_string(options.width) + " is outside " +
                 std::to_string(kMinWidth) + " .. " + std::to_string(kMaxWidth);
        return false;
    }
    if (options.farPlane < 2 || options.farPlane > kMaxFar) {
        *error = "far plane " + std::to_string(options.farPlane) + " is outside 2 .. " +
                 std::to_string(kMaxFar);
        return false;
    }
    options_ = options;
    // Start-up of the programs: square table, arc-sine table, perspective table for 40 degrees
    // and the render width, then near plane 1 and the far plane with their table entries.
    ZELT_InitFFBPpower2();
    // A far plane beyond the minimum size enlarges the table, because the entry at the far plane
    // is read from it below.
    const int32_t tableSize = options.farPlane > kMinTableSize ? options.farPlane : kMinTableSize;
    if (!ZELT_PrecalcArcSineTable() ||
        !ZELT_PrecalcPerspectiveTable(40, options.width, static_cast<uint32_t>(tableSize))) {
        // Both are released whichever failed; when the arc-sine table fails, the perspective table
        // is not even tried.
        ZELT_FreeArcSineTable();
        ZELT_FreePerspectiveTable();
        *error = "out of memory for the render tables";
        return false;
    }
    // From here on the destructor owns the clean-up, so the failure of the view below returns
    // without freeing the tables.
    tables_ = true;
    contextAlive = true;
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = options.farPlane;
    ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
    ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[options.farPlane]);

    const ZELT_TagItem tags[] = {{ZELT_XV_WIDTH, options.width},
                                 {ZELT_XV_HEIGHT, RenderHeight(options.width)},
                                 {ZELT_TAG_DONE, 0}};
    view_ = ZELT_AllocXView(tags);
    if (!view_) {
        *error = "out of memory for the render view";
        return false;
    }
    return true;
}

// Returns the view's own buffer, not a copy: the next Draw overwrites it and it ends with the
// context. The engine reads the shine table and the pens from globals, so they are set on every
// call and scenes can take turns.
const uint8_t* RenderContext::Draw(ViewScene& vs, uint32_t ticks) {
    if (!view_ || !vs.scene || !vs.palette) return nullptr; // not set up: an empty frame
    const size_t count = static_cast<size_t>(view_->Width) * view_->Height;
    ZELT_Scene* scene = vs.scene.get();
    // Compares serials and not addresses, since a new scene may be placed where the last one was,
    // as the rows of a contact sheet can be. Clearing keeps the former scene's pens out of the new
    // one's first frame.
    if (vs.serial != lastSerial_) {
        std::memset(view_->ChunkyBuffer, 0, count);
        lastSerial_ = vs.serial;
    }
    ZELT_ShineLUT = shineOverride_ ? shineOverride_.get() : vs.shine.get();
    ZELT_FillColor = vs.fillPen;
    ZELT_WireColor = vs.wirePen;
    tmpSeqTime = 0; // morph sequences count from the start of the scene

    // The order matters: the pose for this time must be set before the transform, and the renderer
    // draws what the transform produced.
    ZELT_SetSceneFrame(scene, ticks);
    ZELT_TransformScene(scene, scene->Camera, view_);
    ZELT_ClearAndRenderScene(scene, scene->Camera, view_, options_.wire ? 0 : 1);

    // The scene's table must not outlive it in the global.
    ZELT_ShineLUT = nullptr;
    return view_->ChunkyBuffer;
}

// Copies the pens and the palette out of the view and scene, so the frame stays valid after
// further drawing. If Draw gives null, the frame is returned unfilled.
Frame RenderContext::Render(ViewScene& vs, uint32_t ticks) {
    Frame frame;
    const uint8_t* pens = Draw(vs, ticks);
    if (!pens) return frame;
    frame.width = view_->Width;
    frame.height = view_->Height;
    frame.pens.assign(pens, pens + static_cast<size_t>(frame.width) * frame.height);
    for (size_t i = 0; i < frame.rgb.size(); ++i)
        frame.rgb[i] = static_cast<uint8_t>(vs.palette->RGB8[i]);
    return frame;
}

// 64-bit FNV-1a over width, height and pens. The palette is left out, so two frames that differ
// only in colours hash alike.
uint64_t FrameHash(const Frame& frame) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    // The sizes go in low byte first on every machine: 320 is mixed as 64, 1, 0, 0. Including them
    // separates pictures with the same pens but another shape.
    for (uint32_t v : {frame.width, frame.height})
        for (int s = 0; s < 32; s += 8) mix(static_cast<uint8_t>(v >> s));
    for (uint8_t pen : frame.pens) mix(pen);
    return h;
}

} // namespace zview
