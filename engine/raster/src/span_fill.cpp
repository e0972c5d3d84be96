// Span fillers: one per render type. Each walks the rows of a triangle set up by its set-up
// routine and writes the pens of one span per row, from the long edge towards the short edge.
// All colour work is table look-ups on pens.
//
// The walk works on a local copy of the edge state so that a span runs in registers (a byte
// store could otherwise alias every global), and writes the state back when the face is done.
// Rows and columns outside the frame are skipped with the channels advanced as if they had been
// drawn, so every pixel inside the frame gets exactly the value the unclipped walk gives it.
#include "raster_state.h"
#include "zelt/colour.h"
#include "zelt/texture.h"
#include "zelt/view.h"

#include <algorithm>
#include <cstring>

namespace {

// Columns of a span between L (long edge) and S (short edge), per direction of travel:
// rightwards (long edge left) from L to S - rightTrim; leftwards from L - leftShift down to
// S - leftTrim. The first pixel always takes the long-edge values.
struct ColumnRule {
    int32_t rightTrim, leftShift, leftTrim;
};
constexpr ColumnRule kBothEnds{0, 0, 0};    // L .. S either way
constexpr ColumnRule kOpenEnd{1, 1, 0};     // L .. S - 1, or L - 1 down to S
constexpr ColumnRule kShiftedLeft{0, 1, 1}; // L .. S, or L - 1 down to S - 1

// Only bits 8..15 of a channel reach an index, and those bits of a sum depend on the low 16 bits
// of its terms alone: the fillers step the channels as 16-bit lanes, eight pixels to a vector,
// and their indices are exactly those of a 32-bit walk pixel by pixel.
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int32_t kLanes = 8;

inline Lanes Splat(uint32_t v) {
    const auto x = static_cast<uint16_t>(v);
    return Lanes{x, x, x, x, x, x, x, x};
}
// Map indices of row channels and column channels (8.8): their integer bytes as one 16-bit
// number, which wraps both coordinates around the map. The fillers address a map from its first
// texel rather than from its centred origin, so the index is the signed index of the map's
// layout with its top bit flipped: unsigned, and needing no sign extension.
inline Lanes LaneIndex(Lanes row, Lanes column) {
    return ((row & 0xFF00) ^ 0x8000) | (column >> 8);
}

struct Channels {
    uint32_t c1, c2, c3, c4;
};

inline void AdvanceBy(Channels& c, const Channels& d, uint32_t n) {
    c.c1 += d.c1 * n;
    c.c2 += d.c2 * n;
    c.c3 += d.c3 * n;
    c.c4 += d.c4 * n;
}

// The per-pixel steps of one face's spans in its direction of travel: d one pixel, s* eight
// pixels as lanes.
struct Steps {
    Channels d;
    Lanes s1, s2, s3, s4;
    Lanes one1, one2, one3, one4; // d in every lane
};

// The channels of eight pixels of a span as lanes: lane k holds the channel k pixels on.
struct SpanLanes {
    Lanes c1, c2, c3, c4;
};

inline SpanLanes operator+(const SpanLanes& a, const SpanLanes& b) {
    return {a.c1 + b.c1, a.c2 + b.c2, a.c3 + b.c3, a.c4 + b.c4};
}
inline SpanLanes SplatAll(const Channels& c) {
    return {Splat(c.c1), Splat(c.c2), Splat(c.c3), Splat(c.c4)};
}
inline Channels Times(const Channels& d, uint32_t n) {
    return {d.c1 * n, d.c2 * n, d.c3 * n, d.c4 * n};
}

// The edge state of one face, held in locals for the walk. The channels of the row's first
// pixel are kept as lanes already spread along the span (`lanes`), stepped by `rowLanes` per
// row; the 32-bit row channels are made again from the rows walked when the walk ends.
struct Walk {
    uint32_t xl, dxl, xs1, dxs1, xs2, dxs2;
    int32_t h1, h2, section, side;
    int64_t y; // row of the frame
    uint32_t rows; // rows walked
    Channels row, rowStep;
    Steps step; // the face's direction of travel: rightwards when side < 0, else leftwards
    SpanLanes lanes, rowLanes;
};

Walk LoadWalk() {
    Walk w; // every field is set below
    w.rows = 0;
    w.xl = static_cast<uint32_t>(xl);
    w.dxl = static_cast<uint32_t>(dxl);
    w.xs1 = static_cast<uint32_t>(xs1);
    w.dxs1 = static_cast<uint32_t>(dxs1);
    w.xs2 = static_cast<uint32_t>(xs2);
    w.dxs2 = static_cast<uint32_t>(dxs2);
    w.h1 = h1;
    w.h2 = h2;
    w.section = 1;
    w.side = Side;
    // StartOfChunky was formed as ZELT_Chunky + top row * width; the row is needed so that rows
    // outside the frame can be recognised. The set-up keeps it; an edge state set some other
    // way has it recovered from the address.
    const auto offset = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(StartOfChunky) -
                                              reinterpret_cast<uintptr_t>(ZELT_Chunky));
    const intptr_t width = ZELT_ChunkyWidth;
    if (offset == static_cast<intptr_t>(StartRow) * width)
        w.y = StartRow;
    else
        w.y = offset >= 0 ? offset / width : -((-offset + width - 1) / width);
    w.row = {static_cast<uint32_t>(ouvst1), static_cast<uint32_t>(ouvst2),
             static_cast<uint32_t>(ouvst3), static_cast<uint32_t>(ouvst4)};
    w.rowStep = {static_cast<uint32_t>(ouvstd1), static_cast<uint32_t>(ouvstd2),
                 static_cast<uint32_t>(ouvstd3), static_cast<uint32_t>(ouvstd4)};
    Channels d{static_cast<uint32_t>(iuvstd1), static_cast<uint32_t>(iuvstd2),
               static_cast<uint32_t>(iuvstd3), static_cast<uint32_t>(iuvstd4)};
    if (w.side >= 0) d = {0u - d.c1, 0u - d.c2, 0u - d.c3, 0u - d.c4};
    const Lanes ramp{0, 1, 2, 3, 4, 5, 6, 7};
    const SpanLanes spread{ramp * Splat(d.c1), ramp * Splat(d.c2), ramp * Splat(d.c3),
                           ramp * Splat(d.c4)};
    const SpanLanes eight = SplatAll(Times(d, kLanes));
    w.step = {d,           eight.c1,    eight.c2,    eight.c3,   eight.c4,
              Splat(d.c1), Splat(d.c2), Splat(d.c3), Splat(d.c4)};
    w.lanes = SplatAll(w.row) + spread;
    w.rowLanes = SplatAll(w.rowStep);
    return w;
}

void StoreWalk(const Walk& w) {
    xl = static_cast<int32_t>(w.xl);
    xs1 = static_cast<int32_t>(w.xs1);
    dxs1 = static_cast<int32_t>(w.dxs1);
    h1 = w.h1;
    section = w.section;
    const intptr_t offset = static_cast<intptr_t>(w.y) * ZELT_ChunkyWidth;
    StartRow = static_cast<int32_t>(w.y);
    StartOfChunky = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(ZELT_Chunky) +
                                               static_cast<uintptr_t>(offset));
    Channels row = w.row;
    AdvanceBy(row, w.rowStep, w.rows);
    ouvst1 = static_cast<int32_t>(row.c1);
    ouvst2 = static_cast<int32_t>(row.c2);
    ouvst3 = static_cast<int32_t>(row.c3);
    ouvst4 = static_cast<int32_t>(row.c4);
}

inline void NextRow(Walk& w) {
    w.xl += w.dxl;
    w.xs1 += w.dxs1;
    w.lanes = w.lanes + w.rowLanes;
    ++w.y;
    ++w.rows;
}
inline void NextRows(Walk& w, uint32_t n) {
    w.xl += w.dxl * n;
    w.xs1 += w.dxs1 * n;
    w.lanes = w.lanes + SplatAll(Times(w.rowStep, n));
    w.y += n;
    w.rows += n;
}

// Integer column of an edge position: bits 16..31, read as unsigned.
inline int32_t Column(uint32_t x) {
    return static_cast<int32_t>(x >> 16);
}

// The last n (1 to 7) pixels of a span from p, with the indices of their group: each case
// writes its pixel and falls through to the ones before it.
template <int dir, class Pixel>
[[gnu::always_inline]] inline void Tail(uint8_t* p, int32_t n, Lanes a, Lanes b, Pixel& pixel) {
    switch (n) {
    case 7: pixel(p + dir * 6, uint32_t{a[6]}, uint32_t{b[6]}); [[fallthrough]];
    case 6: pixel(p + dir * 5, uint32_t{a[5]}, uint32_t{b[5]}); [[fallthrough]];
    case 5: pixel(p + dir * 4, uint32_t{a[4]}, uint32_t{b[4]}); [[fallthrough]];
    case 4: pixel(p + dir * 3, uint32_t{a[3]}, uint32_t{b[3]}); [[fallthrough]];
    case 3: pixel(p + dir * 2, uint32_t{a[2]}, uint32_t{b[2]}); [[fallthrough]];
    case 2: pixel(p + dir * 1, uint32_t{a[1]}, uint32_t{b[1]}); [[fallthrough]];
    default: pixel(p, uint32_t{a[0]}, uint32_t{b[0]});
    }
}

// The eight pixels of a group from p, with the indices of its group.
template <int dir, class Pixel>
[[gnu::always_inline]] inline void WholeGroup(uint8_t* p, Lanes a, Lanes b, Pixel& pixel) {
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) pixel(p + dir * k, uint32_t{a[k]}, uint32_t{b[k]});
}

// The channels of a span's group n pixels on (n as a 16-bit number: only the low 16 bits of a
// channel reach an index).
inline SpanLanes Ahead(const SpanLanes& c, const Steps& st, uint32_t n) {
    const Lanes m = Splat(n);
    return {c.c1 + m * st.one1, c.c2 + m * st.one2, c.c3 + m * st.one3, c.c4 + m * st.one4};
}

// Fillers that may draw a pixel twice (marked by Overwrites): the pen of an opaque filler
// depends on its channels alone, so a pixel drawn again keeps the pen it has. Their spans of
// eight pixels or more have no tail: the first group is drawn, the span moves on by its odd
// pixels (SkipOdd), and every later group is whole, the last one ending at the span's end. The
// pixels the first group and the next share are drawn twice, which costs less than the
// mispredicted jump into a tail of varying length that it saves.
template <class Pixel>
concept Overwriting = requires { Pixel::kOverwrites; };

// Moves position, count and channels of a span of at least eight pixels on by n mod 8 pixels,
// or by 8 when n is a multiple of eight; returns the pixels moved by.
template <int dir>
[[gnu::always_inline]] inline int32_t SkipOdd(uint8_t*& p, int32_t& n, SpanLanes& c,
                                              const Steps& st) {
    const int32_t odd = ((n - 1) & (kLanes - 1)) + 1;
    p += dir * odd;
    n -= odd;
    c = Ahead(c, st, static_cast<uint32_t>(odd));
    return odd;
}

// Writes n (at least 1) pixels from column x of `line` in direction dir (+1 or -1), the
// channels of the first eight in `c` and moving by st. `pixel(dst, a, b)` writes one pen from
// the index a of channels 1 and 2 and the index b of channels 3 and 4. A last group of fewer
// than eight pixels uses the first lanes of one more group (only spans shorter than eight
// have one for an Overwriting filler).
template <int dir, class Pixel>
inline void Run(uint8_t* line, int32_t x, int32_t n, SpanLanes c, const Steps& st,
                Pixel& pixel) {
    uint8_t* p = line + x;
    if constexpr (Overwriting<Pixel>) {
        if (n >= kLanes) {
            WholeGroup<dir>(p, LaneIndex(c.c1, c.c2), LaneIndex(c.c3, c.c4), pixel);
            SkipOdd<dir>(p, n, c, st);
        }
    }
    for (; n >= kLanes; n -= kLanes) {
        WholeGroup<dir>(p, LaneIndex(c.c1, c.c2), LaneIndex(c.c3, c.c4), pixel);
        p += dir * kLanes;
        c.c1 += st.s1;
        c.c2 += st.s2;
        c.c3 += st.s3;
        c.c4 += st.s4;
    }
    if (n > 0) {
        const Lanes a = LaneIndex(c.c1, c.c2), b = LaneIndex(c.c3, c.c4);
        Tail<dir>(p, n, a, b, pixel);
    }
}

// Cover bits: bit x of a row, read as the low bits of a little-endian word from byte x / 8.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cover words are read little-endian");
inline uint32_t CoverBits(const uint8_t* row, int32_t x) {
    uint64_t v;
    std::memcpy(&v, row + (x >> 3), sizeof v);
    return static_cast<uint32_t>(v >> (x & 7)) & 0xFFu;
}

// Sets bits first .. last of a row.
inline void SetCoverBits(uint8_t* row, int32_t first, int32_t last) {
    auto* words = reinterpret_cast<uint64_t*>(row);
    const int32_t a = first >> 6, b = last >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - (last & 63));
    if (a == b) {
        words[a] |= head & tail;
        return;
    }
    words[a] |= head;
    for (int32_t k = a + 1; k < b; ++k) words[k] = ~uint64_t{0};
    words[b] |= tail;
}

// True when none of bits first .. last of a row is set.
inline bool NoBitsSet(const uint8_t* row, int32_t first, int32_t last) {
    const auto* words = reinterpret_cast<const uint64_t*>(row);
    const int32_t a = first >> 6, b = last >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - (last & 63));
    if (a == b) return (words[a] & head & tail) == 0;
    uint64_t any = (words[a] & head) | (words[b] & tail);
    for (int32_t k = a + 1; k < b; ++k) any |= words[k];
    return any == 0;
}

// The pixels of a partly drawn group whose bits in `open` are set: bit j is the pixel j places
// right of `left`, the group's leftmost pixel, which is lane j of a group drawn rightwards and
// lane count - 1 - j of one drawn leftwards. The pixels are visited bit by bit (the bits follow
// no pattern a branch predictor could learn pixel by pixel), their lanes read from memory.
template <int dir, class Pixel>
[[gnu::always_inline]] inline void OpenPixels(uint8_t* left, uint32_t open, int32_t count,
                                              Lanes a, Lanes b, Pixel& pixel) {
    uint16_t ai[kLanes], bi[kLanes];
    std::memcpy(ai, &a, sizeof ai);
    std::memcpy(bi, &b, sizeof bi);
    for (; open != 0; open &= open - 1) {
        const int32_t j = __builtin_ctz(open);
        const int32_t k = dir > 0 ? j : count - 1 - j;
        pixel(left + j, uint32_t{ai[k]}, uint32_t{bi[k]});
    }
}

// The eight pixels of a group from p (column x) whose done bits are clear.
template <int dir, class Pixel>
[[gnu::always_inline]] inline void CoveredGroup(uint8_t* p, const uint8_t* done, int32_t x,
                                                const SpanLanes& c, Pixel& pixel) {
    // Bit j is the pixel j places on in memory order: rightwards pixel j, leftwards 7 - j.
    const uint32_t drawn = CoverBits(done, dir > 0 ? x : x - (kLanes - 1));
    if (drawn == 0xFFu) return;
    const Lanes a = LaneIndex(c.c1, c.c2), b = LaneIndex(c.c3, c.c4);
    if (drawn == 0)
        WholeGroup<dir>(p, a, b, pixel);
    else
        OpenPixels<dir>(dir > 0 ? p : p - (kLanes - 1), ~drawn & 0xFFu, kLanes, a, b, pixel);
}

// Run for a face drawn front to back: only pixels whose done bit is clear are written. Groups
// that nearer faces have drawn whole are passed over with their channels stepped; groups
// nothing has drawn are written as Run writes them. The bits of the pixels written are set by
// the caller once the span is drawn, so the span reads no word it has written (a pixel drawn
// twice, see Overwriting, is judged by the same bit both times).
template <int dir, class Pixel>
[[gnu::always_inline]] inline void RunCovered(uint8_t* line, const uint8_t* done, int32_t x,
                                              int32_t n, SpanLanes c, const Steps& st,
                                              Pixel& pixel) {
    uint8_t* p = line + x;
    if constexpr (Overwriting<Pixel>) {
        if (n >= kLanes) {
            CoveredGroup<dir>(p, done, x, c, pixel);
            x += dir * SkipOdd<dir>(p, n, c, st);
        }
    }
    for (; n >= kLanes; n -= kLanes) {
        CoveredGroup<dir>(p, done, x, c, pixel);
        p += dir * kLanes;
        x += dir * kLanes;
        c.c1 += st.s1;
        c.c2 += st.s2;
        c.c3 += st.s3;
        c.c4 += st.s4;
    }
    if (n <= 0) return;
    // The last n pixels: bit j is pixel j rightwards, pixel n - 1 - j leftwards.
    const uint32_t drawn =
        CoverBits(done, dir > 0 ? x : x - (n - 1)) & ((1u << n) - 1);
    if (drawn == (1u << n) - 1) return;
    const Lanes a = LaneIndex(c.c1, c.c2), b = LaneIndex(c.c3, c.c4);
    if (drawn != 0) {
        OpenPixels<dir>(dir > 0 ? p : p - (n - 1), ~drawn & ((1u << n) - 1), n, a, b, pixel);
        return;
    }
    Tail<dir>(p, n, a, b, pixel);
}

// The cover of a face being drawn front to back, held in locals for its walk.
struct FaceCover {
    const uint8_t* done; // plane of row 0
    uint8_t* mark;       // null: bits are only read
    intptr_t stride;
    bool pending;
    int32_t top, bottom, left, right;
};

// Every pixel of a span, in the face's direction of travel.
template <class Pixel>
[[gnu::always_inline]] inline void RunWhole(uint8_t* line, int32_t x, int32_t n, SpanLanes c,
                                            const Walk& w, Pixel& pixel) {
    if (w.side < 0)
        Run<1>(line, x, n, c, w.step, pixel);
    else
        Run<-1>(line, x, n, c, w.step, pixel);
}

// One span of the row at `line`: every pixel, or with a cover only those no nearer face drew.
template <ColumnRule rule, class Pixel>
[[gnu::always_inline]] inline void DrawSpan(uint8_t* line, int32_t width, const Walk& w,
                                            const Pixel& filler, FaceCover* cover = nullptr) {
    // The filler's own copy for this span: its maps and tables are then held in registers, as
    // nothing outside can reach them, instead of read again after every pixel written (a byte
    // stored may alias anything the caller's filler holds, where the walk is not inlined).
    Pixel pixel = filler;
    const int32_t l = Column(w.xl), s = Column(w.xs1);
    int32_t x, last, n;
    SpanLanes c = w.lanes;
    if (w.side < 0) {
        x = l;
        last = std::min(s - rule.rightTrim, width - 1);
        if (x > last) return;
        // L is never negative: only the right end can leave the frame.
        n = last - x + 1;
    } else {
        x = l - rule.leftShift;
        last = std::max(s - rule.leftTrim, 0);
        if (x > width - 1) {
            // Skip the columns right of the frame.
            c = Ahead(c, w.step, static_cast<uint32_t>(x - (width - 1)));
            x = width - 1;
        }
        if (x < last) return;
        n = x - last + 1;
    }
    if (!cover) {
        RunWhole(line, x, n, c, w, pixel);
        return;
    }
    const intptr_t offset = static_cast<intptr_t>(w.y) * cover->stride;
    const int32_t first = std::min(x, last), end = std::max(x, last);
    // A span nearer faces have drawn whole is passed over at once; one they have not drawn
    // into at all (most spans: the nearest faces draw first) is drawn without reading its
    // bits group by group.
    bool open;
    // Spans of at most 57 pixels: their bits, in the eight bytes from the one holding the
    // first (a row's plane has eight bytes to spare past its last bit).
    uint64_t bits = 0;
    if (n <= 57) {
        bits = ((uint64_t{1} << n) - 1) << (first & 7);
        uint64_t v;
        std::memcpy(&v, cover->done + offset + (first >> 3), sizeof v);
        const uint64_t drawn = v & bits;
        if (drawn == bits) return;
        open = drawn == 0;
    } else {
        open = NoBitsSet(cover->done + offset, first, end);
    }
    if (open) {
        RunWhole(line, x, n, c, w, pixel);
    } else if (w.side < 0) {
        RunCovered<1>(line, cover->done + offset, x, n, c, w.step, pixel);
    } else {
        RunCovered<-1>(line, cover->done + offset, x, n, c, w.step, pixel);
    }
    if (!cover->mark) return;
    if (bits != 0) {
        uint8_t* at = cover->mark + offset + (first >> 3);
        uint64_t v;
        std::memcpy(&v, at, sizeof v);
        v |= bits;
        std::memcpy(at, &v, sizeof v);
    } else {
        SetCoverBits(cover->mark + offset, first, end);
    }
    if (cover->pending) {
        const auto y = static_cast<int32_t>(w.y);
        cover->top = std::min(cover->top, y);
        cover->bottom = std::max(cover->bottom, y);
        cover->left = std::min(cover->left, first);
        cover->right = std::max(cover->right, end);
    }
}

// Walks the rows of the triangle. With `openBottom` the section switch counts one row less and
// the bottom row is not drawn. Spans are drawn by `span(line, walk)`.
template <bool openBottom, class Span> void WalkRows(Span span) {
    if (!ZELT_Chunky || ZELT_ChunkyWidth <= 0 || ZELT_ChunkyHeight <= 0) return;
    Walk w = LoadWalk();
    const int32_t width = ZELT_ChunkyWidth;
    // The rows this thread draws: the frame, or its band of a banded frame.
    const int64_t top = std::max(0, ZELT_BandTop);
    const int64_t bottom = std::min(ZELT_ChunkyHeight, ZELT_BandBottom);
    for (;;) {
        if (--w.h1 < 0) {
            if (w.section == 0) break;
            w.xs1 = w.xs2;
            w.dxs1 = w.dxs2;
            w.h1 = openBottom ? w.h2 - 1 : w.h2;
            --w.section;
            if (openBottom && w.h1 < 0) break;
        }
        if (w.y < top) {
            // Rows above the band (or above the frame, for faces that break the on-screen
            // contract): skip them in one step, within the current section.
            const auto n = static_cast<uint32_t>(std::min<int64_t>(top - w.y, int64_t{w.h1} + 1));
            NextRows(w, n);
            w.h1 -= static_cast<int32_t>(n - 1);
            continue;
        }
        if (w.y >= bottom) break; // nothing below can be drawn
        span(ZELT_Chunky + w.y * width, width, w);
        NextRow(w);
    }
    StoreWalk(w);
}

template <bool openBottom, ColumnRule rule, class Pixel> void Fill(Pixel pixel) {
    WalkRows<openBottom>([&pixel](uint8_t* line, int32_t width, const Walk& w) {
        DrawSpan<rule>(line, width, w, pixel);
    });
}

// Fill under the frame's cover while there is one: pixels whose done bit is set are left alone,
// and those written get their bit set when the cover marks.
template <bool openBottom, ColumnRule rule, class Pixel> void FillCovered(Pixel pixel) {
    ZELT_CoverState& state = ZELT_Cover;
    if (!state.done) {
        Fill<openBottom, rule>(pixel);
        return;
    }
    FaceCover cover{state.done, state.marks ? state.mark : nullptr,
                    state.stride, state.marks && state.mark != state.done,
                    state.top,    state.bottom,
                    state.left,   state.right};
    WalkRows<openBottom>([&pixel, &cover](uint8_t* line, int32_t width, const Walk& w) {
        DrawSpan<rule>(line, width, w, pixel, &cover);
    });
    state.top = cover.top;
    state.bottom = cover.bottom;
    state.left = cover.left;
    state.right = cover.right;
}
// An opaque filler's pixel, marked as one that may be drawn twice (Overwriting). Fillers that
// read the pixel they write (the transparent ones) must not be marked.
template <class Pixel> struct Overwrites {
    static constexpr bool kOverwrites = true;
    Pixel pixel;
    [[gnu::always_inline]] void operator()(uint8_t* p, uint32_t a, uint32_t b) { pixel(p, a, b); }
};
template <class Pixel> void FillOpaque(Pixel pixel) {
    FillCovered<false, kBothEnds>(Overwrites<Pixel>{pixel});
}

// Maps and tables are checked before a filler reads them: a render type whose data is missing
// (or a map of another layout, whose signed indices would leave its texels) draws nothing. The
// fillers read a map from its first texel (see LaneIndex).
const uint16_t* MapTexels(const ZELT_Map* map) {
    return IsTiledMap(map) ? map->Texels : nullptr;
}

// How a filler reads the pens of a colour map: the high or the low byte of a 16-bit texel, or,
// for a map that keeps its pens as bytes (zelt/texture.h), that byte, which is both.
struct Words {
    const uint16_t* t;
    uint32_t Hi(uint32_t i) const { return t[i] >> 8; }
    uint32_t Lo(uint32_t i) const { return t[i] & 0xFFu; }
};
struct Bytes {
    const uint8_t* p;
    uint32_t Hi(uint32_t i) const { return p[i]; }
    uint32_t Lo(uint32_t i) const { return p[i]; }
};

// Calls draw(readers...) with byte readers when every map keeps its pens, else with word
// readers.
template <class Draw> void WithReaders(const ZELT_Map* m1, Draw draw) {
    if (m1->Pens)
        draw(Bytes{m1->Pens});
    else
        draw(Words{m1->Texels});
}
template <class Draw> void WithReaders(const ZELT_Map* m1, const ZELT_Map* m2, Draw draw) {
    if (m1->Pens && m2->Pens)
        draw(Bytes{m1->Pens}, Bytes{m2->Pens});
    else
        draw(Words{m1->Texels}, Words{m2->Texels});
}

} // namespace

constinit thread_local ZELT_CoverState ZELT_Cover = {};

void SettleCover() {
    ZELT_CoverState& c = ZELT_Cover;
    if (c.done && c.top <= c.bottom && c.left <= c.right) {
        for (int32_t y = c.top; y <= c.bottom; ++y) {
            auto* done = reinterpret_cast<uint64_t*>(c.done + intptr_t{y} * c.stride);
            auto* pending = reinterpret_cast<uint64_t*>(c.pending + intptr_t{y} * c.stride);
            for (int32_t k = c.left >> 6; k <= c.right >> 6; ++k) {
                done[k] |= pending[k];
                pending[k] = 0;
            }
        }
    }
    c.mark = c.done;
    c.top = c.left = INT32_MAX;
    c.bottom = c.right = -1;
}

bool IsTiledMap(const ZELT_Map* map) {
    return map && map->Texels && map->Width == 256 && map->Height == 256 &&
           (map->MapType == ZELT_MAP_COLOR || map->MapType == ZELT_MAP_BUMP) &&
           map->Origin == map->Texels + 0x8000;
}

void RenderWireFace(const ZELT_Face* face) {
    if (CalcRenderFaceParamsA(face)) return;
    const auto wire = static_cast<uint8_t>(ZELT_WireColor);
    const auto fill = static_cast<uint8_t>(ZELT_FillColor);
    WalkRows<false>([wire, fill](uint8_t* line, int32_t width, const Walk& w) {
        const int32_t l = Column(w.xl), s = Column(w.xs1);
        const int32_t p = std::min(l, s), q = std::max(l, s);
        // The outline pen goes to the span's two end columns, the fill pen between them.
        const int32_t first = std::max(p + 1, 0), last = std::min(q - 1, width - 1);
        if (first <= last) std::memset(line + first, fill, static_cast<size_t>(last - first + 1));
        if (p < width) line[p] = wire;
        if (q < width) line[q] = wire;
    });
}

void RenderTransparentFace(const ZELT_Face* face) {
    const uint8_t* tint = face->Owner->TransLUT;
    if (!tint || CalcRenderFaceParamsA(face)) return;
    WalkRows<true>([tint](uint8_t* line, int32_t width, const Walk& w) {
        // No channels: the span is a run of tinted pens.
        const int32_t l = Column(w.xl), s = Column(w.xs1);
        int32_t first, last;
        if (w.side < 0) {
            first = l;
            last = std::min(s - 1, width - 1);
        } else {
            first = std::max(s, 0);
            last = std::min(l - 1, width - 1);
        }
        const ZELT_CoverState& cover = ZELT_Cover;
        if (!cover.done) {
            for (uint8_t* p = line + first; first <= last; ++first, ++p) *p = tint[*p];
            return;
        }
        // Under a cover, pixels a nearer face draws are left alone.
        const uint8_t* done = cover.done + w.y * cover.stride;
        for (uint8_t* p = line + first; first <= last; ++first, ++p)
            if (!((done[first >> 3] >> (first & 7)) & 1)) *p = tint[*p];
    });
}

void RenderTextureFace(const ZELT_Face* face) {
    const ZELT_Map* tex = face->Owner->TextureMap;
    if (!MapTexels(tex) || CalcRenderFaceParamsC(face)) return;
    WithReaders(tex, [](auto t) {
        FillOpaque([t](uint8_t* p, uint32_t a, uint32_t) {
            *p = static_cast<uint8_t>(t.Lo(a));
        });
    });
}

void RenderTextureTransparentFace(const ZELT_Face* face) {
    const ZELT_Map* tex = face->Owner->TextureMap;
    const uint8_t* blend = face->Owner->TransLUT;
    if (!MapTexels(tex) || !blend || CalcRenderFaceParamsC(face)) return;
    WithReaders(tex, [blend](auto t) {
        FillCovered<false, kOpenEnd>([t, blend](uint8_t* p, uint32_t a, uint32_t) {
            *p = blend[(t.Hi(a) << 8) | *p];
        });
    });
}

void RenderEnvironmentFace(const ZELT_Face* face) {
    const ZELT_Map* env = face->Owner->EnvMap;
    if (!MapTexels(env) || CalcRenderFaceParamsB(face)) return;
    WithReaders(env, [](auto e) {
        FillOpaque([e](uint8_t* p, uint32_t a, uint32_t) {
            *p = static_cast<uint8_t>(e.Lo(a));
        });
    });
}

void RenderTextureEnvironmentFace(const ZELT_Face* face) {
    const ZELT_Map* env = face->Owner->EnvMap;
    const ZELT_Map* tex = face->Owner->TextureMap;
    const uint8_t* shine = ZELT_ShineLUT;
    if (!MapTexels(env) || !MapTexels(tex) || !shine || CalcRenderFaceParamsD(face)) return;
    // The environment pen is the light level (row of the shine table), the texture pen the
    // colour (column).
    WithReaders(env, tex, [shine](auto e, auto t) {
        FillOpaque([e, t, shine](uint8_t* p, uint32_t a, uint32_t b) {
            *p = shine[(e.Hi(a) << 8) | t.Lo(b)];
        });
    });
}

void RenderTextureEnvironmentTranspar(const ZELT_Face* face) {
    const ZELT_Map* env = face->Owner->EnvMap;
    const ZELT_Map* tex = face->Owner->TextureMap;
    const uint8_t* shine = ZELT_ShineLUT;
    const uint8_t* blend = face->Owner->TransLUT;
    if (!MapTexels(env) || !MapTexels(tex) || !shine || !blend || CalcRenderFaceParamsD(face))
        return;
    WithReaders(env, tex, [shine, blend](auto e, auto t) {
        FillCovered<false, kShiftedLeft>([e, t, shine, blend](uint8_t* p, uint32_t a, uint32_t b) {
            const uint32_t lit = shine[(e.Hi(a) << 8) | t.Lo(b)];
            *p = blend[(lit << 8) | *p];
        });
    });
}

void RenderTextureEnvironmentBumpFace(const ZELT_Face* face) {
    const ZELT_Map* env = face->Owner->EnvMap;
    const ZELT_Map* tex = face->Owner->TextureMap;
    const uint16_t* bump = MapTexels(face->Owner->BumpMap);
    const uint8_t* shine = ZELT_ShineLUT;
    if (!MapTexels(env) || !MapTexels(tex) || !bump || !shine || CalcRenderFaceParamsD(face))
        return;
    // The bump entry at the texel shifts the environment index by whole rows and columns (one
    // 16-bit addition: a negative column step borrows from the row). Adding to the flipped
    // index flips the sum the same way. Its pixel costs three look-ups after the bump's, more
    // than a tail's jump costs, so its spans keep their tails (not Overwrites).
    WithReaders(env, tex, [bump, shine](auto e, auto t) {
        FillCovered<false, kBothEnds>([e, t, bump, shine](uint8_t* p, uint32_t a, uint32_t b) {
            const uint32_t k = (bump[b] + a) & 0xFFFFu;
            *p = shine[(e.Hi(k) << 8) | t.Lo(b)];
        });
    });
}
