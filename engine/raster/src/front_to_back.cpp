// Drawing the front part of the frame first: which entries can be drawn nearest first, the
// cover planes they are drawn under, and the test that skips a face nearer ones have covered.
#include "front_to_back.h"

#include "raster_state.h"
#include "zelt/view.h"

#include <algorithm>
#include <cstring>

// True when entry e must be drawn in its place in the depth order: a light (its marker), a face
// of a sparkling object (the markers of its corners) or a face whose pens depend on the frame
// under it (transparent ones, and every face in the wire mode, whose outline and fill pens
// share a pixel where a span is one pixel wide). Entries that draw nothing do not count.
bool NeedsItsPlace(const ZELT_DeepEntry& e) {
    if (e.Kind == ZELT_DE_FLARE) return e.Item != nullptr;
    if (e.Kind != ZELT_DE_FACE || !e.Item) return false;
    const auto* face = static_cast<const ZELT_Face*>(e.Item);
    const ZELT_Entity* owner = face->Owner;
    if (!owner || !face->Corner[0] || !face->Corner[1] || !face->Corner[2]) return false;
    if ((owner->RenderFlags & ZELT_RF_SPARKLES) || ZELT_RenderTypeMask == 0) return true;
    switch (owner->RenderFlags & ZELT_RF_TYPEMASK) {
    case ZELT_RF_TEXTURE:
    case ZELT_RF_ENVIRONMENT:
    case ZELT_RF_TEXTURE | ZELT_RF_ENVIRONMENT:
    case ZELT_RF_TEXTURE | ZELT_RF_ENVIRONMENT | ZELT_RF_BUMP: return false;
    default: return true;
    }
}

int32_t FrontStart(const ZELT_DeepEntry* entries, int32_t count) {
    int32_t i = count;
    while (i > 0 && !NeedsItsPlace(entries[i - 1])) --i;
    return i;
}

// The clear of this thread's rows, leaving the pixels whose bit is set in `skip` (null: none).
void ClearCoverRows(const FrameCover& f, const uint8_t* skip) {
    if (!f.clearView) return;
    const int32_t top = std::max(0, ZELT_BandTop);
    const int32_t bottom = std::min(ZELT_ChunkyHeight, ZELT_BandBottom);
    ZELT_ClearXViewPart(f.clearScene, f.clearView, 0, top, ZELT_ChunkyWidth, bottom, skip,
                        f.stride);
}

// Bytes a row of a cover plane for a frame `width` pixels wide.
int32_t CoverStride(int32_t width) {
    return (width + 63) / 64 * 8 + 8;
}

// Clears the done bits of this thread's rows and starts drawing front to back.
void BeginCover(const FrameCover& f) {
    const int32_t top = std::max(0, ZELT_BandTop);
    const int32_t bottom = std::min(ZELT_ChunkyHeight, ZELT_BandBottom);
    if (bottom > top)
        std::memset(f.done + intptr_t{top} * f.stride, 0,
                    static_cast<size_t>(bottom - top) * static_cast<size_t>(f.stride));
    ZELT_Cover = {f.done, f.pending, f.done, f.stride, true, INT32_MAX, -1, INT32_MAX, -1};
}
void EndCover() {
    ZELT_Cover = {};
}

// True when, drawing front to back, nearer faces have drawn every pixel face f can reach in
// this thread's rows: its corners' box, with two columns and a row to spare either side (the
// edges a filler walks stray from the corners' columns by less than one), within the frame.
// Faces crossing a depth plane (no screen position to go by) and faces so wide that their edge
// steps wrap are always drawn.
bool CoveredFace(const ZELT_Face* f) {
    const ZELT_Vertex *a = f->Corner[0], *b = f->Corner[1], *c = f->Corner[2];
    if (!a || !b || !c) return true; // ZELT_RenderFace draws nothing
    if ((f->FaceFlags & ZELT_FF_CLIP) &&
        ((a->Outcode | b->Outcode | c->Outcode) & (ZELT_OC_NEAR | ZELT_OC_FAR)))
        return false;
    constexpr int32_t kSane = 16383;
    for (const ZELT_Vertex* v : {a, b, c})
        if (v->ScreenX < -kSane || v->ScreenX > kSane || v->ScreenY < -kSane || v->ScreenY > kSane)
            return false;
    const ZELT_CoverState& cover = ZELT_Cover;
    const int32_t x0 = std::max(std::min({a->ScreenX, b->ScreenX, c->ScreenX}) - 2, 0);
    const int32_t x1 = std::min(std::max({a->ScreenX, b->ScreenX, c->ScreenX}) + 2,
                                ZELT_ChunkyWidth - 1);
    const int32_t y0 = std::max({std::min({a->ScreenY, b->ScreenY, c->ScreenY}) - 1, 0,
                                 ZELT_BandTop});
    const int32_t y1 = std::min({std::max({a->ScreenY, b->ScreenY, c->ScreenY}) + 1,
                                 ZELT_ChunkyHeight - 1, ZELT_BandBottom - 1});
    if (x0 > x1 || y0 > y1) return true; // nothing of it lies in these rows
    const int32_t k0 = x0 >> 6, k1 = x1 >> 6;
    const uint64_t head = ~uint64_t{0} << (x0 & 63), tail = ~uint64_t{0} >> (63 - (x1 & 63));
    for (int32_t y = y0; y <= y1; ++y) {
        const auto* words = reinterpret_cast<const uint64_t*>(cover.done + intptr_t{y} * cover.stride);
        if (k0 == k1) {
            if ((words[k0] & head & tail) != (head & tail)) return false;
            continue;
        }
        if ((words[k0] & head) != head || (words[k1] & tail) != tail) return false;
        for (int32_t k = k0 + 1; k < k1; ++k)
            if (words[k] != ~uint64_t{0}) return false;
    }
    return true;
}

// A face entry that nothing of can show: not a sparkling object's (whose corners are marked
// after it is drawn), and covered.
bool HiddenEntry(const ZELT_DeepEntry& e) {
    if (e.Kind != ZELT_DE_FACE || !e.Item) return false;
    const auto* face = static_cast<const ZELT_Face*>(e.Item);
    if (face->Owner && (face->Owner->RenderFlags & ZELT_RF_SPARKLES)) return false;
    return CoveredFace(face);
}

