// The scaled text overlay against direct per-pixel expectations: where each source pixel lands
// at widths 320 and 640, transparency of pen 0, which source lines and columns are read, and
// clipping to a render area shorter than the layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "zelt/textoverlay.h"
#include "zelt/workers.h"

namespace {

constexpr uint8_t Background = 0xEE; // what the 3D frame holds under the text
constexpr uint8_t Poison = 0xFD;     // bytes the overlay must never read

// A w x h bitmap stored with one poison column after each line and poison lines after the last,
// so that a read outside the bitmap shows up in the frame. Pens are non-zero except where
// (i + 2j) % 5 == 0, which are transparent.
struct Bitmap {
    int32_t w, h, stride;
    std::vector<uint8_t> bytes;
    Bitmap(int32_t width, int32_t height) : w(width), h(height), stride(width + 1) {
        bytes.assign(static_cast<size_t>(stride) * (h + 8), Poison);
        for (int32_t j = 0; j < h; j++)
            for (int32_t i = 0; i < w; i++) bytes[j * stride + i] = Pen(i, j);
    }
    static uint8_t Pen(int32_t i, int32_t j) {
        return (i + 2 * j) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (i * 7 + j * 13) % 200);
    }
    // The line table over every line stored, poison lines included.
    void Select() { CalcLinea(bytes.data(), stride, h + 8); }
};

struct Frame {
    int32_t w, h;
    std::vector<uint8_t> px;
    Frame(int32_t width, int32_t height)
        : w(width), h(height), px(static_cast<size_t>(width) * height, Background) {}
    uint8_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Every frame pixel: inside the rectangle at (ox, oy) of cover x cover pixels per source pixel
// it is the source pen (the background where the pen is 0), elsewhere the background.
void ExpectPlaced(const Frame& f, const Bitmap& b, int32_t ox, int32_t oy, int32_t cover) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < f.h; y++)
        for (int32_t x = 0; x < f.w; x++) {
            const int32_t i = x - ox, j = y - oy;
            uint8_t want = Background;
            if (i >= 0 && j >= 0 && i < b.w * cover && j < b.h * cover) {
                const uint8_t pen = Bitmap::Pen(i / cover, j / cover);
                if (pen) want = pen;
            }
            if (f.At(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(f.At(x, y))
                              << ", expected " << int(want);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(TextOverlay, Width320DrawsOneToOneAtThePlace) {
    for (const auto& [x, y, w, h] : std::vector<std::array<int32_t, 4>>{
             {69, 160, 183, 36}, {0, 131, 320, 61}, {109, 70, 201, 120}, {3, 5, 7, 9}}) {
        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " w " << w << " h " << h);
        Bitmap b(w, h);
        b.Select();
        Frame f(320, 200);
        PutScaledTextA(f.px.data(), x, y, w, h, f.w);
        ExpectPlaced(f, b, x, y, 1);
    }
}

TEST(TextOverlay, Width640DoublesAndOddSizesMoveOnePixelBack) {
    struct Case {
        int32_t w, h, ox, oy;
    };
    // Placement goes through the scaled centre: (x + w / 2) * 2 - w, one less than 2x for odd w.
    for (const Case& c : {Case{8, 6, 20, 40}, Case{7, 6, 19, 40}, Case{8, 5, 20, 39},
                          Case{7, 5, 19, 39}, Case{183, 36, 137, 320}}) {
        const int32_t x = c.w == 183 ? 69 : 10, y = c.w == 183 ? 160 : 20;
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        Bitmap b(c.w, c.h);
        b.Select();
        Frame f(640, 400);
        PutScaledTextA(f.px.data(), x, y, c.w, c.h, f.w);
        ExpectPlaced(f, b, c.ox, c.oy, 2);
    }
}

// A whole layout line at four times its size: 1280 columns, wider than the scaler takes in one
// strip of source columns.
TEST(TextOverlay, Width1280QuadruplesAWholeLine) {
    Bitmap b(320, 30);
    b.Select();
    Frame f(1280, 200);
    PutScaledTextA(f.px.data(), 0, 0, 320, 30, f.w);
    ExpectPlaced(f, b, 0, 0, 4);
}

// Blank lines, blank margins and ink at the last column of a strip, at scales that read each
// source line for several rows, for one row or for less: against the scaler written out pixel
// by pixel over a frame of random pens.
TEST(TextOverlay, BlankLinesAndMarginsAtEveryScale) {
    constexpr size_t kW = 700, kH = 20;
    std::vector<uint8_t> text(kW * kH, 0);
    for (size_t j = 0; j < kH; j++) {
        if (j < 3 || j == 9 || j == kH - 1) continue; // blank lines
        for (size_t i = 130; i < 520; i++)
            if ((i * 3 + j) % 4 != 0) text[j * kW + i] = static_cast<uint8_t>(1 + (i + j) % 250);
    }
    text[5 * kW + 511] = 7; // the last column of the first strip at one to one
    std::vector<const uint8_t*> lines(kH);
    for (size_t j = 0; j < kH; j++) lines[j] = text.data() + j * kW;
    struct Case {
        uint32_t x0, y0, xStep, yStep;
    } cases[] = {{0, 0, 0x4000, 0x4000}, {0x8000, 0x3000, 0x5555, 0x6000},
                 {0, 0, 0x10000, 0x10000}, {0x1234, 0x10000, 0xC000, 0x18000}};
    uint32_t seed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.xStep << ", " << c.yStep);
        const auto columns = static_cast<uint32_t>(((kW << 16) - 1 - c.x0) / c.xStep + 1);
        const auto rows = static_cast<uint32_t>(((kH << 16) - 1 - c.y0) / c.yStep + 1);
        const uint32_t pitch = columns + 5;
        std::vector<uint8_t> got(size_t{pitch} * rows);
        for (uint8_t& p : got)
            p = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        std::vector<uint8_t> want = got;
        for (uint32_t r = 0; r < rows; r++)
            for (uint32_t k = 0; k < columns; k++) {
                const uint8_t pen = lines[(c.y0 + r * c.yStep) >> 16][(c.x0 + k * c.xStep) >> 16];
                if (pen) want[size_t{pitch} * r + k] = pen;
            }
        PutScaledText(c.x0, c.y0, c.xStep, c.yStep, static_cast<int32_t>(rows),
                      static_cast<int32_t>(columns), got.data(), lines.data(), 5);
        EXPECT_EQ(got, want);
    }
}

TEST(TextOverlay, PenZeroLeavesTheFrame) {
    std::vector<uint8_t> clear(40 * 10, 0);
    CalcLinea(clear.data(), 40, 10);
    Frame f(640, 400);
    for (size_t i = 0; i < f.px.size(); i++) f.px[i] = static_cast<uint8_t>(i * 31);
    const std::vector<uint8_t> before = f.px;
    PutScaledTextA(f.px.data(), 100, 100, 40, 10, f.w);
    EXPECT_EQ(f.px, before);
}

// The title draws 61 of the 63 lines of a credits bitmap; at every render width the lines after
// the 61st and the columns after the last must stay unread.
TEST(TextOverlay, ReadsOnlyTheLinesAndColumnsDrawn) {
    Bitmap b(320, 63);
    b.Select();
    for (int32_t width : {320, 640, 800, 1024, 1280, 1440, 1920, 2560}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Frame f(width, width * 10 / 16);
        for (int32_t i = 61; i < ZELT_LINEA_ENTRIES; i++) linea[i] = nullptr;
        for (int32_t i = 61; i < 63; i++) linea[i] = b.bytes.data() + 61 * b.stride; // poison
        PutScaledTextA(f.px.data(), 0, 131, 320, 61, f.w);
        int32_t poisoned = 0, drawn = 0;
        for (uint8_t p : f.px) {
            poisoned += p == Poison;
            drawn += p != Background;
        }
        EXPECT_EQ(poisoned, 0);
        EXPECT_GT(drawn, 0);
        b.Select();
    }
}

// A render area cut short (1280 x 720 has 720 rows, the layout wants 800) loses the rows below
// it and nothing else: the rows inside are those of the unclipped drawing.
TEST(TextOverlay, ClipKeepsTheRowsInsideTheFrame) {
    Bitmap b(320, 63);
    b.Select();
    Frame tall(1280, 800), cut(1280, 720);
    PutScaledTextA(tall.px.data(), 0, 131, 320, 61, tall.w);
    PutScaledTextClip(cut.px.data(), 0, 131, 320, 61, cut.w, cut.h);
    const std::vector<uint8_t> top(tall.px.begin(), tall.px.begin() + cut.px.size());
    EXPECT_EQ(cut.px, top);
    int32_t below = 0;
    for (size_t i = cut.px.size(); i < tall.px.size(); i++) below += tall.px[i] != Background;
    EXPECT_GT(below, 0); // the case does cut text off

    // Wholly inside, the clipped drawing is the plain one.
    Bitmap end(201, 120);
    end.Select();
    Frame plain(640, 400), clipped(640, 400);
    PutScaledTextA(plain.px.data(), 109, 70, 201, 120, plain.w);
    PutScaledTextClip(clipped.px.data(), 109, 70, 201, 120, clipped.w, clipped.h);
    EXPECT_EQ(clipped.px, plain.px);
}

TEST(TextOverlay, ClipStartsTheSourceInsideWhenCutAtTopAndLeft) {
    struct Case {
        int32_t width, cover;
    };
    for (const Case& c : {Case{320, 1}, Case{640, 2}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        Bitmap b(40, 20);
        b.Select();
        Frame f(c.width, c.width * 10 / 16);
        // Ten design pixels off the left, six off the top.
        PutScaledTextClip(f.px.data(), -10, -6, 40, 20, f.w, f.h);
        ExpectPlaced(f, b, -10 * c.cover, -6 * c.cover, c.cover);
    }
}

// Large overlays are drawn in bands of rows on the render workers; at 4K, cut at the top and left
// (the source starts inside, and the 16.16 steps are not exact), every worker count gives the
// pixels of the one pass on the calling thread, which the cases above pin down.
TEST(TextOverlay, BandedDrawingIsTheOnePass) {
    Bitmap b(200, 150);
    b.Select();
    const int32_t before = ZELT_RenderWorkers();
    auto draw = [&](int32_t workers) {
        ZELT_SetRenderWorkers(workers);
        Frame f(3840, 2160);
        PutScaledTextClip(f.px.data(), -10, -6, 200, 150, f.w, f.h);
        return f.px;
    };
    const std::vector<uint8_t> one = draw(1);
    int32_t drawn = 0;
    for (uint8_t p : one) drawn += p != Background;
    EXPECT_GT(drawn, 2000000); // the text covers most of the 2160 x 2280 rectangle inside
    for (int32_t workers : {2, 3, 16}) EXPECT_EQ(draw(workers), one) << workers << " workers";
    ZELT_SetRenderWorkers(before);
}

TEST(TextOverlay, EmptyScaledSizeDrawsNothing) {
    Bitmap b(1, 1);
    b.Select();
    Frame f(100, 10);
    PutScaledTextA(f.px.data(), 0, 0, 1, 1, f.w); // 1 x 100 / 320 rounds to nothing
    PutScaledTextClip(f.px.data(), 0, 0, 1, 1, f.w, f.h);
    for (uint8_t p : f.px) EXPECT_EQ(p, Background);
}

TEST(TextOverlay, CalcLineaFillsOnlyTheLinesAsked) {
    static const uint8_t image[10] = {};
    for (auto& l : linea) l = nullptr;
    CalcLinea(image + 1, 3, 3);
    EXPECT_EQ(linea[0], image + 1);
    EXPECT_EQ(linea[1], image + 4);
    EXPECT_EQ(linea[2], image + 7);
    EXPECT_EQ(linea[3], nullptr);
}

} // namespace
