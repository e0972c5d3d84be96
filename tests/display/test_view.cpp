// The display view: letterboxing by mode, the three screen buffers, presenting through the
// presenter, failures.
#include <cstring>
#include <random>

#include "display_test.h"

namespace {

using ViewTest = DisplayFixture;

TEST_F(ViewTest, RenderAreaByMode) {
    struct Case {
        uint32_t mode;
        int32_t height, yoffset;
        bool chunky;
    } cases[] = {
        {CaptureMode(PLAT_FAMILY_PAL, 0), 200, 28, false},   // 320x256
        {CaptureMode(PLAT_FAMILY_NTSC, 0), 200, 0, false},   // 320x200
        {CaptureMode(PLAT_FAMILY_PAL, 3), 400, 56, false},   // 640x512
        {CaptureMode(PLAT_FAMILY_CARD, 6), 800, 112, true},  // 1280x1024
        {CaptureMode(PLAT_FAMILY_CARD, 11), 1080, 0, true},  // 1920x1080: wider than 16:10
        {CaptureMode(PLAT_FAMILY_CARD, 12), 1200, 0, true},  // 1920x1200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mode);
        Open(c.mode);
        const PlatModeInfo* m = PlatMode_Find(c.mode);
        EXPECT_EQ(GlobalWidth, m->Width);
        EXPECT_EQ(CyberGraphXFlag != 0, c.chunky);
        EXPECT_EQ(view->Width, m->Width);
        EXPECT_EQ(view->Height, c.height);
        EXPECT_EQ(view->YOffset, c.yoffset);
        EXPECT_EQ(view->YOffsetBytes, c.yoffset * m->Width);
        EXPECT_EQ(view->ChunkySize, c.height * m->Width);
        EXPECT_EQ(view->XView->Width, uint32_t(m->Width));
        EXPECT_EQ(view->XView->Height, uint32_t(c.height));
        EXPECT_EQ(view->RastPort, view->Window->RPort);
        EXPECT_EQ(view->ViewPort, &view->Screen->ViewPort);
        ZELT_CloseView(view);
        view = nullptr;
        ZELT_CloseGFX();
    }
}

// Each frame drawn into the render view is what the presenter shows after the flip, in the
// render rows, with black bars; on both paths.
TEST_F(ViewTest, FramesReachThePresenter) {
    for (uint32_t mode : {CaptureMode(PLAT_FAMILY_PAL, 0), CaptureMode(PLAT_FAMILY_CARD, 6)}) {
        SCOPED_TRACE(::testing::Message() << std::hex << mode);
        Open(mode);
        auto grey = MakeTable([](uint32_t i) { return i * 0x010101u; });
        LoadRGB32(view->ViewPort, grey.data());
        std::mt19937 rng(mode);
        const int32_t w = view->Width, h = view->Height;
        for (int frame = 0; frame < 4; frame++) {
            for (int32_t i = 0; i < view->ChunkySize; i++) view->XView->ChunkyBuffer[i] = static_cast<uint8_t>(rng() | 1);
            std::vector<uint8_t> drawn(view->XView->ChunkyBuffer, view->XView->ChunkyBuffer + view->ChunkySize);
            ZELT_SafeRender(view);
            ZELT_C2P(view);
            // An overlay drawn now lands in this frame.
            SetAPen(view->RastPort, 0);
            SetDrMd(view->RastPort, PLAT_JAM2);
            Move(view->RastPort, 0, view->YOffset + 6);
            SetBPen(view->RastPort, 0);
            Text(view->RastPort, "M", 1); // in JAM2 with both pens 0: an 8 x 8 block of pen 0
            ZELT_SwitchView(view);
            if (CyberGraphXFlag) WaitTOF(); // the chunky path waited before the flip; see it
            const PlatFrameImage* im = PlatPresent_LastImage();
            ASSERT_EQ(im->Width, w);
            int wrong = 0, overlay = 0;
            for (int32_t y = 0; y < im->Height; y++)
                for (int32_t x = 0; x < w; x++) {
                    uint8_t got = im->Pens[size_t(y) * size_t(w) + size_t(x)];
                    int32_t ry = y - view->YOffset;
                    bool in_area = ry >= 0 && ry < h;
                    bool under_text = in_area && ry < 8 && x < 8;
                    if (under_text) overlay += got != drawn[size_t(ry) * size_t(w) + size_t(x)];
                    else wrong += got != (in_area ? drawn[size_t(ry) * size_t(w) + size_t(x)] : 0);
                }
            EXPECT_EQ(wrong, 0) << "frame " << frame;
            EXPECT_GT(overlay, 0) << "frame " << frame;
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
        const PlatBitMap* drawn_into = view->RastPort->BitMap;
        ZELT_SwitchView(view);
        shown[i] = view->Screen->Shown;
        EXPECT_EQ(shown[i], drawn_into);
        EXPECT_EQ(ZELT_DisplayTargetBuffer(), (target + 1) % 3);
    }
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
    view->ChunkySize = size - 320;
    ZELT_ClearChunky(view);
    for (int32_t i = 0; i < size; i++)
        ASSERT_EQ(view->XView->ChunkyBuffer[i], i < size - 320 ? 0 : 0x77) << i;
    view->ChunkySize = size;
}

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
    const uint64_t with_timer = ZELT_AllocLiveBlocks();
    struct Case {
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
        WaitTOF();
        EXPECT_EQ(PlatPresent_LastImage()->Width, 0) << "no screen stays open";
    }
    ZELT_CloseGFX();
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_CloseView(nullptr);
}

} // namespace
