// The building blocks of the pictures: dithered pens, gradients, text layout and outlines,
// overlays and block letters.
#include "art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using namespace dg;
using zelt::text::Face;

TEST(Dither, AFourByFourBlockAveragesToTheValue) {
    // Any 4 x 4 block holds every threshold once, so its mean pen is the exact value in steps
    // of 1/16 of a pen.
    const Pens pens{10, 20};
    for (float v : {0.0f, 0.013f, 0.25f, 0.5f, 0.61f, 0.999f, 1.0f}) {
        SCOPED_TRACE(v);
        // The blocks start at x = 0 or 3 and y = 5, off the multiples of four, so the mean has to
        // hold wherever the block lies and not just on the pattern's own grid.
        for (int ox : {0, 3}) {
            double sum = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const uint8_t p = DitherPen(pens, v, x + ox, y + 5);
                    // Pens{10, 20} is a first pen and a count, so the last pen is 29.
                    ASSERT_GE(p, 10);
                    ASSERT_LE(p, 29);
                    sum += p;
                }
            // The value spans the 19 steps between 20 pens: v = 0.5 must average 19.5. The
            // tolerance is one threshold of the sixteen, plus a little for rounding.
            EXPECT_NEAR(sum / 16.0, 10.0 + v * 19.0, 1.0 / 16.0 + 1e-6);
        }
    }
    // Values outside 0 to 1 are clamped to the end pens and never reach a neighbouring pen range.
    EXPECT_EQ(DitherPen(pens, -3.0f, 1, 1), 10);
    EXPECT_EQ(DitherPen(pens, 7.0f, 2, 3), 29);
}

TEST(Dither, CyclicValuesWrapAround) {
    const Pens pens{100, 16};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // 0.999 of 16 pens is 15.984, so a pixel gets either the last pen, 115, or the next
            // one up, which wraps to 100.
            const uint8_t p = DitherPenCyclic(pens, 0.999f, x, y);
            EXPECT_TRUE(p == 115 || p == 100) << int(p);
            // Quarters and halves are exact in a float, so the whole turns drop out without
            // rounding and the pens can be compared for equality.
            EXPECT_EQ(DitherPenCyclic(pens, 0.5f + 3.0f, x, y), DitherPenCyclic(pens, 0.5f, x, y));
            EXPECT_EQ(DitherPenCyclic(pens, -0.25f, x, y), DitherPenCyclic(pens, 0.75f, x, y));
        }
}

TEST(Gradient, RunsFromTheFirstStopToTheLastAndTouchesNothingElse) {
    Palette pal;
    pal.fill({7, 7, 7});
    // Eleven pens from 20 put the three stops on pens 20, 25 and 30. Pens 19 and 31 keep the 7
    // they were filled with, which shows that the fill stays within its range.
    FillPens(pal, {20, 11}, {{0, 0, 0}, {100, 200, 50}, {200, 0, 250}});
    EXPECT_EQ(pal[19].r, 7);
    EXPECT_EQ(pal[31].g, 7);
    EXPECT_EQ(pal[20].r, 0);
    EXPECT_EQ(pal[25].r, 100);
    EXPECT_EQ(pal[25].g, 200);
    EXPECT_EQ(pal[30].b, 250);
    EXPECT_EQ(pal[23].r, 60); // three fifths of the way to the middle stop
    // In a cyclic fill the way back to the first stop takes pens too: with 8 pens and two stops
    // each leg is 4 pens long, so pen 47 is three quarters of the way back, 160 / 4 = 40.
    FillPensCyclic(pal, {40, 8}, {{0, 0, 0}, {160, 0, 0}});
    EXPECT_EQ(pal[40].r, 0);
    EXPECT_EQ(pal[44].r, 160);
    EXPECT_EQ(pal[47].r, 40); // on the way back to the first stop
}

TEST(TextLayout, LinesAreCroppedToTheirInkAndCentred) {
    const Mask one = TextLines({{"ZELT", Face::SansBold, 40}});
    const Mask two = TextLines({{"ZELT", Face::SansBold, 40}, {"ZELT", Face::SansBold, 20, 5}});
    ASSERT_GT(one.w, 0);
    for (const Mask* m : {&one, &two}) { // ink on every edge of the cropped mask
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < m->w; ++x) top |= m->at(x, 0) != 0, bottom |= m->at(x, m->h - 1) != 0;
        for (int y = 0; y < m->h; ++y) left |= m->at(0, y) != 0, right |= m->at(m->w - 1, y) != 0;
        EXPECT_TRUE(top && bottom && left && right);
    }
    // The shorter second line is centred under the first, so it can't widen the mask. The height
    // grows by the gap of 5 and by more than 10 rows of ink.
    EXPECT_EQ(two.w, one.w);
    EXPECT_GT(two.h, one.h + 5 + 10);
    EXPECT_THROW(TextLines({{"x", Face::Sans, 0}}), std::runtime_error);
}

TEST(TextLayout, GrowAddsAnOutlineAllRound) {
    Mask dot;
    dot.w = dot.h = 1;
    dot.m = {1};
    // The two numbers are the reach sideways and up and down, so a single dot grown by 3 and 1
    // becomes 1 + 2 * 3 = 7 wide and 1 + 2 * 1 = 3 high.
    const Mask one = Grow(dot, 1, 1), wide = Grow(dot, 3, 1);
    EXPECT_EQ(one.w, 3);
    EXPECT_EQ(std::count(one.m.begin(), one.m.end(), 1), 9); // the corners close too
    EXPECT_EQ(wide.w, 7);
    EXPECT_EQ(wide.h, 3);
    EXPECT_EQ(wide.at(0, 1), 1);
    // With unequal reaches the outline is rounded: the middle row gets to the edge, the corner
    // stays empty.
    EXPECT_EQ(wide.at(0, 0), 0);
}

TEST(TextLayout, CoverageOfNarrowPixelsIsWiderAndSoftEdged) {
    const std::vector<TextLine> line = {{"Karvelle", Face::SansBold, 30}};
    const Coverage square = TextCoverage(line, 1.0f), narrow = TextCoverage(line, 0.5f);
    // Pixels half as wide need twice the columns for the same text; the rows don't change. The
    // tolerance allows for rounding to whole columns.
    EXPECT_NEAR(double(narrow.w) / square.w, 2.0, 0.05);
    EXPECT_EQ(narrow.h, square.h);
    int partial = 0, full = 0;
    for (float c : square.c) {
        ASSERT_GE(c, 0.0f);
        ASSERT_LE(c, 1.0f);
        partial += c > 0.0f && c < 1.0f;
        full += c == 1.0f;
    }
    EXPECT_GT(partial, 50);
    EXPECT_GT(full, 50);
}

TEST(TextLayout, BitmapPlacesInkInsideItsOutlineAndRefusesWhatDoesNotFit) {
    const Mask m = TextLines({{"Hi", Face::SansBold, 20}});
    // Ink is pen 9 and the outline pen 3, reaching 2 pixels each way. That margin also keeps the
    // neighbour checks below inside the picture.
    const Image img = TextBitmap(m, m.w + 10, m.h + 10, 9, 3, 2, 2);
    size_t ink = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.at(x, y) != 9) continue;
            ++ink;
            // Every ink pixel has ink or outline on all eight sides.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) ASSERT_NE(img.at(x + dx, y + dy), 0);
        }
    // The ink count must match the mask: no letter pixel may be clipped or painted over by the
    // outline.
    EXPECT_EQ(ink, size_t(std::count(m.m.begin(), m.m.end(), 1)));
    // An outline of 2 on both sides needs exactly 4 more pixels each way; one column less is
    // refused. With outline pen 0 the bare mask size is enough.
    EXPECT_NO_THROW(TextBitmap(m, m.w + 4, m.h + 4, 9, 3, 2, 2));
    EXPECT_THROW(TextBitmap(m, m.w + 3, m.h + 4, 9, 3, 2, 2), std::runtime_error);
    EXPECT_NO_THROW(TextBitmap(m, m.w, m.h, 9, 0));
    EXPECT_THROW(TextImage({"far too long a line for this box"}, 60, 20, 16, 9, 3), std::runtime_error);
}

TEST(Overlay, CopiesInkOnlyAndClipsAtTheEdges) {
    Image dst(4, 3, 5), text(3, 2, 0);
    text.at(0, 0) = 7;
    text.at(2, 1) = 8;
    Overlay(dst, text, 2, 1);  // (2,1) gets 7; 8 would land at (4,2), outside
    Overlay(dst, text, -2, 0); // 7 lands outside; 8 at (0,1)
    // Rows of four: 8 is at index 4, (0,1), and 7 at index 6, (2,1). The zero pens of the text
    // leave the 5s alone.
    const Bytes want = {5, 5, 5, 5, 8, 5, 7, 5, 5, 5, 5, 5};
    EXPECT_EQ(dst.px, want);
}

// The boxes of a block-letter mesh: every box is 24 corners (four per side).
struct Boxes {
    std::vector<std::pair<V3, V3>> b; // min, max corners
};
// Recovers each box from its run of 24 consecutive vertices by taking their extremes. Six sides of
// four corners make the 24, and two triangles a side make the 12 faces.
Boxes BoxesOf(const Mesh& m) {
    Boxes out;
    EXPECT_EQ(m.v.size() % 24, 0u);
    EXPECT_EQ(m.f.size(), m.v.size() / 24 * 12);
    for (size_t i = 0; i < m.v.size(); i += 24) {
        V3 lo = m.v[i], hi = m.v[i];
        for (size_t k = i; k < i + 24; ++k) {
            lo = {std::min(lo.x, m.v[k].x), std::min(lo.y, m.v[k].y), std::min(lo.z, m.v[k].z)};
            hi = {std::max(hi.x, m.v[k].x), std::max(hi.y, m.v[k].y), std::max(hi.z, m.v[k].z)};
        }
        out.b.push_back({lo, hi});
    }
    return out;
}

TEST(BlockText, LettersAreBoxesOnTheCellGridCentredOnTheOrigin) {
    const float cell = 2.0f, depth = 3.0f;
    const Mesh m = BlockText("ZELT", cell, depth);
    const Boxes boxes = BoxesOf(m);
    ASSERT_FALSE(boxes.b.empty());
    V3 lo = boxes.b[0].first, hi = boxes.b[0].second;
    double volume = 0;
    for (size_t i = 0; i < boxes.b.size(); ++i) {
        const auto [a, b] = boxes.b[i];
        // Only x and y are gathered, as the depth is checked box by box below.
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), lo.z};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), hi.z};
        EXPECT_FLOAT_EQ(a.z, -depth / 2);
        EXPECT_FLOAT_EQ(b.z, depth / 2);
        // Cell edges lie at odd multiples of half a cell, since both 23 and 7 are odd; one offset
        // of 23 half cells therefore serves x and y alike.
        for (float edge : {a.x, b.x, a.y, b.y}) // on the grid of cells
            EXPECT_NEAR(std::remainder(edge - 0.5f * cell * 23.0f, cell), 0.0f, 1e-4f) << edge;
        // Depth is left out, so this sums front areas: 55 lit cells of 2 by 2 must give 220.
        // Together with the overlap check below, this means no cell is covered twice to make up
        // for a missing one.
        volume += double(b.x - a.x) * (b.y - a.y);
        for (size_t j = 0; j < i; ++j) { // no two boxes overlap
            const auto [c, d] = boxes.b[j];
            // Boxes may share an edge, hence the small allowance. Depth can't separate them,
            // because they all span the same z.
            const bool apart = b.x <= c.x + 1e-4f || d.x <= a.x + 1e-4f || b.y <= c.y + 1e-4f || d.y <= a.y + 1e-4f;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // Four letters of five cells and three gaps: 23 cells wide, 7 high.
    EXPECT_NEAR(lo.x, -23.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 23.0f, 1e-4f);
    EXPECT_NEAR(lo.y, -7.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 7.0f, 1e-4f);
    // The lit cells of Z (15), E (18), L (11) and T (11).
    EXPECT_NEAR(volume, 55.0 * cell * cell, 1e-3);
    // Runs merge: far fewer boxes than cells.
    EXPECT_LT(boxes.b.size(), 30u);
}

TEST(BlockText, LowerCaseIsUpperCaseAndUnknownCharactersAreRefused) {
    const Mesh a = BlockText("zelt 3d", 1.0f, 1.0f), b = BlockText("ZELT 3D", 1.0f, 1.0f);
    ASSERT_EQ(a.v.size(), b.v.size());
    for (size_t i = 0; i < a.v.size(); ++i) EXPECT_EQ(a.v[i].x, b.v[i].x);
    EXPECT_THROW(BlockText("ZELT~", 1.0f, 1.0f), std::runtime_error);
    // A space is a known character without boxes, so a text of spaces gives an empty mesh and no
    // error.
    EXPECT_TRUE(BlockText("   ", 1.0f, 1.0f).v.empty());
}

} // namespace
