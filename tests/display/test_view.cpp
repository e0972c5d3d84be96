// The display view: letterboxing by mode, the three screen buffers, presenting through the
// presenter, failures.
#include <cstdlib>
#include <cstring>
#include <random>

#include "display_test.h"

namespace {

using ViewTest = DisplayFixture;

TEST(RenderArea, LargestSixteenByTenThatFits) {
    struct Case {
        int32_t sw, sh;
        bool planar;
        // In the order left, top, width, height. For 640x256 the height allows 256 * 16 / 10 = 409
        // columns, cut to 384 = 12 * 32; the height follows as 384 * 10 / 16 = 240, and the
        // margins as (640 - 384) / 2 = 128 and (256 - 240) / 2 = 8.
        ZELT_RenderRect want;
    } cases[] = {
        {320, 256, true, {0, 28, 320, 200}},     // taller: full width, centred vertically
        {320, 200, true, {0, 0, 320, 200}},
        {640, 512, true, {0, 56, 640, 400}},
        {640, 256, true, {128, 8, 384, 240}},    // wider: 409 rounds down to 384, left on 128
        {1280, 1024, false, {0, 112, 1280, 800}},
        {1920, 1200, false, {0, 0, 1920, 1200}},
        {1920, 1080, false, {96, 0, 1728, 1080}}, // 16:9: bars of 96 at the sides
        {1280, 720, false, {64, 0, 1152, 720}},
        {3840, 2160, false, {192, 0, 3456, 2160}},
        {3440, 1440, false, {568, 0, 2304, 1440}},
        {0, 200, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh);
        const ZELT_RenderRect r = ZELT_RenderArea(c.sw, c.sh, c.planar);
        EXPECT_EQ(r.Left, c.want.Left);
        EXPECT_EQ(r.Top, c.want.Top);
        EXPECT_EQ(r.Width, c.want.Width);
        EXPECT_EQ(r.Height, c.want.Height);
    }
}

// Every mode of the database, through the display view: the render view is the render area,
// which lies inside the screen, is 16:10, is centred, and is as large as the screen allows.
TEST_F(ViewTest, RenderAreaOfEveryMode) {
    int checked = 0;
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        // Only the off-screen modes are opened; the others are passed over and not counted.
        if (m->Presentation != PLAT_PRESENT_CAPTURE) continue;
        SCOPED_TRACE(::testing::Message() << m->Width << "x" << m->Height);
        Open(m->ID);
        // Render widths go in steps of 32 on planar screens, the group size of the planar
        // converter, and of 16 on chunky ones.
        const int32_t step = m->Planar ? 32 : 16;
        EXPECT_EQ(CyberGraphXFlag != 0, !m->Planar);
        EXPECT_EQ(ScreenWidth, m->Width);
        EXPECT_EQ(ScreenHeight, m->Height);
        EXPECT_EQ(GlobalWidth, view->Width);
        EXPECT_EQ(view->Screen->Width, m->Width);
        EXPECT_EQ(view->Screen->Height, m->Height);
        EXPECT_EQ(view->XView->Width, uint32_t(view->Width));
        EXPECT_EQ(view->XView->Height, uint32_t(view->Height));
        EXPECT_EQ(view->ChunkySize, view->Width * view->Height);
        // Counted in rows of the render view, not of the screen: an offset of 8 rows in a view 384
        // wide is 3072 bytes, even on a screen 640 wide.
        EXPECT_EQ(view->YOffsetBytes, view->YOffset * view->Width);
        EXPECT_EQ(view->Height * 16, view->Width * 10) << "16:10";
        EXPECT_EQ(view->Width % step, 0);
        EXPECT_GE(view->XOffset, 0);
        EXPECT_GE(view->YOffset, 0);
        EXPECT_LE(view->XOffset + view->Width, m->Width);
        EXPECT_LE(view->YOffset + view->Height, m->Height);
        // This is the right bar less the left one: 640 - 384 - 2 * 128 = 0. An odd remainder may
        // leave one pixel over, and a planar screen may be out by up to 32.
        EXPECT_LE(std::abs(m->Width - view->Width - 2 * view->XOffset), m->Planar ? 32 : 1);
        EXPECT_LE(std::abs(m->Height - view->Height - 2 * view->YOffset), 1);
        // As large as it can be: the next 16:10 size of the step would not fit.
        EXPECT_TRUE(view->Width == m->Width || (view->Width + step) * 10 / 16 > m->Height);
        // A screen of 16:10 or taller must be filled from side to side: 640x512 needs 400 rows and
        // has them. 640x256 would need 400 as well, so it is exempt and gets side bars.
        if (m->Width * 10 / 16 <= m->Height) {
            EXPECT_EQ(view->Width, m->Width) << "full width";
        }
        EXPECT_EQ(view->RastPort, view->Window->RPort);
        EXPECT_EQ(view->ViewPort, &view->Screen->ViewPort);
        ZELT_CloseView(view);
        // TearDown closes the view again, so the pointer must not be left on the one just closed.
        view = nullptr;
        ZELT_CloseGFX();
        checked++;
    }
    // Without a lower bound the test would pass if the loop had skipped every mode.
    EXPECT_GE(checked, 24);
}

// Each frame drawn into the render view is what the presenter shows after the flip, in the
// render area, with black bars around it; on both paths, with and without side bars.
TEST_F(ViewTest, FramesReachThePresenter) {
    for (uint32_t mode : {CaptureMode(PLAT_FAMILY_PAL, 0), CaptureMode(PLAT_FAMILY_PAL, 1),
                          CaptureMode(PLAT_FAMILY_CARD, 6), CaptureMode(PLAT_FAMILY_CARD, 4)}) {
        SCOPED_TRACE(::testing::Message() << std::hex << mode);
        Open(mode);
        auto grey = MakeTable([](uint32_t i) { return i * 0x010101u; });
        LoadRGB32(view->ViewPort, grey.data());
        std::mt19937 rng(mode);
        const int32_t w = view->Width, h = view->Height;
        // Three buffers take turns, so the fourth frame goes into one that already holds an
        // earlier frame, and leftovers from it would show.
        for (int frame = 0; frame < 4; frame++) {
            // Setting bit 0 makes every pen odd and so never 0. A pixel of the pen 0 block then
            // always differs from what was drawn beneath it, and render pens cannot pass for the
            // black of the bars.
            for (int32_t i = 0; i < view->ChunkySize; i++) view->XView->ChunkyBuffer[i] = static_cast<uint8_t>(rng() | 1);
            // Copied before the render and conversion calls, so that the comparison does not
            // depend on what they leave in the buffer.
            std::vector<uint8_t> drawn(view->XView->ChunkyBuffer, view->XView->ChunkyBuffer + view->ChunkySize);
            ZELT_SafeRender(view);
            ZELT_C2P(view);
            // An overlay drawn now lands in this frame; text drawn into a bar is gone with the
            // next frame.
            SetAPen(view->RastPort, 0);
            SetDrMd(view->RastPort, PLAT_JAM2);
            // The y of Move is the text baseline, with six rows of the glyph above it: the block
            // covers rows 0 to 7 of the render area, the ones under_text leaves out below.
            Move(view->RastPort, view->XOffset, view->YOffset + 6);
            SetBPen(view->RastPort, 0);
            Text(view->RastPort, "M", 1); // in JAM2 with both pens 0: an 8 x 8 block of pen 0
            if (view->XOffset > 0) {
                SetAPen(view->RastPort, 9);
                // A baseline at row 20 puts the text on rows 14 to 21, and four characters of 8
                // pixels reach to x = 31. These are the limits of bar_row below.
                Move(view->RastPort, 0, view->YOffset + 20);
                Text(view->RastPort, "MMMM", 4);
            }
            ZELT_SwitchView(view);
            if (CyberGraphXFlag) WaitTOF(); // the chunky path waited before the flip; see it
            const PlatFrameImage* im = PlatPresent_LastImage();
            ASSERT_EQ(im->Width, view->Screen->Width);
            int wrong = 0, overlay = 0, bar_text = 0;
            // Each pixel is counted in one of three ways: under the overlay a change is wanted, in
            // the bar's text rows pen 9 is looked for, and everywhere else the pen must be the
            // drawn one or 0 in the bars. Without side bars no pixel meets bar_row, so bar_text
            // stays 0.
            for (int32_t y = 0; y < im->Height; y++)
                for (int32_t x = 0; x < im->Width; x++) {
                    uint8_t got = im->Pens[size_t(y) * size_t(im->Width) + size_t(x)];
                    int32_t rx = x - view->XOffset, ry = y - view->YOffset;
                    bool in_area = rx >= 0 && rx < w && ry >= 0 && ry < h;
                    bool under_text = in_area && ry < 8 && rx < 8;
                    bool bar_row = !in_area && ry >= 14 && ry < 22 && x < 32;
                    if (under_text) overlay += got != drawn[size_t(ry) * size_t(w) + size_t(rx)];
                    else if (bar_row) bar_text += got == 9;
                    else wrong += got != (in_area ? drawn[size_t(ry) * size_t(w) + size_t(rx)] : 0);
                }
            EXPECT_EQ(wrong, 0) << "frame " << frame;
            EXPECT_GT(overlay, 0) << "frame " << frame;
            EXPECT_EQ(bar_text > 0, view->XOffset > 0) << "frame " << frame;
            EXPECT_EQ(ImagePalette(), Shown(grey));
        }
        ZELT_CloseView(view);
        view = nullptr;
        ZELT_CloseGFX();
    }
}

TEST_F(ViewTest, ThreeSwitchesCycleTheBuffers) {
    Open(CaptureMode(PLAT_FAMILY_PAL, 0));
    EXPECT_EQ(ZELT_DisplayTargetBuffer(), 1);
    const PlatBitMap* shown[3];
    for (int i = 0; i < 3; i++) {
        int32_t target = ZELT_DisplayTargetBuffer();
        ZELT_C2P(view);
        // Noted between conversion and flip, because the flip moves the target on to the next
        // buffer.
        const PlatBitMap* drawn_into = view->RastPort->BitMap;
        ZELT_SwitchView(view);
        shown[i] = view->Screen->Shown;
        EXPECT_EQ(shown[i], drawn_into);
        EXPECT_EQ(ZELT_DisplayTargetBuffer(), (target + 1) % 3);
    }
    // The targets were 1, 2 and 0, so after three flips the cycle is back where it began. Buffer 0
    // came last, which is why the third flip shows the screen's own bitmap.
    EXPECT_EQ(ZELT_DisplayTargetBuffer(), 1);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_NE(shown[0], shown[2]);
    EXPECT_EQ(shown[2], view->Screen->BitMap) << "the third flip shows the screen's own bitmap";
}

TEST_F(ViewTest, ClearChunkyStopsAtChunkySize) {
    Open(CaptureMode(PLAT_FAMILY_NTSC, 0));
    std::memset(view->XView->ChunkyBuffer, 0x77, size_t(view->ChunkySize));
    const int32_t size = view->ChunkySize;
    // The allocation keeps its size, so the last 320 bytes can still be read and must hold the
    // marker. The true size is put back before the view is closed.
    view->ChunkySize = size - 320;
    ZELT_ClearChunky(view);
    for (int32_t i = 0; i < size; i++)
        ASSERT_EQ(view->XView->ChunkyBuffer[i], i < size - 320 ? 0 : 0x77) << i;
    view->ChunkySize = size;
}

// Does not use the fixture, so it opens and closes the display itself and can compare the block
// count from before the first call with that after the last.
TEST(ViewFailures, MessagesAndNothingLeftOpen) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    DisplayID = 0x12345678u;
    EXPECT_EQ(ZELT_InitGFX(), 0) << "no dimensions for an unknown planar mode";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZELT_OpenView(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't FindDisplayInfo()\n");
    ZELT_CloseGFX();

    DisplayID = CaptureMode(PLAT_FAMILY_PAL, 0);
    ASSERT_EQ(ZELT_InitGFX(), 1);
    // Blocks that ZELT_InitGFX holds stay live until ZELT_CloseGFX, so failed openings are
    // measured against this count and only the end of the test against the first one.
    const uint64_t with_timer = ZELT_AllocLiveBlocks();
    struct Case {
        // Number of the allocation that fails, counted from the start of ZELT_OpenView. Each case
        // gets one allocation further than the one before and has more to undo.
        uint32_t fail_at;
        const char* message;
    } cases[] = {{1, "no mem for DVIEW\n"},
                 {2, "Couldn't allocate chip memory for pointer\n"},
                 {3, "cant init xview\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ZELT_AllocFailAfter(c.fail_at);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ZELT_OpenView(), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        ZELT_AllocFailAfter(0);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), with_timer);
        // The presenter's last image changes only with a new frame; with no screen open that frame
        // has a width of 0.
        WaitTOF();
        EXPECT_EQ(PlatPresent_LastImage()->Width, 0) << "no screen stays open";
    }
    ZELT_CloseGFX();
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    // Closing a null view is allowed, and the fixture's TearDown depends on it after a test that
    // has closed its own view.
    ZELT_CloseView(nullptr);
}

} // namespace
