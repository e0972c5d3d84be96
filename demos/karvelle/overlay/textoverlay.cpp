// The scaled text overlay: placement of a 320-wide layout on the real frame, and the
// nearest-sample scaler that draws it with pen 0 transparent, large overlays in bands of rows on
// the render workers.
#include "zelt/textoverlay.h"
#include "zelt/workers.h"

const uint8_t* linea[ZELT_LINEA_ENTRIES];

namespace {

// Where the scaled bitmap lands and how the source is stepped through.
struct Placement {
    int32_t left, top; // top-left frame pixel, from the scaled centre
    int32_t sw, sh;    // scaled size in pixels
    uint32_t xStep, yStep; // 16.16 source steps
};

// Integer placement of the bitmap: scale 16.16 with 1.0 at width 320, sizes and centre scaled
// with truncation, the corner found from the rounded centre so that no bitmap drifts by more
// than a pixel from its proportional place. Products are formed in 64 bits and narrowed, which
// gives the 32-bit results for every real frame size. False when the scaled size is empty.
bool Place(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frameWidth, Placement* p) {
    const int32_t scale = static_cast<int32_t>(int64_t{frameWidth} * 65536 / 320);
    p->sw = static_cast<int32_t>((int64_t{w} * scale) >> 16);
    p->sh = static_cast<int32_t>((int64_t{h} * scale) >> 16);
    if (p->sw <= 0 || p->sh <= 0) return false;
    p->yStep = static_cast<uint32_t>(int64_t{h} * 65536 / p->sh);
    p->xStep = static_cast<uint32_t>(int64_t{w} * 65536 / p->sw);
    const int32_t cx = static_cast<int32_t>((int64_t{x + w / 2} * scale) >> 16);
    const int32_t cy = static_cast<int32_t>((int64_t{y + h / 2} * scale) >> 16);
    p->left = cx - p->sw / 2;
    p->top = cy - p->sh / 2;
    return true;
}

// PutScaledText shared out in bands of rows among the render workers. Band k starts its source
// row sum k rows in, exactly where the running sum of one pass would be (unsigned arithmetic
// wraps the same either way), so the pixels are those of one pass; the bands write disjoint rows.
struct Scale {
    uint32_t x0, y0, xStep, yStep;
    int32_t rows, columns, modulo;
    uint8_t* dest;
    const uint8_t* const* lines;
};

void ScaleBand(void* data, int32_t k, int32_t n) {
    const auto& s = *static_cast<const Scale*>(data);
    int32_t top, bottom;
    ZELT_BandRows(k, n, s.rows, &top, &bottom);
    if (bottom <= top) return;
    const int64_t pitch = int64_t{s.columns} + s.modulo;
    PutScaledText(s.x0, s.y0 + static_cast<uint32_t>(top) * s.yStep, s.xStep, s.yStep,
                  bottom - top, s.columns, s.dest + top * pitch, s.lines, s.modulo);
}

void PutScaledTextBanded(const Scale& s) {
    // Bands of at least 32 rows and 64 K pixels: below that a wake-up costs more than it saves.
    const int64_t pixels = int64_t{s.rows} * s.columns;
    int64_t most = s.rows / 32;
    if (pixels / 65536 < most) most = pixels / 65536;
    const int32_t n = ZELT_RenderWorkers() < most ? ZELT_RenderWorkers()
                                                   : static_cast<int32_t>(most < 1 ? 1 : most);
    ZELT_RunWorkers(n, ScaleBand, const_cast<Scale*>(&s));
}

} // namespace

void CalcLinea(const uint8_t* base, int32_t stride, int32_t count) {
    if (count > ZELT_LINEA_ENTRIES) count = ZELT_LINEA_ENTRIES;
    for (int32_t i = 0; i < count; i++) linea[i] = base + int64_t{i} * stride;
}

void PutScaledTextA(uint8_t* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t frameWidth) {
    Placement p;
    if (!frame || !Place(x, y, w, h, frameWidth, &p)) return;
    uint8_t* dest = frame + int64_t{p.top} * frameWidth + p.left;
    PutScaledTextBanded({0, 0, p.xStep, p.yStep, p.sh, p.sw, frameWidth - p.sw, dest, linea});
}

void PutScaledTextClip(uint8_t* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                       int32_t frameWidth, int32_t frameHeight) {
    Placement p;
    if (!frame || !Place(x, y, w, h, frameWidth, &p)) return;
    int32_t rows = p.sh, columns = p.sw;
    uint32_t x0 = 0, y0 = 0;
    // Rows and columns cut off at the top and left start the source that many steps in, which
    // is where the running sums of the unclipped drawing would be.
    if (p.top < 0) {
        y0 = static_cast<uint32_t>(-p.top) * p.yStep;
        rows += p.top;
        p.top = 0;
    }
    if (p.left < 0) {
        x0 = static_cast<uint32_t>(-p.left) * p.xStep;
        columns += p.left;
        p.left = 0;
    }
    if (int64_t{p.top} + rows > frameHeight) rows = frameHeight - p.top;
    if (int64_t{p.left} + columns > frameWidth) columns = frameWidth - p.left;
    if (rows <= 0 || columns <= 0) return;
    uint8_t* dest = frame + int64_t{p.top} * frameWidth + p.left;
    PutScaledTextBanded({x0, y0, p.xStep, p.yStep, rows, columns, frameWidth - columns, dest, linea});
}

void PutScaledText(uint32_t x0, uint32_t y0, uint32_t xStep, uint32_t yStep, int32_t rows,
                   int32_t columns, uint8_t* dest, const uint8_t* const* lines, int32_t modulo) {
    if (rows <= 0 || columns <= 0) return;
    if (modulo < 0) {
        // Rows that overlap are drawn in order, pixel by pixel.
        uint32_t y = y0;
        for (int32_t r = 0; r < rows; r++) {
            const uint8_t* line = lines[y >> 16];
            uint32_t x = x0;
            for (int32_t c = 0; c < columns; c++) {
                const uint8_t pen = line[x >> 16];
                if (pen != 0) *dest = pen;
                dest++;
                x += xStep;
            }
            y += yStep;
            dest += modulo;
        }
        return;
    }
    // Every row samples the same source columns: they are found once for a strip of columns and
    // read for each row of it. A pixel takes the pen where there is ink and keeps its own where
    // there is none, chosen without a branch (the edges of the letters would otherwise each cost
    // a branch the processor cannot foretell). Each pixel depends on itself alone, so strips
    // may go first.
    //
    // Text drawn larger than its lines reads each source line for several rows: that line's pens
    // under the strip's columns are taken once, with the part of them that holds ink (from the
    // first pen that is not 0 to the last), and only that part is drawn; the gaps between lines
    // of text are not drawn at all.
    constexpr int32_t kStrip = 512;
    uint16_t sourceColumn[kStrip];
    uint8_t pens[kStrip];
    const intptr_t pitch = intptr_t{columns} + modulo;
    uint32_t x = x0;
    for (int32_t first = 0; first < columns; first += kStrip) {
        const int32_t n = columns - first < kStrip ? columns - first : kStrip;
        for (int32_t k = 0; k < n; k++) {
            sourceColumn[k] = static_cast<uint16_t>(x >> 16);
            x += xStep;
        }
        uint32_t y = y0;
        uint8_t* row = dest + first;
        uint32_t taken = ~(y >> 16); // no source line taken yet
        int32_t lo = 0, hi = 0;
        for (int32_t r = 0; r < rows; r++) {
            if ((y >> 16) != taken) {
                taken = y >> 16;
                const uint8_t* line = lines[taken];
                for (int32_t k = 0; k < n; k++) pens[k] = line[sourceColumn[k]];
                lo = 0;
                hi = n;
                while (lo < hi && pens[lo] == 0) lo++;
                while (hi > lo && pens[hi - 1] == 0) hi--;
            }
            for (int32_t k = lo; k < hi; k++) {
                const uint32_t pen = pens[k];
                const uint32_t keep = pen == 0 ? 0xFFu : 0u;
                row[k] = static_cast<uint8_t>(pen | (row[k] & keep));
            }
            y += yStep;
            row += pitch;
        }
    }
}
