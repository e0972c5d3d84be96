// Palette fades: the half-component arithmetic, and what the presenter shows frame by frame on
// the virtual clock (50 frames a second, 14187.58 ticks each).
#include <algorithm>

#include "display_test.h"
#include "zelt/timer.h"

namespace {

constexpr uint32_t kTwoSeconds = 1418758;

std::vector<std::vector<uint32_t>>* recorded = nullptr;
void Record(void*, const PlatFrameImage* im) {
    recorded->emplace_back(im->Palette, im->Palette + 256);
}

struct FadeTest : DisplayFixture {
    std::vector<std::vector<uint32_t>> frames;
    void SetUp() override {
        Open(CaptureMode(PLAT_FAMILY_PAL, 0));
        recorded = &frames;
        PlatPresent_SetImageListener(Record, nullptr);
    }
};

auto Ramp = [](uint32_t i) { return i << 16 | (255 - i) << 8 | (i * 7 & 0xFF); };

TEST(FadeArithmetic, HalfwayToRedAndTheExactEnd) {
    auto src = MakeTable(Ramp);
    std::vector<int32_t> steps(768);
    std::vector<uint32_t> out(ZELT_PALETTE_WORDS, 0xDEADBEEFu);
    FadeOutSupport1(steps.data(), src.data(), 0xFF000000u, 0, 0, kTwoSeconds);
    FadeOutSupport2(steps.data(), out.data(), src.data(), kTwoSeconds / 2);
    EXPECT_EQ(out[0], src[0]);
    EXPECT_EQ(out[ZELT_PALETTE_WORDS - 1], 0u);
    const uint32_t red[3] = {0xFF000000u, 0, 0};
    for (int i = 0; i < 768; i++) {
        // Each truncated step loses under one unit per tick: under 2 * t in all.
        int64_t want = (int64_t(src[1 + size_t(i)]) + red[i % 3]) / 2;
        EXPECT_LE(std::abs(int64_t(out[1 + size_t(i)]) - want), 2 * int64_t(kTwoSeconds / 2) + 2) << i;
    }
    // At the full duration the truncated steps fall short of red by less than the duration.
    FadeOutSupport2(steps.data(), out.data(), src.data(), kTwoSeconds);
    for (int i = 0; i < 768; i++) EXPECT_LE(std::abs(int64_t(out[1 + size_t(i)]) - red[i % 3]), 2 * int64_t(kTwoSeconds)) << i;
}

TEST(FadeArithmetic, NeverSwingsPastTheEnds) {
    std::vector<uint32_t> a(ZELT_PALETTE_WORDS, 0), b(ZELT_PALETTE_WORDS, 0), out(ZELT_PALETTE_WORDS);
    a[0] = b[0] = 1u << 16;
    a[1] = 0x7F000000u, b[1] = 0x81000000u; // up across the middle
    a[2] = 0x81000000u, b[2] = 0x7F000000u; // down across it
    a[3] = 0xFF000000u, b[3] = 0;           // the whole range
    std::vector<int32_t> steps(768);
    for (uint32_t duration : {1u, 7u, 709379u, kTwoSeconds}) {
        DissolveSupport1(steps.data(), a.data(), b.data(), duration);
        for (uint32_t t = 0; t <= duration; t += std::max(1u, duration / 997)) {
            DissolveSupport2(steps.data(), out.data(), a.data(), t);
            for (int k = 1; k <= 3; k++) {
                EXPECT_GE(out[k], std::min(a[k], b[k]) & ~1u) << duration << " " << t;
                EXPECT_LE(out[k], std::max(a[k], b[k])) << duration << " " << t;
            }
        }
    }
    // Fading in from a flat colour goes the other way with the same arithmetic.
    FadeInSupport1(steps.data(), b.data(), 0x7F000000u, 0, 0, 100);
    FadeInSupport2(steps.data(), out.data(), b.data(), 0x7F000000u, 0, 0, 0);
    EXPECT_EQ(out[1], 0x7F000000u);
    EXPECT_EQ(out[0], b[0]);
}

// A two-second fade while nothing is drawn: every frame shows new colours, following time, and
// the frame after it shows exactly the target. Frames: the wait before the start, the start, the
// step at t = 0 (no time has passed on the virtual clock), one step per frame until t reaches the
// duration; the exact end is loaded last and shows from the next frame.
TEST_F(FadeTest, ChangesEveryFrameAndEndsOnTarget) {
    auto pal = MakeTable(Ramp);
    FadeOutPalette(view, pal.data(), 0xFF000000u, 0, 0, kTwoSeconds);
    ASSERT_EQ(frames.size(), 3u + 100u);
    EXPECT_EQ(frames[1], Shown(pal));
    EXPECT_EQ(frames[2], Shown(pal));
    for (size_t f = 3; f < frames.size(); f++) EXPECT_NE(frames[f], frames[f - 1]) << "frame " << f;
    // Halfway through the time, halfway through the colours.
    const std::vector<uint32_t>& mid = frames[2 + 50];
    for (int i = 0; i < 256; i++) {
        int r = int(mid[size_t(i)] >> 16), g = int(mid[size_t(i)] >> 8 & 0xFF);
        EXPECT_NEAR(r, (i + 255) / 2, 1) << i;
        EXPECT_NEAR(g, (255 - i) / 2, 1) << i;
    }
    WaitTOF();
    EXPECT_EQ(ImagePalette(), std::vector<uint32_t>(256, 0xFF0000u));
}

TEST_F(FadeTest, InAndDissolveEndOnTheirTargets) {
    auto a = MakeTable(Ramp);
    auto b = MakeTable([](uint32_t i) { return (255 - i) * 0x010101u; });
    FadeInPalette(view, a.data(), 0xFF000000u, 0xFF000000u, 0xFF000000u, 709379);
    EXPECT_EQ(frames[1], std::vector<uint32_t>(256, 0xFFFFFFu)) << "starts at the flat colour";
    EXPECT_EQ(frames.size(), 3u + 50u);
    WaitTOF();
    EXPECT_EQ(ImagePalette(), Shown(a));
    frames.clear();
    DissolvePalette(view, a.data(), b.data(), kTwoSeconds);
    EXPECT_EQ(frames[1], Shown(a));
    WaitTOF();
    EXPECT_EQ(ImagePalette(), Shown(b));
}

TEST_F(FadeTest, ShortAndZeroDurations) {
    auto pal = MakeTable(Ramp);
    // Shorter than a frame: the first step after t = 0 already reaches the end, and stops.
    FadeOutPalette(view, pal.data(), 0, 0, 0xFF000000u, 100);
    ASSERT_EQ(frames.size(), 4u);
    // The step that reached the end is the end within the truncation of the steps.
    for (uint32_t c : frames[3]) {
        EXPECT_LE(c >> 16, 1u);
        EXPECT_LE(c >> 8 & 0xFF, 1u);
        EXPECT_GE(c & 0xFF, 0xFEu);
    }
    WaitTOF();
    EXPECT_EQ(ImagePalette(), std::vector<uint32_t>(256, 0x0000FFu));
    frames.clear();
    DissolvePalette(view, BluePalette, pal.data(), 0);
    ASSERT_EQ(frames.size(), 1u);
    WaitTOF();
    EXPECT_EQ(ImagePalette(), Shown(pal)) << "a duration of 0 loads the end at once";
}

TEST_F(FadeTest, QuitEndsAFadeOnItsTarget) {
    auto pal = MakeTable(Ramp);
    PlatRequestQuit();
    FadeOutPalette(view, pal.data(), 0, 0, 0, kTwoSeconds);
    EXPECT_TRUE(frames.empty()) << "no frame passes once a quit is requested";
    EXPECT_TRUE(view->Screen->PalettePending);
    EXPECT_EQ(std::vector<uint32_t>(view->Screen->PendingColours, view->Screen->PendingColours + 256),
              std::vector<uint32_t>(256, 0u));
    PlatVideo_Init(DisplayID); // clears the request for the next tests
}

} // namespace
