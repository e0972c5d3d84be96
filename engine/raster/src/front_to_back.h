// Drawing the front part of the frame first (raster_state.h tells how the cover works): the
// rasteriser's own helpers, used by render_scene.cpp.
#pragma once

#include "zelt/scene.h"
#include "zelt/view.h"

#include <cstdint>

// The cover planes of this frame (raster_state.h).
struct FrameCover {
    uint8_t* done; // null: every entry back to front
    uint8_t* pending;
    int32_t stride;
    // The clear of the frame, when it is drawn with the entries (ZELT_ClearAndRenderScene):
    // under the pixels the front part leaves. Null view: the frame was cleared before.
    const ZELT_Scene* clearScene;
    ZELT_XView* clearView;
};

// True when entry e must be drawn in its place in the depth order.
bool NeedsItsPlace(const ZELT_DeepEntry& e);

// Where the entries drawn front to back begin: after the last that must be drawn in its place
// in the depth order (a light, a face of a sparkling object, a face whose pens depend on the
// frame under it, every face in the wire mode).
int32_t FrontStart(const ZELT_DeepEntry* entries, int32_t count);

// Bytes a row of a cover plane for a frame `width` pixels wide.
int32_t CoverStride(int32_t width);

// The clear of this thread's rows, leaving the pixels whose bit is set in `skip` (null: none);
// nothing when the frame was cleared before.
void ClearCoverRows(const FrameCover& f, const uint8_t* skip);

// Clears the done bits of this thread's rows and starts drawing front to back; EndCover stops.
void BeginCover(const FrameCover& f);
void EndCover();

// True when nearer faces have drawn every pixel face f can reach in this thread's rows.
bool CoveredFace(const ZELT_Face* f);

// A face entry that nothing of can show: covered, and not a sparkling object's.
bool HiddenEntry(const ZELT_DeepEntry& e);
