// Text lines rendered with the DejaVu fonts: monochrome coverage, font metrics, errors.
#include "zelt/platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zelt::text::Bitmap;
using zelt::text::Face;

// The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value. After a failed render the caller therefore still gets the bitmap and goes on.
Bitmap Render(Face face, int size, const char* text) {
    Bitmap bm;
    std::string error;
    EXPECT_TRUE(zelt::text::RenderLine(face, size, text, bm, error)) << error;
    return bm;
}

// Counts only pixels equal to 1, so the result relies on pixels being 0 or 1, which the next test
// checks.
int Ink(const Bitmap& bm) { return int(std::count(bm.pixels.begin(), bm.pixels.end(), 1)); }

TEST(Text, EveryFaceRendersOnlyInkOrNothing) {
    for (Face face : {Face::Sans, Face::SansBold, Face::Serif, Face::SerifBold, Face::Mono, Face::MonoBold}) {
        SCOPED_TRACE(int(face));
        ASSERT_FALSE(zelt::text::FontPath(face).empty());
        const Bitmap bm = Render(face, 24, "ZELT loading");
        // One byte per pixel and no row padding, so pixel (x, y) is at y * width + x.
        ASSERT_EQ(bm.pixels.size(), size_t(bm.width) * size_t(bm.height));
        EXPECT_TRUE(std::all_of(bm.pixels.begin(), bm.pixels.end(), [](uint8_t p) { return p <= 1; }));
        EXPECT_GT(Ink(bm), 100);
        EXPECT_GT(bm.width, 100);
        EXPECT_GE(bm.height, 24);
        EXPECT_GT(bm.ascent, 0);
        // Strictly less, so at least one row is left below the ascent.
        EXPECT_LT(bm.ascent, bm.height);
        EXPECT_GE(bm.lineSkip, bm.height - 1);
    }
}

TEST(Text, InkStaysAboveTheBaselineForCapitals) {
    // Capitals have no descenders: every ink row lies at or above the baseline.
    const Bitmap bm = Render(Face::SansBold, 40, "ZELT");
    // The start values lie outside the bitmap, so the first ink pixel replaces both. With no ink,
    // lowest stays -1 and the lower bound below fails.
    int lowest = -1, highest = bm.height;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            if (bm.pixels[size_t(y) * size_t(bm.width) + size_t(x)]) lowest = std::max(lowest, y), highest = std::min(highest, y);
    EXPECT_LE(lowest, bm.ascent);
    EXPECT_GE(lowest, bm.ascent - 2);
    // Cap height of a sans face is about 0.73 em.
    EXPECT_NEAR(lowest - highest + 1, 29, 3);
}

TEST(Text, SizeAndWeightChangeTheInk) {
    const Bitmap small = Render(Face::Sans, 16, "Karvelle"), big = Render(Face::Sans, 32, "Karvelle");
    EXPECT_NEAR(double(big.width) / small.width, 2.0, 0.3); // hinting snaps small advances
    // Bold must have over 25 % more ink; multiplying before dividing keeps the integer rounding
    // below one pixel.
    EXPECT_GT(Ink(Render(Face::SansBold, 32, "Karvelle")), Ink(big) * 5 / 4);
    // Monospaced: every character takes the same advance.
    EXPECT_NEAR(Render(Face::Mono, 20, "iiiiiiii").width, Render(Face::Mono, 20, "WWWWWWWW").width, 2);
}

TEST(Text, EmptyLineHasTheFontHeightAndNoPixels) {
    // The "x" line is the reference: equal height and ascent show that both come from the font,
    // not from the glyphs drawn.
    const Bitmap empty = Render(Face::Serif, 20, ""), full = Render(Face::Serif, 20, "x");
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.pixels.empty());
    EXPECT_EQ(empty.height, full.height);
    EXPECT_EQ(empty.ascent, full.ascent);
}

TEST(Text, BadRequestsFailWithAMessage) {
    // The last case has a valid size, so only its line break can make it fail.
    struct Case {
        int size;
        const char* text;
    } cases[] = {{0, "x"}, {-3, "x"}, {5000, "x"}, {20, "two\nlines"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bitmap bm;
        // A non-zero width beforehand proves that the failing call resets the bitmap; a fresh one
        // could pass untouched.
        bm.width = 7;
        std::string error;
        EXPECT_FALSE(zelt::text::RenderLine(Face::Sans, c.size, c.text, bm, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(bm.width, 0);
        EXPECT_TRUE(bm.pixels.empty());
    }
}

} // namespace
