// The first show's composition on every screen of the mode database: its render hooks draw each
// text bitmap at the times the script shows it, and every one lands whole inside the render
// area, which lies inside the screen; the frame-rate line and a still picture stay whole on the
// screen too. Each mode is opened on the capture presentation and read back from the presented
// image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "karvelle.h"
#include "zelt/credits.h"
#include "zelt/demo.h"
#include "zelt/depth.h"
#include "zelt/display.h"
#include "zelt/textoverlay.h"
#include "zelt/timer.h"
#include "zelt/view.h"

namespace {

constexpr uint32_t Second = 709379;
constexpr uint8_t kBack = 3, kFps = 9, kText = 0x40;

// Where the pens `want(pen)` lie in the presented image.
struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int64_t count = 0;
    int64_t Area() const { return right < 0 ? 0 : int64_t{right - left + 1} * (bottom - top + 1); }
};
template <class F> Box Find(const PlatFrameImage* im, F want) {
    Box b;
    for (int32_t y = 0; y < im->Height; y++)
        for (int32_t x = 0; x < im->Width; x++)
            if (want(im->Pens[size_t(y) * size_t(im->Width) + size_t(x)])) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                b.count++;
            }
    return b;
}

// One text of the script: the hook that draws it, when, and where in the 320 x 200 layout.
struct ShowText {
    const char* name;
    ZELT_HookEntry hook;
    uint32_t time;
    int32_t x, y, w, h;
    uint8_t pen; // the pen every pixel of its (solid) test bitmap has
};

class Framing : public testing::Test {
protected:
    void SetUp() override {
        // Solid stand-ins for the text bitmaps: every pixel drawn, so that any row or column
        // cut off shows. Credits bitmap k has pen kText + k.
        credits_.resize(size_t(ZELT_CREDITS_COUNT) * ZELT_CREDITS_LINES * ZELT_CREDITS_WIDTH);
        for (int32_t k = 0; k < ZELT_CREDITS_COUNT; k++)
            std::memset(credits_.data() + size_t(k) * ZELT_CREDITS_LINES * ZELT_CREDITS_WIDTH,
                        kText + k, size_t(ZELT_CREDITS_LINES) * ZELT_CREDITS_WIDTH);
        stereo_.assign(183 * 36, kText);
        end_.assign(201 * 120, kText);
        CreditsChunky = credits_.data();
        FPSFlag = 1;
        WhiteColor = kFps;
    }
    void TearDown() override {
        CreditsChunky = nullptr;
        FPSFlag = 0;
    }

    // Draws one frame of the scene through `text`'s hook and presents it.
    const PlatFrameImage* DrawFrame(ZELT_Scene* scene, const ShowText& text) {
        if (text.hook == RenderIntroFrameHook) CalcLinea(stereo_.data(), 183, 36);
        if (text.hook == RenderEndFrameHook) CalcLinea(end_.data(), 201, 120);
        CurrentTime = text.time;
        ZELT_Hook hook{text.hook, DView};
        hook.h_Entry(&hook, scene, nullptr);
        WaitTOF(); // a planar frame is shown from the next video frame
        return PlatPresent_LastImage();
    }

    std::vector<uint8_t> credits_, stereo_, end_;
};

// Pixels of the frame-rate text as drawn on a bitmap with room around it.
int64_t InfoTextPixels() {
    PlatBitMap bm{};
    std::vector<uint8_t> pens(400 * 16, 0);
    bm.BytesPerRow = 400;
    bm.Rows = 16;
    bm.Flags = PLAT_BMF_CHUNKY;
    bm.Depth = 8;
    bm.Planes[0] = pens.data();
    PlatRastPort rp{};
    rp.BitMap = &bm;
    rp.TxHeight = 8;
    rp.TxWidth = 8;
    rp.TxBaseline = 6;
    SetAPen(&rp, 1);
    SetDrMd(&rp, PLAT_JAM1);
    Move(&rp, 0, 8);
    Text(&rp, InfoText, sizeof InfoText);
    return std::count(pens.begin(), pens.end(), 1);
}

TEST_F(Framing, EveryTextWholeInsideTheRenderAreaOnEveryScreen) {
    std::vector<ShowText> texts = {
        {"stereo caption", RenderIntroFrameHook, 7 * Second, 69, 160, 183, 36, kText},
        {"end text", RenderEndFrameHook, 5 * Second, 109, 70, 201, 120, kText},
    };
    for (uint32_t s = 0; s < ZELT_CREDITS_SECONDS; s += 4) {
        const uint32_t t = s * Second + Second / 2;
        texts.push_back({"credits", RenderTitleFrameHook, t, 0, 131, 320, 61,
                         static_cast<uint8_t>(kText + CreditsIndex(t))});
    }
    int modes = 0;
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        if (m->Presentation != PLAT_PRESENT_CAPTURE) continue;
        SCOPED_TRACE(::testing::Message() << PlatMode_FamilyName(m->Family) << " " << m->Width << "x"
                                          << m->Height);
        modes++;
        DisplayID = m->ID;
        ASSERT_EQ(ZELT_InitGFX(), 1);
        ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, uint32_t(GlobalWidth), 1000), 1u);
        DemoSetPlanes(1, 1000);
        DView = ZELT_OpenView();
        ASSERT_NE(DView, nullptr);
        XView = DView->XView;
        YOffset = DemoInfoBarRow(DView, 0);
        const int32_t ax = DView->XOffset, ay = DView->YOffset, aw = DView->Width, ah = DView->Height;
        // Where the layout's 320 x 200 lands: the whole render area.
        const double scale = aw / 320.0;
        EXPECT_LE(ax + aw, m->Width);
        EXPECT_LE(ay + ah, m->Height);
        EXPECT_NEAR(200 * scale, ah, 1.0);

        ZELT_Entity camera{};
        ZELT_Scene scene{};
        scene.Camera = &camera;
        scene.BackColorIndex = kBack;
        ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
        for (const ShowText& t : texts) {
            SCOPED_TRACE(::testing::Message() << t.name << " at " << t.time << " ticks");
            const PlatFrameImage* im = DrawFrame(&scene, t);
            ASSERT_EQ(im->Width, m->Width);
            ASSERT_EQ(im->Height, m->Height);
            const Box b = Find(im, [&](uint8_t p) { return p == t.pen; });
            ASSERT_GT(b.count, 0);
            // A solid rectangle where the layout puts it, scaled, with every row and column
            // (placed by its rounded centre: within a source pixel of its place).
            const double tolerance = 1.0 + scale;
            EXPECT_EQ(b.count, b.Area());
            EXPECT_NEAR(b.left, ax + t.x * scale, tolerance);
            EXPECT_NEAR(b.top, ay + t.y * scale, tolerance);
            EXPECT_NEAR(b.right + 1, ax + (t.x + t.w) * scale, tolerance);
            EXPECT_NEAR(b.bottom + 1, ay + (t.y + t.h) * scale, tolerance);
            EXPECT_GE(b.left, ax);
            EXPECT_GE(b.top, ay);
            EXPECT_LE(b.right, ax + aw - 1);
            EXPECT_LE(b.bottom, ay + ah - 1);
            // The frame-rate line: every pixel of its text is on the screen.
            const Box fps = Find(im, [](uint8_t p) { return p == kFps; });
            EXPECT_EQ(fps.count, InfoTextPixels());
            EXPECT_GE(fps.top, 0);
        }
        ZELT_FreeDeepBuffer(&scene);

        // A still picture on its own screen shows whole: its border is on every edge.
        std::vector<uint8_t> picture(640 * 512, 6);
        for (int32_t y = 0; y < 512; y++)
            for (int32_t x = 0; x < 640; x++)
                if (x < 4 || y < 4 || x >= 636 || y >= 508) picture[size_t(y) * 640 + size_t(x)] = 5;
        std::vector<uint32_t> grey(ZELT_PALETTE_WORDS, 0);
        grey[0] = 256u << 16;
        for (uint32_t c = 0; c < 256; c++) grey[1 + 3 * c] = grey[2 + 3 * c] = grey[3 + 3 * c] = c << 24;
        ASSERT_EQ(ZELT_ShowPicture(picture.data(), grey.data(), DisplayID, 640, 512, 0, 0, 0), 1);
        const PlatFrameImage* im = PlatPresent_LastImage();
        ASSERT_GT(im->Width, 0);
        const size_t w = size_t(im->Width), h = size_t(im->Height);
        for (size_t x = 0; x < w; x++) {
            EXPECT_EQ(im->Pens[x], 5) << x;
            EXPECT_EQ(im->Pens[(h - 1) * w + x], 5) << x;
        }
        for (size_t y = 0; y < h; y++) {
            EXPECT_EQ(im->Pens[y * w], 5) << y;
            EXPECT_EQ(im->Pens[y * w + w - 1], 5) << y;
        }
        EXPECT_EQ(im->Pens[(h / 2) * w + w / 2], 6);
        ZELT_ShutDownPicture(grey.data());

        ZELT_CloseView(DView);
        DView = nullptr;
        XView = nullptr;
        ZELT_CloseGFX();
        ZELT_FreePerspectiveTable();
    }
    EXPECT_GE(modes, 24);
}

TEST_F(Framing, FrameRateLineBelowTheTopOfTheScreen) {
    // tolmenn puts the baseline one font height below the render area's top; on a screen
    // without a bar above it, the line is moved down just enough to be whole.
    struct Case {
        uint32_t family, size;
        int32_t textBelowTop, row;
    } cases[] = {
        {PLAT_FAMILY_PAL, 0, 0, 28},   // 320x256: in the bar above the area
        {PLAT_FAMILY_PAL, 0, 1, 36},
        {PLAT_FAMILY_NTSC, 0, 0, 6},   // 320x200: no bar, the font's baseline
        {PLAT_FAMILY_NTSC, 0, 1, 8},
        {PLAT_FAMILY_CARD, 11, 0, 6},  // 1920x1080: bars at the sides only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.family << " " << c.size << " " << c.textBelowTop);
        DisplayID = PlatMakeModeID(PLAT_PRESENT_CAPTURE, c.family, c.size);
        ASSERT_EQ(ZELT_InitGFX(), 1);
        ZELT_DView* view = ZELT_OpenView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(DemoInfoBarRow(view, c.textBelowTop), c.row);
        ZELT_CloseView(view);
        ZELT_CloseGFX();
    }
    EXPECT_EQ(DemoInfoBarRow(nullptr, 0), 0);
}

} // namespace
