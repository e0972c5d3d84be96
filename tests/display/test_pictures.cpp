// Still pictures in front of the 3D view, and the scalers.
#include <random>

#include "display_test.h"

namespace {

// Points at the running test's frame list, since the listener is a plain function and is given no
// context here. SetUp aims it before installing the listener, and TearDown removes the listener
// before the list is destroyed.
std::vector<std::vector<uint32_t>>* recorded = nullptr;
void Record(void*, const PlatFrameImage* im) { recorded->emplace_back(im->Palette, im->Palette + 256); }

// A seed gives the same mt19937 sequence on every standard library, so a failing picture can be
// rebuilt exactly.
std::vector<uint8_t> RandomPens(int32_t w, int32_t h, uint32_t seed) {
    std::vector<uint8_t> pens(size_t(w) * size_t(h));
    std::mt19937 rng(seed);
    for (uint8_t& p : pens) p = static_cast<uint8_t>(rng());
    return pens;
}

TEST(Scale, DoublesEveryPixelAndKeepsTheSameSize) {
    std::vector<uint8_t> src = RandomPens(320, 256, 1), dst(640 * 512);
    // Each destination pixel takes the source sample at half its coordinates, rounded down: (5, 3)
    // reads (2, 1), which is index 322.
    ScaleChunky(src.data(), dst.data(), 320, 256, 640, 512);
    int wrong = 0;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 640; x++) wrong += dst[size_t(y) * 640 + size_t(x)] != src[size_t(y / 2) * 320 + size_t(x / 2)];
    EXPECT_EQ(wrong, 0);
    std::vector<uint8_t> same(320 * 256);
    ScaleChunky(src.data(), same.data(), 320, 256, 320, 256);
    EXPECT_EQ(same, src);
    // Halving takes every other sample; ScaleBM's steps stay just inside the source.
    std::vector<uint8_t> half(160 * 128), bm(640 * 512);
    ScaleChunky(src.data(), half.data(), 320, 256, 160, 128);
    EXPECT_EQ(half[0], src[0]);
    // Destination (159, 127) reads source (318, 254), the first sample of the last pair and not
    // the corner at (319, 255).
    EXPECT_EQ(half[160 * 127 + 159], src[320 * 254 + 318]);
    ScaleBM(src.data(), bm.data(), 320, 256, 640, 512);
    EXPECT_EQ(bm[640 * 511 + 639], src[320 * 255 + 319]);
    EXPECT_EQ(bm[0], src[0]);
}

struct PictureTest : DisplayFixture {
    std::vector<std::vector<uint32_t>> frames;
    // No display is opened here, as each test picks its own mode. Frames that pass during the
    // opening are recorded too, so the list is cleared before a stretch that is measured.
    void SetUp() override {
        recorded = &frames;
        PlatPresent_SetImageListener(Record, nullptr);
    }
};

// The picture opens in front of the 3D view, fades in from its flat colour, and when shut down
// fades to black and uncovers the 3D screen with its own pens and palette.
TEST_F(PictureTest, OpensInFrontAndShuttingDownRestoresThe3DScreen) {
    Open(CaptureMode(PLAT_FAMILY_PAL, 0));
    auto scene_pal = MakeTable([](uint32_t i) { return i << 8; });
    LoadRGB32(view->ViewPort, scene_pal.data());
    std::vector<uint8_t> scene = RandomPens(view->Width, view->Height, 5);
    std::copy(scene.begin(), scene.end(), view->XView->ChunkyBuffer);
    ZELT_C2P(view);
    ZELT_SwitchView(view);
    const PlatFrameImage* im = PlatPresent_LastImage();
    // A copy of the whole frame, bars included: by the time it is compared, the presenter's last
    // image has been the picture's.
    const std::vector<uint8_t> scene_shown(im->Pens, im->Pens + size_t(im->Width) * size_t(im->Height));

    auto pic_pal = MakeTable([](uint32_t i) { return i * 0x010101u; });
    std::vector<uint8_t> pic = RandomPens(320, 512, 9);
    frames.clear();
    ASSERT_EQ(ZELT_ShowPicture(pic.data(), pic_pal.data(), DisplayID, 320, 512, 255, 255, 255), 1);
    EXPECT_NE(PicScreen, nullptr);
    EXPECT_EQ(PicWidth, 320);
    ASSERT_GE(frames.size(), 50u);
    EXPECT_EQ(frames.front(), std::vector<uint32_t>(256, 0xFFFFFFu)) << "opens all white";
    im = PlatPresent_LastImage();
    ASSERT_EQ(im->Width, 320);
    ASSERT_EQ(im->Height, 512);
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + pic.size()), pic);
    // A loaded palette shows from the next frame, so the exact end colours need one more.
    WaitTOF();
    EXPECT_EQ(ImagePalette(), Shown(pic_pal));

    LoadRGB32(view->ViewPort, BlackPalette); // the program blacks out the 3D view behind
    frames.clear();
    ZELT_ShutDownPicture(pic_pal.data());
    EXPECT_EQ(PicScreen, nullptr);
    EXPECT_EQ(PicWin, nullptr);
    EXPECT_EQ(PicWidth, 0);
    ASSERT_GE(frames.size(), 100u);
    EXPECT_EQ(frames.back(), std::vector<uint32_t>(256, 0u));
    // Only the palette is loaded again. With no new conversion or flip, the pens compared below
    // must have survived behind the picture.
    LoadRGB32(view->ViewPort, scene_pal.data());
    WaitTOF();
    im = PlatPresent_LastImage();
    ASSERT_EQ(im->Width, view->Width);
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + scene_shown.size()), scene_shown);
    EXPECT_EQ(ImagePalette(), Shown(scene_pal));
}

// A picture whose size the family lacks goes to the smallest mode of the family that holds it,
// scaled.
TEST_F(PictureTest, ScaledIntoTheBestModeOfTheFamily) {
    Open(CaptureMode(PLAT_FAMILY_CARD, 1)); // a 640x480 3D view
    auto pal = MakeTable([](uint32_t i) { return i; });
    std::vector<uint8_t> pic = RandomPens(300, 200, 3), want(320 * 240);
    ASSERT_EQ(ZELT_ShowPicture(pic.data(), pal.data(), DisplayID, 300, 200, 0, 0, 0), 1);
    // Width and height are scaled separately to fill the mode: 300 to 320 is a factor of about
    // 1.07, 200 to 240 one of 1.2.
    ScaleChunky(pic.data(), want.data(), 300, 200, 320, 240);
    const PlatFrameImage* im = PlatPresent_LastImage();
    ASSERT_EQ(im->Width, 320);
    ASSERT_EQ(im->Height, 240);
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + want.size()), want);
    EXPECT_EQ(PlatMode_Find(im->ModeID)->Family, uint32_t(PLAT_FAMILY_CARD));
    EXPECT_EQ(PlatMode_Find(im->ModeID)->Presentation, uint32_t(PLAT_PRESENT_CAPTURE));
    ZELT_ShutDownPicture(pal.data());
    WaitTOF();
    EXPECT_EQ(PlatPresent_LastImage()->Width, 640) << "the 3D view is in front again";
}

TEST_F(PictureTest, CardFamilyAndFailures) {
    Open(CaptureMode(PLAT_FAMILY_CARD, 1)); // 640x480
    auto pal = MakeTable([](uint32_t i) { return i; });
    std::vector<uint8_t> pic = RandomPens(640, 480, 4);
    ZELT_ShutDownPicture(pal.data()); // nothing open: nothing happens
    EXPECT_EQ(PicScreen, nullptr);

    const uint64_t live = ZELT_AllocLiveBlocks();
    // Makes the next allocation fail; the call with 0 below turns that off again. The live block
    // count must then be back at its starting value, so a failed opening has to free whatever it
    // took.
    ZELT_AllocFailAfter(1); // the picture buffer
    EXPECT_EQ(ZELT_ShowPicture(pic.data(), pal.data(), DisplayID, 640, 480, 0, 0, 0), 0);
    ZELT_AllocFailAfter(0);
    EXPECT_EQ(PicScreen, nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    WaitTOF();
    // The width alone cannot tell the screens apart here, as both are 640 wide. Nothing was drawn
    // into the 3D view, so its first pen is checked for 0 as well.
    EXPECT_EQ(PlatPresent_LastImage()->Width, 640);
    EXPECT_EQ(PlatPresent_LastImage()->Pens[0], 0) << "the 3D screen is in front again";

    ASSERT_EQ(ZELT_ShowPicture(pic.data(), pal.data(), DisplayID, 640, 480, 0, 0, 0), 1);
    const PlatFrameImage* im = PlatPresent_LastImage();
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + pic.size()), pic);
    EXPECT_EQ(ZELT_ShowPicture(pic.data(), pal.data(), DisplayID, 640, 480, 0, 0, 0), 0)
        << "one picture at a time";
    ZELT_ShutDownPicture(pal.data());
    // The picture before it is shut down by now, so this refusal is due to the null pens and not
    // to the limit of one.
    EXPECT_EQ(ZELT_ShowPicture(nullptr, pal.data(), DisplayID, 640, 480, 0, 0, 0), 0);
}

} // namespace
