// Face dispatch and polygon clipping. ZELT_RenderFace picks the filler of a face's render type,
// or hands a face that crosses the screen or a depth plane to the clipper, which cuts it in three
// passes (depth, x, y), each against two parallel planes, and draws the convex remainder as a fan
// of pieces through ZELT_RenderFace again.
#include "raster_state.h"
#include "zelt/raster.h"
#include "zelt/view.h"

#include <algorithm>

constinit thread_local int16_t RenderingTypeClipped = 0;
constinit thread_local ZELT_Vertex rcf_tmpVertices[ZELT_CLIP_VERTICES] = {};
constinit thread_local ZELT_Vertex rcf_tmp2Vertices[ZELT_CLIP_VERTICES] = {};
constinit thread_local ZELT_Vertex* tmpClipVertices = nullptr;
constinit thread_local ZELT_Vertex* tmpClipEnd = nullptr;
constinit thread_local int32_t VerticesCounter = 0;
constinit thread_local int32_t VerticesCounter2 = 0;
constinit thread_local const int32_t* EnvCorection = nullptr;
constinit thread_local ZELT_Face rcf_tmpFaces[ZELT_CLIP_PIECES] = {};

namespace {

// The slot at the write cursor, or null when the cursor has reached the end of the pass's
// scratch array (tmpClipEnd). A convex polygon never fills it; corners whose outcodes disagree
// with their coordinates could, and are then dropped rather than written past the array. The
// end is the pass's own: the two arrays may lie next to each other in memory, and a cursor run
// past the end of one must not go on into the other, which the pass may be reading.
ZELT_Vertex* NextSlot() {
    return tmpClipVertices && tmpClipVertices < tmpClipEnd ? tmpClipVertices : nullptr;
}

// Appends `v` and counts it in `counter`.
void Append(const ZELT_Vertex& v, int32_t& counter) {
    ZELT_Vertex* slot = NextSlot();
    if (!slot) return;
    *slot = v;
    ++tmpClipVertices;
    ++counter;
}

// Minus the fraction of the edge from p to the plane, 16.16: ((pc - plane) << 16) / (qc - pc).
// Widened to 64 bits so that corners far outside the screen still clip (the 32-bit form keeps
// only 16 bits of the difference); within that range the result is the same. The fraction lies
// in [-1, 0] when p is beyond the plane and q is not; it is held there for corners whose outcodes
// disagree with their coordinates.
int64_t Fraction(int32_t pc, int32_t qc, int32_t plane) {
    const int64_t den = int64_t{qc} - pc;
    if (den == 0) return 0;
    const int64_t t = (int64_t{pc} - plane) * 65536 / den;
    return std::clamp<int64_t>(t, -65536, 0);
}

// p's value moved by the fraction towards q's.
int32_t Lerp(int32_t pq, int32_t qq, int64_t t) {
    return static_cast<int32_t>(int64_t{pq} - (((int64_t{qq} - pq) * t) >> 16));
}

void LerpMaps(const ZELT_Vertex& p, const ZELT_Vertex& q, int64_t t, ZELT_Vertex& out) {
    out.EnvU = Lerp(p.EnvU, q.EnvU, t);
    out.EnvV = Lerp(p.EnvV, q.EnvV, t);
    out.TexU = Lerp(p.TexU, q.TexU, t);
    out.TexV = Lerp(p.TexV, q.TexV, t);
}

uint8_t XBits(int32_t x) {
    return x < 0 ? ZELT_OC_LEFT : x >= ZELT_ChunkyWidth ? ZELT_OC_RIGHT : 0;
}
uint8_t YBits(int32_t y) {
    return y < 0 ? ZELT_OC_TOP : y >= ZELT_ChunkyHeight ? ZELT_OC_BOTTOM : 0;
}

// A projected offset held well inside 32 bits, so that later differences cannot overflow; a
// corner that far off screen is clipped to the screen all the same.
int32_t Offscreen(int64_t v) {
    constexpr int64_t kLimit = int64_t{1} << 30;
    return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// p moved onto the near (near = true) or far plane along the edge to q, projected with that
// plane's fixed factor.
ZELT_Vertex OnDepthPlane(const ZELT_Vertex& p, const ZELT_Vertex& q, bool nearPlane) {
    const int32_t plane = nearPlane ? ZELT_NearPlaneDistance : ZELT_FarPlaneDistance;
    const int64_t t = Fraction(p.ViewZ, q.ViewZ, plane);
    ZELT_Vertex out = p;
    LerpMaps(p, q, t, out);
    const int64_t x = Lerp(p.ViewX, q.ViewX, t);
    const int64_t y = Lerp(p.ViewY, q.ViewY, t);
    int64_t sx, sy;
    if (nearPlane) {
        sx = (x * ZELT_NearPerspectiveParam) >> 8;
        sy = (y * ZELT_NearPerspectiveParam) >> 8;
    } else {
        // The far factor is the table entry at the far plane's depth, which has 8 fraction bits
        // when that depth lies below ZELT_PTPrecisionDecrese (a near far plane on a wide
        // screen), else 16: the same shift as the vertex pass uses at that depth.
        const int shift = ZELT_FarPlaneDistance < ZELT_PTPrecisionDecrese ? 8 : 16;
        sx = (x * ZELT_FarPerspectiveParam) >> shift;
        sy = (y * ZELT_FarPerspectiveParam) >> shift;
    }
    out.ScreenX = Offscreen(ZELT_ChunkyWidth2 + sx);
    out.ScreenY = Offscreen(ZELT_ChunkyHeight2 + sy);
    if (nearPlane && EnvCorection) {
        // The screen correction of the vertex pass, for offsets the table covers.
        constexpr int64_t kLo = -ZELT_ENVCORRECTION_CENTRE;
        constexpr int64_t kHi = ZELT_ENVCORRECTION_CENTRE - 1;
        out.EnvU = Sub32(out.EnvU, EnvCorection[std::clamp(sx, kLo, kHi)]);
        out.EnvV = Sub32(out.EnvV, EnvCorection[std::clamp(sy, kLo, kHi)]);
    }
    out.Outcode =
        static_cast<uint8_t>((p.Outcode & ~0x0F) | XBits(out.ScreenX) | YBits(out.ScreenY));
    return out;
}

ZELT_Vertex OnXPlane(const ZELT_Vertex& p, const ZELT_Vertex& q, int32_t plane) {
    const int64_t t = Fraction(p.ScreenX, q.ScreenX, plane);
    ZELT_Vertex out = p;
    LerpMaps(p, q, t, out);
    out.ScreenY = Lerp(p.ScreenY, q.ScreenY, t);
    out.ScreenX = plane;
    // On the plane the vertex is inside in x; the y pass needs its new y bits.
    out.Outcode = static_cast<uint8_t>((p.Outcode & ~0x0F) | YBits(out.ScreenY));
    return out;
}

ZELT_Vertex OnYPlane(const ZELT_Vertex& p, const ZELT_Vertex& q, int32_t plane) {
    const int64_t t = Fraction(p.ScreenY, q.ScreenY, plane);
    ZELT_Vertex out = p;
    LerpMaps(p, q, t, out);
    out.ScreenX = Lerp(p.ScreenX, q.ScreenX, t);
    out.ScreenY = plane;
    return out;
}

// The common form of the three edge routines: nothing when both ends are beyond one plane; the
// start (moved onto the plane it is beyond, else as it is); the end when it is beyond a plane.
template <class Move>
void ClipEdge(const ZELT_Vertex& a, const ZELT_Vertex& b, uint8_t lowBit, uint8_t highBit,
              int32_t& counter, Move move) {
    if (a.Outcode & b.Outcode & (lowBit | highBit)) return;
    if (a.Outcode & lowBit)
        Append(move(a, b, true), counter);
    else if (a.Outcode & highBit)
        Append(move(a, b, false), counter);
    else
        Append(a, counter);
    if (b.Outcode & lowBit)
        Append(move(b, a, true), counter);
    else if (b.Outcode & highBit)
        Append(move(b, a, false), counter);
}

} // namespace

void rcf_ZClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b) {
    EnvCorection =
        ZELT_EnvCorrectionTable ? ZELT_EnvCorrectionTable + ZELT_ENVCORRECTION_CENTRE : nullptr;
    ClipEdge(*a, *b, ZELT_OC_NEAR, ZELT_OC_FAR, VerticesCounter,
             [](const ZELT_Vertex& p, const ZELT_Vertex& q, bool low) {
                 return OnDepthPlane(p, q, low);
             });
}

void rcf_XClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b) {
    ClipEdge(*a, *b, ZELT_OC_LEFT, ZELT_OC_RIGHT, VerticesCounter2,
             [](const ZELT_Vertex& p, const ZELT_Vertex& q, bool low) {
                 return OnXPlane(p, q, low ? 0 : ZELT_ChunkyWidth - 1);
             });
}

void rcf_YClipEdge(const ZELT_Vertex* a, const ZELT_Vertex* b) {
    ClipEdge(*a, *b, ZELT_OC_TOP, ZELT_OC_BOTTOM, VerticesCounter,
             [](const ZELT_Vertex& p, const ZELT_Vertex& q, bool low) {
                 return OnYPlane(p, q, low ? 0 : ZELT_ChunkyHeight - 1);
             });
}

void RenderClipFace(const ZELT_Face* face) {
    tmpClipVertices = rcf_tmpVertices;
    tmpClipEnd = rcf_tmpVertices + ZELT_CLIP_VERTICES;
    VerticesCounter = -1;
    rcf_ZClipEdge(face->Corner[0], face->Corner[1]);
    rcf_ZClipEdge(face->Corner[1], face->Corner[2]);
    rcf_ZClipEdge(face->Corner[2], face->Corner[0]);
    if (VerticesCounter < 0) return;

    tmpClipVertices = rcf_tmp2Vertices;
    tmpClipEnd = rcf_tmp2Vertices + ZELT_CLIP_VERTICES;
    VerticesCounter2 = -1;
    const int32_t lastZ = VerticesCounter;
    for (int32_t i = 0; i < lastZ; ++i) rcf_XClipEdge(&rcf_tmpVertices[i], &rcf_tmpVertices[i + 1]);
    rcf_XClipEdge(&rcf_tmpVertices[lastZ], &rcf_tmpVertices[0]);
    if (VerticesCounter2 < 0) return;

    tmpClipVertices = rcf_tmpVertices;
    tmpClipEnd = rcf_tmpVertices + ZELT_CLIP_VERTICES;
    VerticesCounter = -2;
    const int32_t lastX = VerticesCounter2;
    for (int32_t i = 0; i < lastX; ++i)
        rcf_YClipEdge(&rcf_tmp2Vertices[i], &rcf_tmp2Vertices[i + 1]);
    rcf_YClipEdge(&rcf_tmp2Vertices[lastX], &rcf_tmp2Vertices[0]);
    if (VerticesCounter < 0) return;

    // Vertex 0 and each pair of neighbours after it make one piece of the fan.
    const int32_t pieces = VerticesCounter;
    for (int32_t k = 0; k < pieces; ++k) {
        RenderingTypeClipped = 1;
        ZELT_Face& piece = rcf_tmpFaces[k];
        piece.Corner[0] = &rcf_tmpVertices[0];
        piece.Corner[1] = &rcf_tmpVertices[k + 1];
        piece.Corner[2] = &rcf_tmpVertices[k + 2];
        piece.Owner = face->Owner;
        ZELT_RenderFace(&rcf_tmpFaces[k]);
    }
}

namespace {
// Filler of each render type; the other combinations are not drawn.
using Filler = void (*)(const ZELT_Face*);
constexpr Filler kFillers[16] = {
    nullptr,                          // 0
    RenderTransparentFace,            // 1 transparent
    RenderTextureFace,                // 2 texture
    RenderTextureTransparentFace,     // 3 texture + transparent
    RenderEnvironmentFace,            // 4 environment
    nullptr,                          // 5
    RenderTextureEnvironmentFace,     // 6 texture + environment
    RenderTextureEnvironmentTranspar, // 7 texture + environment + transparent
    nullptr,                          // 8 .. 13
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    RenderTextureEnvironmentBumpFace, // 14 texture + environment + bump
    nullptr,
};
} // namespace

namespace {

// False when no row of the face lies in this thread's band. A face that crosses a depth plane
// has no screen rows to go by until it is clipped; every other face (or piece) draws only rows
// between its corners' rows.
bool ReachesBand(const ZELT_Face* face, bool piece) {
    const ZELT_Vertex *a = face->Corner[0], *b = face->Corner[1], *c = face->Corner[2];
    if (!piece && (face->FaceFlags & ZELT_FF_CLIP) &&
        ((a->Outcode | b->Outcode | c->Outcode) & (ZELT_OC_NEAR | ZELT_OC_FAR)))
        return true;
    const int32_t top = std::min({a->ScreenY, b->ScreenY, c->ScreenY});
    const int32_t bottom = std::max({a->ScreenY, b->ScreenY, c->ScreenY});
    return bottom >= ZELT_BandTop && top < ZELT_BandBottom;
}

void Dispatch(ZELT_Face* face, uint32_t rt, bool piece) {
    // A piece is never clipped again: the clipper's scratch holds the polygon being drawn.
    if ((face->FaceFlags & ZELT_FF_CLIP) && !piece) {
        // Drawn front to back, the pieces set pending cover bits, settled once all are drawn.
        ZELT_CoverState& cover = ZELT_Cover;
        const bool marks = cover.done && cover.marks;
        if (marks) cover.mark = cover.pending;
        RenderClipFace(face);
        if (marks) SettleCover();
    } else if (ZELT_RenderTypeMask == 0) {
        RenderWireFace(face);
    } else if (Filler fill = kFillers[rt & ZELT_RF_TYPEMASK]) {
        fill(face);
    }
}

} // namespace

void ZELT_RenderFace(ZELT_Face* face) {
    if (!face || !face->Owner) return;
    if (!face->Corner[0] || !face->Corner[1] || !face->Corner[2]) return;
    const uint32_t rt = face->Owner->RenderFlags;
    const bool piece = RenderingTypeClipped != 0;
    if (InBand()) {
        // Several threads draw this face at once, and the one that owns a corner's row may be
        // marking its sparkle: a face is drawn from copies of the corner fields that set-up and
        // clipping read, with a textured face's own coordinates. Pieces are this thread's own.
        if (ReachesBand(face, piece)) {
            if (!piece) {
                ZELT_Vertex corners[3] = {};
                ZELT_Face copy = *face;
                for (int i = 0; i < 3; ++i) {
                    const ZELT_Vertex& v = *face->Corner[i];
                    ZELT_Vertex& c = corners[i];
                    c.ViewX = v.ViewX;
                    c.ViewY = v.ViewY;
                    c.ViewZ = v.ViewZ;
                    c.ScreenX = v.ScreenX;
                    c.ScreenY = v.ScreenY;
                    c.EnvU = v.EnvU;
                    c.EnvV = v.EnvV;
                    c.Outcode = v.Outcode;
                    const bool textured = (rt & ZELT_RF_TEXTURE) != 0;
                    c.TexU = textured ? face->CornerUV[2 * i] : v.TexU;
                    c.TexV = textured ? face->CornerUV[2 * i + 1] : v.TexV;
                    copy.Corner[i] = &c;
                }
                Dispatch(&copy, rt, piece);
            } else {
                Dispatch(face, rt, piece);
            }
        }
        RenderingTypeClipped = 0;
        return;
    }
    if (!piece && (rt & ZELT_RF_TEXTURE)) {
        // Texture coordinates belong to the face: neighbours may map a shared corner apart.
        // Clipped pieces already carry interpolated ones.
        for (int i = 0; i < 3; ++i) {
            face->Corner[i]->TexU = face->CornerUV[2 * i];
            face->Corner[i]->TexV = face->CornerUV[2 * i + 1];
        }
    }
    Dispatch(face, rt, piece);
    RenderingTypeClipped = 0;
}
