// Face set-up: sorts a triangle's corners by row and computes the edge slopes and the gradients
// of the interpolated channels for the fillers.
#include "raster_state.h"
#include "zelt/view.h"

#include <utility>

constinit thread_local int32_t xl = 0, dxl = 0;
constinit thread_local int32_t xs1 = 0, dxs1 = 0;
constinit thread_local int32_t h1 = 0;
constinit thread_local int32_t xs2 = 0, dxs2 = 0;
constinit thread_local int32_t h2 = 0;
constinit thread_local int32_t section = 0;
constinit thread_local int32_t Side = 0;
constinit thread_local uint8_t* StartOfChunky = nullptr;
constinit thread_local int32_t StartRow = 0;
constinit thread_local int32_t ouvst1 = 0, ouvst2 = 0, ouvst3 = 0, ouvst4 = 0;
constinit thread_local int32_t ouvstd1 = 0, ouvstd2 = 0, ouvstd3 = 0, ouvstd4 = 0;
constinit thread_local int32_t iuvstd1 = 0, iuvstd2 = 0, iuvstd3 = 0, iuvstd4 = 0;
constinit thread_local int32_t ZELT_BandTop = 0, ZELT_BandBottom = INT32_MAX;

namespace {

struct Sorted {
    const ZELT_Vertex *a, *b, *c; // top, middle, bottom
    int32_t hl;                   // rows from top to bottom
    int32_t t;                    // middle row's place along the long edge, 8 fraction bits
    int32_t w;                    // middle corner to the long edge on its row, pixels
};

// Sorts the corners by row (ties keep the order the three swaps leave). False when all three
// share one row.
bool SortCorners(const ZELT_Face* face, Sorted& s) {
    const ZELT_Vertex* a = face->Corner[0];
    const ZELT_Vertex* b = face->Corner[1];
    const ZELT_Vertex* c = face->Corner[2];
    if (b->ScreenY < a->ScreenY) std::swap(a, b);
    if (a->ScreenY > c->ScreenY) std::swap(a, c);
    if (b->ScreenY > c->ScreenY) std::swap(b, c);
    s.a = a;
    s.b = b;
    s.c = c;
    s.hl = Sub32(c->ScreenY, a->ScreenY);
    return s.hl != 0;
}

// Where the middle corner's row meets the long edge. False when the middle corner lies on the
// long edge (no span to interpolate across).
bool SpanWidth(Sorted& s) {
    s.t = Div32(Shl32(Sub32(s.b->ScreenY, s.a->ScreenY), 8), s.hl);
    const int32_t along = Mul32(Sub32(s.c->ScreenX, s.a->ScreenX), s.t) >> 8;
    s.w = Sub32(Add32(s.a->ScreenX, along), s.b->ScreenX);
    return s.w != 0;
}

// Slope of an edge per row, 16.16. The shift keeps only the low 16 bits of the difference; the
// + 1 is added after the division.
int32_t EdgeStep(int32_t dx, int32_t rows) {
    return Add32(Div32(Shl32(dx, 16), rows), 1);
}

// Gradients of one channel whose corner values are qa, qb, qc.
void Channel(const Sorted& s, int32_t qa, int32_t qb, int32_t qc, int32_t& start, int32_t& perRow,
             int32_t& perPixel) {
    const int32_t ca = Sub32(qc, qa);
    perPixel = Div32(Sub32(Mul32(ca, s.t), Shl32(Sub32(qb, qa), 8)), s.w);
    perRow = Add32(Div32(Shl32(ca, 8), s.hl), 1);
    start = Shl32(qa, 8);
}

void Edges(const Sorted& s) {
    const ZELT_Vertex *a = s.a, *b = s.b, *c = s.c;
    dxl = EdgeStep(Sub32(c->ScreenX, a->ScreenX), s.hl);
    h2 = Sub32(c->ScreenY, b->ScreenY);
    dxs2 = h2 != 0 ? EdgeStep(Sub32(c->ScreenX, b->ScreenX), h2) : 0;
    h1 = Sub32(b->ScreenY, a->ScreenY);
    dxs1 = h1 != 0 ? EdgeStep(Sub32(b->ScreenX, a->ScreenX), h1) : 0;
    xl = xs1 = Shl32(a->ScreenX, 16);
    xs2 = Shl32(b->ScreenX, 16);
    // The top row may lie outside the frame when the caller breaks the on-screen contract; the
    // address is formed without pointer arithmetic so that it stays defined, and the fillers
    // never write rows outside the frame.
    const intptr_t offset = static_cast<intptr_t>(a->ScreenY) * ZELT_ChunkyWidth;
    StartRow = a->ScreenY;
    StartOfChunky = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(ZELT_Chunky) +
                                               static_cast<uintptr_t>(offset));
    // A flat-topped triangle compares the long edge with the second short edge.
    Side = h1 != 0 ? Sub32(dxl, dxs1) : Sub32(dxs2, dxl);
}

} // namespace

int32_t CalcRenderFaceParamsA(const ZELT_Face* face) {
    Sorted s;
    if (!SortCorners(face, s)) return 1;
    Edges(s);
    return 0;
}

int32_t CalcRenderFaceParamsB(const ZELT_Face* face) {
    Sorted s;
    if (!SortCorners(face, s) || !SpanWidth(s)) return 1;
    Channel(s, s.a->EnvU, s.b->EnvU, s.c->EnvU, ouvst1, ouvstd1, iuvstd1);
    Channel(s, s.a->EnvV, s.b->EnvV, s.c->EnvV, ouvst2, ouvstd2, iuvstd2);
    Edges(s);
    return 0;
}

int32_t CalcRenderFaceParamsC(const ZELT_Face* face) {
    Sorted s;
    if (!SortCorners(face, s) || !SpanWidth(s)) return 1;
    Channel(s, s.a->TexU, s.b->TexU, s.c->TexU, ouvst1, ouvstd1, iuvstd1);
    Channel(s, s.a->TexV, s.b->TexV, s.c->TexV, ouvst2, ouvstd2, iuvstd2);
    Edges(s);
    return 0;
}

int32_t CalcRenderFaceParamsD(const ZELT_Face* face) {
    Sorted s;
    if (!SortCorners(face, s) || !SpanWidth(s)) return 1;
    Channel(s, s.a->EnvU, s.b->EnvU, s.c->EnvU, ouvst1, ouvstd1, iuvstd1);
    Channel(s, s.a->EnvV, s.b->EnvV, s.c->EnvV, ouvst2, ouvstd2, iuvstd2);
    Channel(s, s.a->TexU, s.b->TexU, s.c->TexU, ouvst3, ouvstd3, iuvstd3);
    Channel(s, s.a->TexV, s.b->TexV, s.c->TexV, ouvst4, ouvstd4, iuvstd4);
    Edges(s);
    return 0;
}
