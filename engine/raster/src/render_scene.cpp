// The frame: faces back to front from the deep buffer, then the flares of lights and the
// sparkles of shiny vertices, with the sprite blitter that draws them. The opaque faces in front
// of the last entry that must keep its place are drawn nearest first under a cover of bits
// (raster_state.h), faces whose box is already covered not at all.
//
// Whether a flare is hidden is found without a depth buffer: when its owner is drawn, a marker
// pen (0xFF) is written at its position; once every face is drawn, a marker that is still there
// means nothing nearer covered it, and the pen saved under it is put back.
#include "front_to_back.h"
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/raster.h"
#include "zelt/texture.h"
#include "zelt/view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr uint8_t kMarker = 0xFF;

int32_t gFrontToBack = ZELT_FTB_AUTO; // ZELT_SetFrontToBack

// The frame pixel at (x, y), or null outside the frame. Flare positions come from the vertex and
// light passes, which mark everything off screen, but stale or hand-made positions must not
// turn into writes outside the buffer.
uint8_t* FramePixel(int32_t x, int32_t y) {
    if (!ZELT_Chunky || x < 0 || y < 0 || x >= ZELT_ChunkyWidth || y >= ZELT_ChunkyHeight)
        return nullptr;
    return ZELT_Chunky + static_cast<intptr_t>(y) * ZELT_ChunkyWidth + x;
}

// Corner `key` of a sparkle entry's face.
ZELT_Vertex* SparkleVertex(const ZELT_DeepEntry& e) {
    const auto* face = static_cast<const ZELT_Face*>(e.Item);
    return e.Key >= 0 && e.Key < 3 ? face->Corner[e.Key] : nullptr;
}

// Where a banded worker keeps the flares it finds: the entry and its place in the order of a
// single-threaded frame (deep buffer position, then corner).
struct Found {
    ZELT_DeepEntry entry;
    uint32_t order;
};

// The flare list being built: the scene's, or a banded worker's own.
struct FlareSink {
    ZELT_DeepEntry* flares; // single-threaded: the scene's list
    Found* found;           // banded: the worker's list
    int32_t capacity;
    int32_t n;
    uint32_t order; // deep buffer position of the entry being drawn, times 4

    void Add(const ZELT_DeepEntry& e, uint32_t k) {
        if (found)
            found[n++] = {e, order + k};
        else
            flares[n++] = e;
    }
};

// True when this thread handles the vertex or light at (x, y): every one in a single-threaded
// frame; in a banded frame the worker whose band holds its row, and worker 0 for those off the
// frame (which only have their tested bit set).
bool Owns(const uint8_t* p, int32_t y) {
    if (!InBand()) return true;
    if (!p) return ZELT_BandTop == 0;
    return y >= ZELT_BandTop && y < ZELT_BandBottom;
}

// Marks the sparkling corners of a face just drawn and appends them to the flare list.
void MarkSparkles(ZELT_Face* face, FlareSink& sink) {
    const ZELT_Entity* owner = face->Owner;
    const double cone = owner->SparkleAngle / 65536.0 * std::numbers::pi / 180.0;
    const float* m = owner->Matrix.m;
    for (int16_t k = 0; k < 3; ++k) {
        ZELT_Vertex* v = face->Corner[k];
        uint8_t* p = FramePixel(v->ScreenX, v->ScreenY);
        if (!Owns(v->Outcode == 0 ? p : nullptr, v->ScreenY)) continue;
        if (v->SparkleBits & 2) {
            // Tested already this frame; the face just drawn may have covered the marker of its
            // own corner.
            if ((v->SparkleBits & 1) && p) *p = kMarker;
            continue;
        }
        // A full flare list (a scene sized for fewer vertices) leaves the corner unmarked.
        if (v->Outcode == 0 && p && sink.n < sink.capacity) {
            // View-space z of the normal: how straight the surface faces along the view axis.
            const double d =
                (v->NormX * static_cast<double>(m[2]) + v->NormY * static_cast<double>(m[6]) +
                 v->NormZ * static_cast<double>(m[10])) /
                127.0;
            if (std::acos(d) <= cone) {
                v->SparkleBits |= 1;
                v->SavedPixel = *p;
                *p = kMarker;
                sink.Add({ZELT_DE_SPARKLE, k, face}, static_cast<uint32_t>(k));
            }
        }
        v->SparkleBits |= 2;
    }
}

// Puts back the pens under markers still in place and hides the flares whose marker was
// painted over. Backwards, so that markers sharing a pixel restore the first pen saved.
void Uncover(ZELT_DeepEntry& e) {
    uint8_t* p = nullptr;
    uint8_t saved = 0;
    if (e.Kind == ZELT_DE_FLARE) {
        const auto* light = static_cast<const ZELT_Entity*>(e.Item);
        p = FramePixel(light->ScreenX, light->ScreenY);
        saved = light->SavedPixel;
    } else if (e.Kind == ZELT_DE_SPARKLE) {
        if (const ZELT_Vertex* v = SparkleVertex(e)) {
            p = FramePixel(v->ScreenX, v->ScreenY);
            saved = v->SavedPixel;
        }
    } else {
        return;
    }
    if (p && *p == kMarker)
        *p = saved;
    else
        e.Kind = ZELT_DE_HIDDEN;
}

// Draws one element of a light effect centred on the flare axis through (x, y).
void DrawElement(const ZELT_LEffectElement* el, int32_t x, int32_t y, int32_t factor,
                 int32_t shift) {
    const ZELT_Map* map = el->Map;
    if (!map) return;
    // An element loaded without a palette has no colour table to blit through: it is skipped.
    if (!el->LUT || !el->LUT->Table) return;
    // Only a sprite map has the row table the blit reads.
    if (map->MapType != ZELT_MAP_SPRITE || !map->Rows || map->Width <= 0 || map->Height <= 0)
        return;
    const int32_t width = ZELT_ChunkyWidth, height = ZELT_ChunkyHeight;
    const int32_t mw = map->Width, mh = map->Height;

    int32_t w = Mul32(Mul32(mw, el->Scale) >> 16, factor) >> shift;
    int32_t h = Mul32(Mul32(mh, el->Scale) >> 16, factor) >> shift;
    if (w <= 0 || h <= 0) return;
    int32_t x0 = Sub32(
        Add32(ZELT_ChunkyWidth2, Mul32(Sub32(x, ZELT_ChunkyWidth2), el->Position) >> 16), w >> 1);
    int32_t y0 = Sub32(
        Add32(ZELT_ChunkyHeight2, Mul32(Sub32(y, ZELT_ChunkyHeight2), el->Position) >> 16), h >> 1);
    if (!(x0 < width && Add32(x0, w) > 0 && y0 < height && Add32(y0, h) > 0)) return;

    const int32_t du = Div32(Shl32(mw, 16), w), dv = Div32(Shl32(mh, 16), h);
    int32_t u = 0, v = 0;
    if (x0 < 0) {
        u = Mul32(Neg32(x0), du);
        w = Add32(w, x0);
        x0 = 0;
    }
    if (Add32(x0, w) > width) w = Sub32(width, x0);
    if (y0 < 0) {
        v = Mul32(Neg32(y0), dv);
        h = Add32(h, y0);
        y0 = 0;
    }
    if (Add32(y0, h) > height) h = Sub32(height, y0);

    // The rectangle lies in the frame and the last texel read lies in the map; sizes whose
    // 32-bit arithmetic wrapped (huge scales, maps of 65536 texels or more) fail here.
    const auto lastU = int64_t{u} + int64_t{w - 1} * du, lastV = int64_t{v} + int64_t{h - 1} * dv;
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || int64_t{x0} + w > width ||
        int64_t{y0} + h > height || u < 0 || v < 0 || du < 0 || dv < 0 || (lastU >> 16) >= mw ||
        (lastV >> 16) >= mh)
        return;
    // A banded worker draws the rows of its band, v stepped on as over the rows above.
    const int32_t first = std::max(y0, ZELT_BandTop), end = std::min(y0 + h, ZELT_BandBottom);
    if (first >= end) return;
    v = static_cast<int32_t>(static_cast<uint32_t>(v) +
                             static_cast<uint32_t>(first - y0) * static_cast<uint32_t>(dv));
    ZELT_MapRect(u, v, du, dv, end - first, w,
                 ZELT_Chunky + static_cast<intptr_t>(first) * width + x0, map->Rows,
                 el->LUT->Table, width - w);
}

// Draws every element of a flare at screen position (x, y) and depth z.
void DrawFlare(const ZELT_LightEffect* effect, int32_t x, int32_t y, int32_t z) {
    // The factor is read at the flare's depth; a depth outside the table has none.
    if (!effect || !ZELT_PerspectiveTable || z < 0 || z >= ZELT_PerspectiveTableSize) return;
    const auto factor = static_cast<int32_t>(ZELT_PerspectiveTable[z]);
    const int32_t shift = z < ZELT_PTPrecisionDecrese ? 8 : 16;
    for (const ZELT_LEffectElement* el = effect->Elements; el; el = el->Next)
        DrawElement(el, x, y, factor, shift);
}

} // namespace

void ZELT_MapRect(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t rows, int32_t columns,
                  uint8_t* destination, uint16_t* const* rowTable, const uint8_t* table,
                  int32_t modulo) {
    if (rows <= 0 || columns <= 0) return;
    if (modulo < 0) {
        // Rows that overlap must be drawn in order, pixel by pixel.
        auto vv = static_cast<uint32_t>(v);
        for (int32_t r = 0; r < rows; ++r) {
            const uint16_t* src = rowTable[vv >> 16];
            auto uu = static_cast<uint32_t>(u);
            for (int32_t c = 0; c < columns; ++c) {
                *destination = table[(src[uu >> 16] & 0xFF00u) | *destination];
                ++destination;
                uu += static_cast<uint32_t>(du);
            }
            vv += static_cast<uint32_t>(dv);
            destination += modulo;
        }
        return;
    }
    // Every row reads the same texel columns: they are found once for a strip of columns and
    // then read for each row of it. Each pixel depends on itself alone, so strips may go first.
    constexpr int32_t kStrip = 512;
    uint16_t texelColumn[kStrip];
    const intptr_t pitch = intptr_t{columns} + modulo;
    // A sprite drawn larger than its map reads each source row for several rows of the frame:
    // that row's pens under the strip's columns are then taken once, with the part of them a
    // pixel can change. Where the table's first row is the identity (a flare's dark margin,
    // pen 0, leaves the frame as it is), that part is from the first pen that is not 0 to the
    // last.
    const bool rowsRepeat = dv > -65536 && dv < 65536;
    bool zeroKeeps = rowsRepeat; // only the repeated rows are trimmed
    for (uint32_t d = 0; d < 256 && zeroKeeps; ++d) zeroKeeps = table[d] == d;
    uint8_t pens[kStrip];
    auto uu = static_cast<uint32_t>(u);
    for (int32_t first = 0; first < columns; first += kStrip) {
        const int32_t n = std::min(kStrip, columns - first);
        for (int32_t k = 0; k < n; ++k) {
            texelColumn[k] = static_cast<uint16_t>(uu >> 16);
            uu += static_cast<uint32_t>(du);
        }
        auto vv = static_cast<uint32_t>(v);
        uint8_t* row = destination + first;
        if (!rowsRepeat) {
            for (int32_t r = 0; r < rows; ++r) {
                const uint16_t* src = rowTable[vv >> 16];
#pragma GCC unroll 4
                for (int32_t k = 0; k < n; ++k)
                    row[k] = table[(src[texelColumn[k]] & 0xFF00u) | row[k]];
                vv += static_cast<uint32_t>(dv);
                row += pitch;
            }
            continue;
        }
        uint32_t taken = ~(vv >> 16); // no source row taken yet
        int32_t lo = 0, hi = 0;
        for (int32_t r = 0; r < rows; ++r) {
            if ((vv >> 16) != taken) {
                taken = vv >> 16;
                const uint16_t* src = rowTable[taken];
                for (int32_t k = 0; k < n; ++k)
                    pens[k] = static_cast<uint8_t>(src[texelColumn[k]] >> 8);
                lo = 0;
                hi = n;
                if (zeroKeeps) {
                    while (lo < hi && pens[lo] == 0) ++lo;
                    while (hi > lo && pens[hi - 1] == 0) --hi;
                }
            }
#pragma GCC unroll 4
            for (int32_t k = lo; k < hi; ++k) row[k] = table[uint32_t{pens[k]} << 8 | row[k]];
            vv += static_cast<uint32_t>(dv);
            row += pitch;
        }
    }
}

namespace {

// One entry of the first pass: a face drawn, or a light's marker written.
void DrawEntry(const ZELT_DeepEntry& e, int32_t i, FlareSink& sink) {
    sink.order = static_cast<uint32_t>(i) * 4;
    if (e.Kind == ZELT_DE_FACE) {
        auto* face = static_cast<ZELT_Face*>(e.Item);
        if (!face) return;
        ZELT_RenderFace(face);
        const ZELT_Entity* owner = face->Owner;
        if (owner && (owner->RenderFlags & ZELT_RF_SPARKLES) && owner->SparkleEffect &&
            face->Corner[0] && face->Corner[1] && face->Corner[2])
            MarkSparkles(face, sink);
    } else if (e.Kind == ZELT_DE_FLARE) {
        auto* light = static_cast<ZELT_Entity*>(e.Item);
        if (!light) return;
        uint8_t* p = FramePixel(light->ScreenX, light->ScreenY);
        if (!Owns(p, light->ScreenY)) return;
        if (light->FlareEffect && p && sink.n < sink.capacity) {
            light->SavedPixel = *p;
            *p = kMarker;
            sink.Add(e, 0);
        }
    }
}

// The pixels where entries behind the front part write markers: lights, and the corners of
// faces of sparkling objects. A marker tells at the end whether anything nearer covered it, by
// the pen found there, and the pen saved under it is put back; so where a face of the front part
// drew such a pixel, that pixel is drawn by the entries behind as if it were not covered (their
// markers and pens as ever), and the front face's pen is put back once they are drawn, as the
// face would have drawn over them. At most kMarkerPixels a frame per thread; more, and the frame
// is drawn in the plain order (the part behind first, uncovered).
constexpr int32_t kMarkerPixels = 4096;

struct MarkerPixels {
    uint8_t* at[kMarkerPixels];
    uint8_t before[kMarkerPixels]; // the pen there before the front part was drawn
    uint8_t pen[kMarkerPixels];    // the front face's pen, for those kept
    int32_t n, kept;
};
thread_local MarkerPixels tMarkers;

// Adds p (a pixel in this thread's rows) to the list; false when it is full.
bool AddMarkerPixel(uint8_t* p, int32_t y) {
    if (!p || y < ZELT_BandTop || y >= ZELT_BandBottom) return true;
    MarkerPixels& m = tMarkers;
    if (m.n >= kMarkerPixels) return false;
    m.before[m.n] = *p;
    m.at[m.n++] = p;
    return true;
}

template <class Reaches>
bool FindMarkerPixels(const ZELT_DeepEntry* entries, int32_t front, Reaches reaches) {
    tMarkers.n = 0;
    for (int32_t i = 0; i < front; ++i) {
        if (!reaches(i)) continue;
        const ZELT_DeepEntry& e = entries[i];
        if (e.Kind == ZELT_DE_FLARE && e.Item) {
            const auto* light = static_cast<const ZELT_Entity*>(e.Item);
            if (!AddMarkerPixel(FramePixel(light->ScreenX, light->ScreenY), light->ScreenY))
                return false;
        } else if (e.Kind == ZELT_DE_FACE && e.Item) {
            const auto* face = static_cast<const ZELT_Face*>(e.Item);
            if (!face->Owner || !(face->Owner->RenderFlags & ZELT_RF_SPARKLES)) continue;
            for (const ZELT_Vertex* v : face->Corner)
                if (v && !AddMarkerPixel(FramePixel(v->ScreenX, v->ScreenY), v->ScreenY))
                    return false;
        }
    }
    return true;
}

// Done bit of pixel p.
struct CoverBit {
    uint8_t* byte;
    uint8_t bit;
};
CoverBit BitOf(const FrameCover& f, const uint8_t* p) {
    const intptr_t offset = p - ZELT_Chunky;
    const intptr_t y = offset / ZELT_ChunkyWidth, x = offset % ZELT_ChunkyWidth;
    return {f.done + y * f.stride + (x >> 3), static_cast<uint8_t>(1u << (x & 7))};
}

// After the front part: the marker pixels it drew are opened to the entries behind, with the
// pen they held before it, or when the frame is cleared with the entries, the clear's.
void OpenMarkerPixels(const FrameCover& f) {
    MarkerPixels& m = tMarkers;
    m.kept = 0;
    for (int32_t k = 0; k < m.n; ++k) {
        const CoverBit b = BitOf(f, m.at[k]);
        if (!(*b.byte & b.bit)) continue; // not drawn by the front part, or opened already
        *b.byte = static_cast<uint8_t>(*b.byte & ~b.bit);
        uint8_t* p = m.at[k];
        m.pen[m.kept] = *p;
        *p = m.before[k];
        if (f.clearView) {
            const intptr_t offset = p - ZELT_Chunky;
            const auto y = static_cast<int32_t>(offset / ZELT_ChunkyWidth);
            const auto x = static_cast<int32_t>(offset % ZELT_ChunkyWidth);
            ZELT_ClearXViewPart(f.clearScene, f.clearView, x, y, x + 1, y + 1, nullptr, 0);
        }
        m.at[m.kept++] = p;
    }
}

// Once the entries behind are drawn: the front faces' pens go back over them.
void CloseMarkerPixels() {
    const MarkerPixels& m = tMarkers;
    for (int32_t k = 0; k < m.kept; ++k) *m.at[k] = m.pen[k];
}

// The first pass: faces and lights of the deep buffer in order, markers written as their owners
// are drawn. With a cover, the entries from `front` on are drawn first, nearest first, each
// leaving the pixels a nearer one drew; then the entries before `front`, back to front, leaving
// the pixels the front part drew (but its marker pixels). `reaches(i)` says whether entry i can
// draw in this thread's rows.
template <class Reaches>
void DrawEntries(const ZELT_DeepEntry* entries, int32_t count, int32_t front,
                 const FrameCover& cover, FlareSink& sink, Reaches reaches) {
    if (!cover.done) front = count;
    const bool behindAfter = front < count && FindMarkerPixels(entries, front, reaches);
    if (!behindAfter) {
        ClearCoverRows(cover, nullptr);
        for (int32_t i = 0; i < front; ++i)
            if (reaches(i)) DrawEntry(entries[i], i, sink);
    }
    if (front >= count) return;
    BeginCover(cover);
    for (int32_t i = count - 1; i >= front; --i) {
        const ZELT_DeepEntry& e = entries[i];
        // Entries from front on are faces (or draw nothing, NeedsItsPlace).
        if (reaches(i) && e.Kind == ZELT_DE_FACE && e.Item &&
            !CoveredFace(static_cast<const ZELT_Face*>(e.Item)))
            DrawEntry(e, i, sink);
    }
    if (behindAfter) ClearCoverRows(cover, cover.done);
    if (behindAfter && front > 0) {
        OpenMarkerPixels(cover);
        ZELT_Cover.marks = false;
        for (int32_t i = 0; i < front; ++i)
            if (reaches(i) && !HiddenEntry(entries[i])) DrawEntry(entries[i], i, sink);
        CloseMarkerPixels();
    }
    EndCover();
}

// The third pass: the flares nothing covered, in list order.
void DrawFlares(const ZELT_DeepEntry* flares, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const ZELT_DeepEntry& e = flares[i];
        if (e.Kind == ZELT_DE_FLARE) {
            const auto* light = static_cast<const ZELT_Entity*>(e.Item);
            DrawFlare(light->FlareEffect, light->ScreenX, light->ScreenY, light->Depth);
        } else if (e.Kind == ZELT_DE_SPARKLE) {
            const auto* face = static_cast<const ZELT_Face*>(e.Item);
            if (const ZELT_Vertex* v = SparkleVertex(e))
                DrawFlare(face->Owner->SparkleEffect, v->ScreenX, v->ScreenY, v->ViewZ);
        }
    }
}

// A banded frame. The frame is cut into more bands than there are workers, and each worker takes
// the next band not yet taken until none is left, so that a worker whose bands hold little
// finishes early and takes more, rather than waiting for the busiest band. Each band has its own
// flare list, which the calling thread then merges into the scene's in the order a single
// thread finds them.
//
// Before the bands are drawn, the rows each deep-buffer entry can reach are found once, in
// parallel (`Reach`), so that a band passes over the entries outside it without reading their
// faces and corners.
struct Reach {
    int16_t top, bottom; // rows [top, bottom] of the frame, held to -1 .. 32767
};
constexpr Reach kEveryBand{-1, 32767};

struct Banded {
    ZELT_Scene* scene;
    int32_t faces, capacity, height, bands;
    int32_t front;    // FrontStart of the deep buffer, from inPlace
    int32_t inPlace[ZELT_MAX_WORKERS]; // per FindReach part: its last entry that keeps its place
    FrameCover cover; // null planes: back to front
    Found* found;     // bands lists of capacity entries each
    int32_t* count; // entries in each band's list
    Reach* reach;   // per deep-buffer entry
    std::atomic<int32_t> next{0}; // the next band to take
    int32_t flares;               // entries in the merged list
};

int16_t Row16(int32_t y) {
    return static_cast<int16_t>(std::clamp(y, -1, 32767));
}

// The rows entry e can draw in. Entries that are not plain faces in their rows go to every
// band: lights (whose marker row decides in DrawEntries), faces of sparkling objects (a corner
// off the frame is marked by band 0), faces crossing a depth plane (their rows are known only
// once clipped) and faces short of corners. For the others this is the test ZELT_RenderFace
// makes.
Reach EntryReach(const ZELT_DeepEntry& e) {
    if (e.Kind != ZELT_DE_FACE || !e.Item) return kEveryBand;
    const auto* face = static_cast<const ZELT_Face*>(e.Item);
    const ZELT_Vertex *a = face->Corner[0], *b = face->Corner[1], *c = face->Corner[2];
    if (!a || !b || !c || !face->Owner || (face->Owner->RenderFlags & ZELT_RF_SPARKLES))
        return kEveryBand;
    if ((face->FaceFlags & ZELT_FF_CLIP) &&
        ((a->Outcode | b->Outcode | c->Outcode) & (ZELT_OC_NEAR | ZELT_OC_FAR)))
        return kEveryBand;
    return {Row16(std::min({a->ScreenY, b->ScreenY, c->ScreenY})),
            Row16(std::max({a->ScreenY, b->ScreenY, c->ScreenY}))};
}

void FindReach(void* data, int32_t k, int32_t n) {
    auto& b = *static_cast<Banded*>(data);
    const int32_t first = static_cast<int32_t>(int64_t{b.faces} * k / n);
    const int32_t end = static_cast<int32_t>(int64_t{b.faces} * (k + 1) / n);
    const ZELT_DeepEntry* entries = b.scene->DeepBuffer;
    for (int32_t i = first; i < end; ++i) b.reach[i] = EntryReach(entries[i]);
    // The last entry of this part that must keep its place, when the frame has a cover.
    int32_t last = -1;
    if (b.cover.done)
        for (int32_t i = end - 1; i >= first && last < 0; --i)
            if (NeedsItsPlace(entries[i])) last = i;
    b.inPlace[k] = last;
}

void EnterBand(int32_t k, int32_t n, int32_t height) {
    ZELT_BandRows(k, n, height, &ZELT_BandTop, &ZELT_BandBottom);
}
void LeaveBand() {
    ZELT_BandTop = 0;
    ZELT_BandBottom = INT32_MAX;
}

// The entries of the deep buffer that reach the band, drawn as in a single-threaded frame.
void DrawBandEntries(const Banded& b, FlareSink& sink) {
    const int32_t top = ZELT_BandTop, bottom = ZELT_BandBottom;
    const Reach* reach = b.reach;
    DrawEntries(b.scene->DeepBuffer, b.faces, b.front, b.cover, sink, [reach, top, bottom](int32_t i) {
        return reach[i].bottom >= top && reach[i].top < bottom;
    });
}

void BandFaces(void* data, int32_t, int32_t) {
    auto& b = *static_cast<Banded*>(data);
    for (;;) {
        const int32_t k = b.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= b.bands) break;
        EnterBand(k, b.bands, b.height);
        Found* found = b.found + static_cast<size_t>(k) * b.capacity;
        FlareSink sink{nullptr, found, b.capacity, 0, 0};
        DrawBandEntries(b, sink);
        // The markers of this band's flares lie in this band: uncovered here, backwards as ever.
        for (int32_t i = sink.n - 1; i >= 0; --i) Uncover(found[i].entry);
        b.count[k] = sink.n;
        LeaveBand();
    }
}

void BandFlares(void* data, int32_t, int32_t) {
    auto& b = *static_cast<Banded*>(data);
    for (;;) {
        const int32_t k = b.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= b.bands) break;
        EnterBand(k, b.bands, b.height);
        DrawFlares(b.scene->FlareBuffer, b.flares);
        LeaveBand();
    }
}

// What the frame keeps with the scene from frame to frame (ZELT_FreeDeepBuffer releases it): a
// header, then the bands' flare lists, their counts, the entries' rows and the two cover planes.
// Null when it cannot be had (the frame is then drawn by one thread, back to front).
struct ScratchHead {
    int32_t bands, capacity, faces, pad;
    int64_t planeBytes; // of each cover plane
    int64_t pad2;       // the lists start 32 bytes in
};

struct Scratch {
    Found* found;
    int32_t* count;
    Reach* reach;
    FrameCover cover;
};

bool FrameScratch(ZELT_Scene* scene, int32_t bands, int32_t capacity, int32_t faces,
                  int32_t stride, int32_t rows, Scratch& out) {
    auto* head = static_cast<ScratchHead*>(scene->BandScratch);
    const int64_t planeBytes = int64_t{stride} * rows;
    if (!head || head->bands < bands || head->capacity != capacity || head->faces < faces ||
        head->planeBytes < planeBytes) {
        int64_t bytes = planeBytes;
        if (head) {
            // Keep the larger sizes of both, so that alternating frames do not reallocate.
            bands = std::max(bands, head->bands);
            faces = std::max(faces, head->faces);
            bytes = std::max(bytes, head->planeBytes);
        }
        ZELT_FreeVec(scene->BandScratch);
        const size_t madeLists =
            static_cast<size_t>(bands) * static_cast<size_t>(capacity > 0 ? capacity : 1);
        size_t size = sizeof(ScratchHead) + madeLists * sizeof(Found) +
                      static_cast<size_t>(bands) * sizeof(int32_t) +
                      static_cast<size_t>(faces > 0 ? faces : 1) * sizeof(Reach);
        size = (size + 15) & ~size_t{15};
        head = static_cast<ScratchHead*>(ZELT_AllocVec(size + 2 * static_cast<size_t>(bytes), 0));
        scene->BandScratch = head;
        if (!head) return false;
        *head = {bands, capacity, faces, 0, bytes, 0};
        // The pending plane is kept clear from frame to frame; the done plane is cleared by
        // every frame drawn front to back.
        std::memset(reinterpret_cast<uint8_t*>(head) + size, 0, 2 * static_cast<size_t>(bytes));
    }
    // Laid out for the bands and faces the block was made for.
    const size_t madeLists =
        static_cast<size_t>(head->bands) * static_cast<size_t>(capacity > 0 ? capacity : 1);
    out.found = reinterpret_cast<Found*>(head + 1);
    out.count = reinterpret_cast<int32_t*>(out.found + madeLists);
    out.reach = reinterpret_cast<Reach*>(out.count + head->bands);
    auto at = reinterpret_cast<uintptr_t>(out.reach + (head->faces > 0 ? head->faces : 1));
    at = (at + 15) & ~uintptr_t{15};
    auto* planes = reinterpret_cast<uint8_t*>(at);
    if (planeBytes > 0)
        out.cover = {planes, planes + head->planeBytes, stride, nullptr, nullptr};
    else
        out.cover = {};
    return true;
}

// Bands per worker, and the most memory the bands' flare lists may take before fewer bands are
// used (each list holds the scene's whole flare capacity, so that no band drops a flare a single
// thread would keep).
constexpr int32_t kBandsPerWorker = 4;
constexpr size_t kListBytes = size_t{8} << 20;

int32_t BandCount(int32_t workers, int32_t capacity, int32_t height) {
    const int32_t bands = std::min(workers * kBandsPerWorker, height / 8); // workers <= ZELT_MAX_WORKERS
    const size_t perList = static_cast<size_t>(capacity > 0 ? capacity : 1) * sizeof(Found);
    const auto fit = static_cast<int32_t>(std::min<size_t>(kListBytes / perList, INT32_MAX));
    return std::max(std::min(bands, fit), workers);
}

void RenderBanded(ZELT_Scene* scene, const Scratch& scratch, int32_t faces, int32_t capacity,
                  int32_t workers, int32_t bands) {
    Banded b{};
    b.scene = scene;
    b.faces = faces;
    b.cover = scratch.cover;
    b.capacity = capacity;
    b.height = ZELT_ChunkyHeight;
    b.bands = bands;
    b.found = scratch.found;
    b.count = scratch.count;
    b.reach = scratch.reach;
    ZELT_RunWorkers(workers, FindReach, &b);
    b.front = 0;
    for (int32_t k = 0; k < workers; ++k) b.front = std::max(b.front, b.inPlace[k] + 1);
    if (b.front >= faces - 1) b.front = faces; // too little in front to draw it first
    ZELT_RunWorkers(workers, BandFaces, &b);

    // Merge by the order of a single-threaded frame; a list that would overflow keeps what a
    // single thread would have kept first.
    int32_t total = 0;
    int32_t next[ZELT_MAX_WORKERS * kBandsPerWorker] = {};
    auto list = [&b](int32_t k) { return b.found + static_cast<size_t>(k) * b.capacity; };
    while (total < capacity) {
        int32_t best = -1;
        for (int32_t k = 0; k < bands; ++k)
            if (next[k] < b.count[k] &&
                (best < 0 || list(k)[next[k]].order < list(best)[next[best]].order))
                best = k;
        if (best < 0) break;
        scene->FlareBuffer[total++] = list(best)[next[best]++].entry;
    }
    b.flares = total;
    if (total > 0) {
        b.next.store(0, std::memory_order_relaxed);
        ZELT_RunWorkers(workers, BandFlares, &b);
    }
}

} // namespace

void ZELT_SetFrontToBack(int32_t mode) {
    gFrontToBack = mode == ZELT_FTB_NEVER || mode == ZELT_FTB_ALWAYS ? mode : ZELT_FTB_AUTO;
}

namespace {

// Whether this frame draws its front part nearest first (ZELT_SetFrontToBack). Measured on the
// generated shows' scenes at 1920 x 1200 on one worker: where their faces cover the frame 0.2 to
// 1.15 times over, drawing every face back to front took 2 to 30 % less time (the cover tests,
// the bits set, the clear and background drawn under them cost more than the few pixels
// spared); at 1.3 times it took 10 % more, and at 2.7 times (the benchmark frame) far more.
bool NearestFirst(const ZELT_Scene* scene) {
    if (gFrontToBack != ZELT_FTB_AUTO) return gFrontToBack == ZELT_FTB_ALWAYS;
    const int64_t pixels = int64_t{ZELT_ChunkyWidth} * ZELT_ChunkyHeight;
    return scene->DeepArea >= pixels * 5 / 2; // twice the area: 1.25 times the frame
}

// The frame, cleared first by ZELT_ClearXView or (clear) with the entries.
void RenderScene(ZELT_Scene* scene, ZELT_XView* clear, uint32_t mode) {
    ZELT_RenderTypeMask = static_cast<int32_t>(mode << 4);
    if (!scene) {
        if (clear) ZELT_ClearXView(scene, clear);
        return;
    }

    // Entries past the buffers' capacities were never allocated.
    const int32_t faces =
        scene->DeepBuffer ? std::max(0, std::min(scene->DeepCount, scene->DeepCapacity)) : 0;
    ZELT_DeepEntry* flares = scene->FlareBuffer;
    const int32_t capacity = flares ? std::max(0, scene->FlareCapacity) : 0;

    // Bands of at least 8 rows; a frame too small for two draws on this thread.
    const int32_t n = std::min(ZELT_RenderWorkers(), ZELT_ChunkyHeight / 8);
    // Only buffers that ZELT_AllocDeepBuffer made (which ZELT_FreeDeepBuffer releases with the
    // workers' lists) are drawn banded.
    const bool banded = n > 1 && ZELT_Chunky && !InBand() && scene->DeepOrder &&
                        ZELT_ChunkyHeight <= 32767;
    const int32_t bands = banded ? BandCount(n, capacity, ZELT_ChunkyHeight) : 1;
    // Front to back needs the cover bytes, kept with buffers that ZELT_AllocDeepBuffer made.
    // Where the front part begins is found by the workers of a banded frame (with the rows each
    // entry reaches), here for one drawn by this thread, and only when it will be drawn first
    // (the search reads the faces nearest first up to the first that keeps its place).
    const bool nearestFirst = NearestFirst(scene) && ZELT_Chunky && !InBand() &&
                              scene->DeepOrder && ZELT_ChunkyWidth > 0 && ZELT_ChunkyHeight > 0;
    const int32_t front = banded ? 0 : nearestFirst ? FrontStart(scene->DeepBuffer, faces) : faces;
    const bool covered = nearestFirst && front < faces - 1;
    const int32_t stride = covered ? CoverStride(ZELT_ChunkyWidth) : 0;
    Scratch scratch{};
    const bool scratched =
        (banded || covered) && FrameScratch(scene, banded ? bands : 0, capacity, faces, stride,
                                            covered ? ZELT_ChunkyHeight : 0, scratch);
    // The clear goes with the entries only where the frame has a cover and is the view's, and
    // only the environment background's: a flat pen is cheaper filled whole.
    if (clear) {
        if (scratch.cover.done && (scene->SceneFlags & ZELT_SF_BACKMASK) == 0x100 &&
            clear->ChunkyBuffer == ZELT_Chunky &&
            clear->Width == static_cast<uint32_t>(ZELT_ChunkyWidth) &&
            clear->Height == static_cast<uint32_t>(ZELT_ChunkyHeight)) {
            scratch.cover.clearScene = scene;
            scratch.cover.clearView = clear;
        } else {
            ZELT_ClearXView(scene, clear);
        }
    }
    if (banded && scratched) {
        RenderBanded(scene, scratch, faces, capacity, n, bands);
        return;
    }

    FlareSink sink{flares, nullptr, capacity, 0, 0};
    DrawEntries(scene->DeepBuffer, faces, front, scratch.cover, sink, [](int32_t) { return true; });
    for (int32_t i = sink.n - 1; i >= 0; --i) Uncover(flares[i]);
    DrawFlares(flares, sink.n);
}

} // namespace

void ZELT_RenderScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view, uint32_t mode) {
    (void)camera;
    (void)view;
    RenderScene(scene, nullptr, mode);
}

void ZELT_ClearAndRenderScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view,
                              uint32_t mode) {
    (void)camera;
    if (!view) {
        ZELT_RenderScene(scene, camera, view, mode);
        return;
    }
    RenderScene(scene, view, mode);
}
