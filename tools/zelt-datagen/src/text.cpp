// Text set in a real font: lines of ink, outlines, anti-aliased titles for pictures and pen
// bitmaps to draw over scenes.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dg {

namespace {

// Offsets of an ellipse of radii rx, ry; the half pixel keeps the corners of a 1 x 1 radius,
// so that a one-pixel outline closes diagonally too.
std::vector<std::pair<int, int>> Ellipse(int rx, int ry) {
    std::vector<std::pair<int, int>> out;
    // At radius 1 x 1 a corner gives 0.89 and is in; at 2 x 2 it gives 1.28 and is out. Radius 0
    // leaves just the centre.
    const float ex = float(rx) + 0.5f, ey = float(ry) + 0.5f;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
            if ((float(dx) / ex) * (float(dx) / ex) + (float(dy) / ey) * (float(dy) / ey) <= 1.0f)
                out.push_back({dx, dy});
    return out;
}

// Cuts the mask down to the smallest box round its ink. Ink must be exactly 1, since the search
// looks for that value.
Mask Crop(const Mask& in) {
    int x0 = in.w, y0 = in.h, x1 = -1, y1 = -1;
    for (int y = 0; y < in.h; ++y) {
        const uint8_t* row = in.m.data() + size_t(y) * size_t(in.w);
        const uint8_t* first = std::find(row, row + in.w, 1);
        // Skipping a blank row also guarantees that the backward search below finds ink and stops.
        if (first == row + in.w) continue;
        const uint8_t* last = row + in.w - 1;
        while (*last == 0) --last;
        x0 = std::min(x0, int(first - row)), x1 = std::max(x1, int(last - row));
        y0 = std::min(y0, y), y1 = y;
    }
    Mask out;
    if (x1 < 0) return out;
    out.w = x1 - x0 + 1, out.h = y1 - y0 + 1;
    out.m.resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; ++y) {
        const uint8_t* row = in.m.data() + size_t(y + y0) * size_t(in.w) + size_t(x0);
        std::copy(row, row + out.w, out.m.begin() + ptrdiff_t(y) * out.w);
    }
    return out;
}

} // namespace

// Renders all lines first to learn the total size, then stacks them centred in one mask and crops
// it. Throws when a line cannot be rendered; the first line's gap is ignored.
Mask TextLines(const std::vector<TextLine>& lines) {
    std::vector<zelt::text::Bitmap> bitmaps(lines.size());
    int width = 0, height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string error;
        if (!zelt::text::RenderLine(lines[i].face, lines[i].size, lines[i].text, bitmaps[i], error))
            throw std::runtime_error(error);
        width = std::max(width, bitmaps[i].width);
        height += bitmaps[i].height + (i ? lines[i].gap : 0);
    }
    Mask all;
    all.w = width, all.h = std::max(0, height);
    all.m.assign(size_t(all.w) * size_t(all.h), 0);
    int top = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const zelt::text::Bitmap& bm = bitmaps[i];
        if (i) top += lines[i].gap;
        const int left = (width - bm.width) / 2;
        for (int y = 0; y < bm.height; ++y) {
            const int ty = top + y;
            // Negative gaps can move rows outside the mask; those rows are left out.
            if (ty < 0 || ty >= all.h) continue;
            const uint8_t* src = bm.pixels.data() + size_t(y) * size_t(bm.width);
            uint8_t* dst = all.m.data() + size_t(ty) * size_t(all.w) + size_t(left);
            for (int x = 0; x < bm.width; ++x) dst[x] |= src[x]; // lines may overlap
        }
        top += bm.height;
    }
    return Crop(all);
}

// Widens the ink by an ellipse. The result is larger by rx and ry on each side, so callers must
// shift it back by that much to line it up with the input.
Mask Grow(const Mask& mask, int rx, int ry) {
    Mask out;
    out.w = mask.w + 2 * rx, out.h = mask.h + 2 * ry;
    out.m.assign(size_t(out.w) * size_t(out.h), 0);
    const auto kernel = Ellipse(rx, ry);
    // Steps within the output's rows; the margin of rx and ry keeps each of them inside the
    // buffer.
    std::vector<ptrdiff_t> offsets;
    for (auto [dx, dy] : kernel) offsets.push_back(ptrdiff_t(dy) * out.w + dx);
    for (int y = 0; y < mask.h; ++y) {
        const uint8_t* row = mask.m.data() + size_t(y) * size_t(mask.w);
        uint8_t* centre = out.m.data() + size_t(y + ry) * size_t(out.w) + size_t(rx);
        for (int x = 0; x < mask.w; ++x)
            if (row[x])
                for (ptrdiff_t o : offsets) centre[x + o] = 1;
    }
    return out;
}

// Sets the text ss times larger and averages the ink under each picture pixel, giving coverage
// from 0 to 1.
Coverage TextCoverage(const std::vector<TextLine>& lines, float aspect, int ss) {
    std::vector<TextLine> big = lines;
    for (TextLine& l : big) l.size *= ss, l.gap *= ss;
    const Mask m = TextLines(big);
    // Source pixels are squares of 1/ss rows; a picture pixel spans ss * aspect of them across.
    const float sx = float(ss) * aspect;
    Coverage cov;
    cov.w = int(std::ceil(float(m.w) / sx)), cov.h = (m.h + ss - 1) / ss;
    cov.c.assign(size_t(cov.w) * size_t(cov.h), 0.0f);
    std::vector<int> col(size_t(cov.w) + 1);
    // A source column belongs to the pixel its centre falls in, so each is counted once. With sx =
    // 2.5 the borders are 0, 2, 5, 7, and the pixels take 2, 3 and 2 columns.
    for (int x = 0; x <= cov.w; ++x) col[size_t(x)] = std::min(m.w, int(std::ceil(float(x) * sx - 0.5f)));
    for (int y = 0; y < cov.h; ++y)
        for (int x = 0; x < cov.w; ++x) {
            int ink = 0, all = 0;
            for (int j = y * ss; j < (y + 1) * ss; ++j) {
                const int i0 = col[size_t(x)], i1 = col[size_t(x) + 1];
                all += i1 - i0;
                // Rows below the mask count as empty: with 10 rows and ss = 4 the third pixel row
                // holds 2 of 4, so full ink there gives 0.5.
                if (j >= m.h) continue;
                const uint8_t* row = m.m.data() + size_t(j) * size_t(m.w);
                for (int i = i0; i < i1; ++i) ink += row[i];
            }
            cov.c[size_t(y) * size_t(cov.w) + size_t(x)] = all ? float(ink) / float(all) : 0.0f;
        }
    return cov;
}

void DrawTitle(Image& img, const Coverage& cov, int cx, int cy, const TitleStyle& style) {
    const int x0 = cx - cov.w / 2, y0 = cy - cov.h / 2;
    // The outline is given in rows; dividing by the aspect makes it look as wide as it is high on
    // pixels that are not square.
    const int ry = style.outline, rx = std::max(0, int(std::lround(float(style.outline) / style.aspect)));
    Mask ink;
    ink.w = cov.w, ink.h = cov.h;
    ink.m.resize(cov.c.size());
    for (size_t i = 0; i < cov.c.size(); ++i) ink.m[i] = cov.c[i] > 0.0f;
    const Mask edge = Grow(ink, rx, ry);
    // Chrome: bright at the top, darkening to a sharp horizon just below the middle, then
    // bright again towards the bottom.
    auto shine = [](float t) {
        // Falls from 1.0 to 0.6, drops to 0.5 at the horizon and climbs to 0.92.
        if (t < 0.55f) return 1.0f - 0.4f * t / 0.55f;
        return 0.5f + 0.42f * (t - 0.55f) / 0.45f;
    };
    for (int y = 0; y < edge.h; ++y)
        for (int x = 0; x < edge.w; ++x) {
            if (!edge.at(x, y)) continue;
            const int px = x0 - rx + x, py = y0 - ry + y;
            if (px < 0 || py < 0 || px >= img.w || py >= img.h) continue;
            const int ix = x - rx, iy = y - ry;
            // Outline pixels outside the text get coverage 0 and so level 0 of the ramp, and the
            // soft edges of the letters shade towards it.
            const float c = (ix >= 0 && iy >= 0 && ix < cov.w && iy < cov.h) ? cov.at(ix, iy) : 0.0f;
            const float level = c * shine((float(iy) + 0.5f) / float(cov.h));
            img.at(px, py) = DitherPen(style.ramp, level, px, py);
        }
}

Image TextBitmap(const Mask& mask, int w, int h, uint8_t ink, uint8_t shadow, int shadowDx, int shadowDy) {
    // A shadow needs one pixel of outline all round plus its shift: shadowDx = 2 gives 1 on the
    // left and 3 on the right, -2 the reverse. Shadow pen 0 means no outline, no shadow and no
    // margin.
    const int left = shadow ? std::max(1, 1 - shadowDx) : 0, top = shadow ? std::max(1, 1 - shadowDy) : 0;
    const int right = shadow ? std::max(1, 1 + shadowDx) : 0, bottom = shadow ? std::max(1, 1 + shadowDy) : 0;
    const int cw = mask.w + left + right, ch = mask.h + top + bottom;
    if (cw > w || ch > h)
        throw std::runtime_error("text of " + std::to_string(cw) + " x " + std::to_string(ch) +
                                 " pixels does not fit into " + std::to_string(w) + " x " + std::to_string(h));
    Image img(w, h);
    // Centres text and margins as one block; the size check above and these margins keep the
    // unclipped writes below within the image.
    const int ox = (w - cw) / 2 + left, oy = (h - ch) / 2 + top;
    if (shadow) {
        // Grow moves the origin by one pixel, hence the - 1 when drawing. The outline is drawn in
        // place and again at the shadow's offset, before the ink that must cover it.
        const Mask outline = Grow(mask, 1, 1);
        for (auto [dx, dy] : {std::pair{0, 0}, std::pair{shadowDx, shadowDy}})
            for (int y = 0; y < outline.h; ++y)
                for (int x = 0; x < outline.w; ++x)
                    if (outline.at(x, y)) img.at(ox - 1 + dx + x, oy - 1 + dy + y) = shadow;
    }
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (mask.at(x, y)) img.at(ox + x, oy + y) = ink;
    return img;
}

Image TextImage(const std::vector<std::string>& lines, int w, int h, int pointSize, uint8_t pen, uint8_t shadow) {
    std::vector<TextLine> set;
    for (const std::string& l : lines) set.push_back({l, zelt::text::Face::SansBold, pointSize, 0});
    return TextBitmap(TextLines(set), w, h, pen, shadow);
}

// Pen 0 in the text is transparent, and pixels outside the picture are dropped, so x and y may be
// negative.
void Overlay(Image& dst, const Image& text, int x, int y) {
    for (int ty = 0; ty < text.h; ++ty)
        for (int tx = 0; tx < text.w; ++tx) {
            const uint8_t p = text.at(tx, ty);
            const int dx = x + tx, dy = y + ty;
            if (p && dx >= 0 && dy >= 0 && dx < dst.w && dy < dst.h) dst.at(dx, dy) = p;
        }
}

} // namespace dg
