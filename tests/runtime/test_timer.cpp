// The timer on an injected time source: frame measurement, marks, the frame-rate bar.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"
#include "zelt/timer.h"

namespace {

constexpr uint64_t kOrigin = 5000000000ull;

uint64_t fake_now = kOrigin;
uint64_t FakeNow(void*) { return fake_now; }
void FakeSleep(void*, uint64_t ns) { fake_now = ns > fake_now ? ns : fake_now; }

// Moves real time to where the E-clock reads `ticks`.
void SetEClock(uint64_t ticks) {
    fake_now = kOrigin + (ticks * 1000000000ull + PLAT_ECLOCK_HZ - 1) / PLAT_ECLOCK_HZ;
    PlatEClockVal v{};
    ReadEClock(nullptr, &v);
    ASSERT_EQ(uint64_t(v.ev_hi) << 32 | v.ev_lo, ticks);
}

struct TimerTest : ::testing::Test {
    void SetUp() override {
        fake_now = kOrigin;
        PlatTimeSource src{FakeNow, FakeSleep, nullptr};
        PlatClock_SetTimeSource(&src);
        PlatVideo_Init(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0));
        ASSERT_EQ(InitTimer(), 1);
    }
    void TearDown() override {
        RemoveTimer();
        PlatClock_SetTimeSource(nullptr);
    }
};

TEST_F(TimerTest, StartsWithTheHookAndTheFrequency) {
    EXPECT_EQ(Timer->frequency, PLAT_ECLOCK_HZ);
    EXPECT_EQ(TimerHook.h_Entry, TimerHookFunc);
    EXPECT_NE(TimerBase, nullptr);
    EXPECT_EQ(Timer->frameRate, 0.0);
    SetEClock(123456);
    EXPECT_EQ(ZELT_CallHook(&TimerHook, nullptr, nullptr), 123456u);
}

TEST_F(TimerTest, FrameDurationWrapsModulo32Bits) {
    SetEClock(4294967000ull);
    FrameEvent();
    SetEClock((1ull << 32) + 296);
    FrameEvent();
    EXPECT_EQ(GetFrameTime(), 592u);
    EXPECT_DOUBLE_EQ(Timer->frameRate, 709379.0 / 592.0);
    // A frame of no ticks keeps the rate.
    FrameEvent();
    EXPECT_EQ(GetFrameTime(), 0u);
    EXPECT_DOUBLE_EQ(Timer->frameRate, 709379.0 / 592.0);
}

TEST_F(TimerTest, MarksMeasureFromTheLastXEvent) {
    SetEClock(1000);
    XEvent(); // the first mark records the whole low word
    EXPECT_EQ(GetXTime(), 1000u);
    SetEClock(1000 + 709379);
    EXPECT_EQ(GetCurrentXTime(), 709379u);
    EXPECT_EQ(GetCurrentXTime(), 709379u) << "reading does not move the mark";
    XEvent();
    EXPECT_EQ(GetXTime(), 709379u);
    EXPECT_EQ(GetCurrentXTime(), 0u);
}

TEST_F(TimerTest, InfoBarText) {
    struct Case {
        uint32_t ticks;
        const char* text;
    } cases[] = {
        {709379 / 50, "FPS: 50.00"},  // 50.0028...
        {128978, "FPS: 5.50  "},      // 5.4999..., padded to six characters
        {709379 * 2, "FPS: 0.50  "},
        {7, "FPS: 101339.86"},         // wider than six: not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetEClock(10);
        FrameEvent();
        SetEClock(10 + uint64_t(c.ticks));
        FrameEvent();
        RenderInfoBar(nullptr, 0, 0);
        std::string want = c.text;
        want.resize(40, ' ');
        EXPECT_EQ(std::string(InfoText, 40), want);
    }
}

TEST_F(TimerTest, InfoBarDrawsFortyCharactersWithoutBackground) {
    // A chunky bitmap of pen 9 behind a RastPort with the platform's font metrics.
    std::vector<uint8_t> pixels(640 * 480, 9);
    PlatBitMap bm{};
    bm.BytesPerRow = 640;
    bm.Rows = 480;
    bm.Depth = 8;
    bm.Flags = PLAT_BMF_CHUNKY;
    bm.Planes[0] = pixels.data();
    PlatRastPort rp{};
    rp.BitMap = &bm;
    rp.DrawMode = PLAT_JAM2;
    rp.BgPen = 1;
    rp.TxHeight = rp.TxWidth = 8;
    rp.TxBaseline = 6;
    SetEClock(0);
    FrameEvent();
    SetEClock(709379 / 25);
    FrameEvent();
    RenderInfoBar(&rp, 100, 77);
    // Expected picture: every character of InfoText drawn from the font at 8-pixel steps.
    int drawn = 0;
    for (int c = 0; c < 41; c++) {
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                bool on = c < 40 && (PlatFont8x8[static_cast<uint8_t>(InfoText[c])][y] & (0x80 >> x));
                drawn += on;
                ASSERT_EQ(PlatBitMap_GetPen(&bm, c * 8 + x, 100 - 6 + y),
                          on ? 77 : 9)
                    << "character " << c;
            }
    }
    EXPECT_GT(drawn, 50);
}

TEST(Timer, FailuresLeaveNothingAllocated) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    for (uint32_t n : {1u, 2u}) {
        ZELT_AllocFailAfter(n);
        EXPECT_EQ(InitTimer(), 0);
        EXPECT_EQ(Timer, nullptr);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
    ZELT_AllocFailAfter(0);
    RemoveTimer(); // no timer: nothing happens
    FrameEvent();
    EXPECT_EQ(GetFrameTime(), 0u);
    EXPECT_EQ(GetCurrentXTime(), 0u);
    ASSERT_EQ(InitTimer(), 1);
    RemoveTimer();
    EXPECT_EQ(TimerHook.h_Entry, nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST(Timer, DiffEClockSubtractsEachWordAlone) {
    TimerEClockVal a{5, 10}, b{7, 4};
    DiffEClock(&a, &b);
    EXPECT_EQ(b.hi, 2u);
    EXPECT_EQ(b.lo, uint32_t(4 - 10)); // no borrow into the high word
    EXPECT_EQ(a.hi, 7u);
    EXPECT_EQ(a.lo, 4u);
}

// The time base counts nanoseconds: across a sleep of 5 ms it moves by at least that much and by
// no more than the standard library's steady clock saw around it (1 % for the clocks' rates).
// A clock that stands still, counts in other units or mixes up its two words fails.
TEST(Timer, TimeBaseRunsForward) {
    using Clock = std::chrono::steady_clock;
    uint32_t t0[2], t1[2];
    const Clock::time_point s0 = Clock::now();
    ppctimer(t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ppctimer(t1);
    const Clock::time_point s1 = Clock::now();
    const uint64_t a = uint64_t(t0[0]) << 32 | t0[1], b = uint64_t(t1[0]) << 32 | t1[1];
    ASSERT_GT(b, a);
    const auto steady =
        uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(s1 - s0).count());
    EXPECT_GE(b - a, 5000000u * 99 / 100);
    EXPECT_LE(b - a, steady + steady / 100);
}

} // namespace
