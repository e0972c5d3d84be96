// The video-frame clock on an injected time source, and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

namespace {

// Fake real time: sleeping jumps to the deadline; `work` is added by the test between waits.
struct FakeTime {
    uint64_t now = 1000000000ull;
    std::vector<uint64_t> sleeps;
};

uint64_t FakeNow(void* user) { return static_cast<FakeTime*>(user)->now; }
void FakeSleep(void* user, uint64_t ns) {
    auto* t = static_cast<FakeTime*>(user);
    t->sleeps.push_back(ns);
    if (ns > t->now) t->now = ns;
}

struct ClockTest : ::testing::Test {
    FakeTime time;
    void SetUp() override {
        PlatTimeSource src{FakeNow, FakeSleep, &time};
        PlatClock_SetTimeSource(&src);
        PlatClock_Reset(false, 50);
    }
    void TearDown() override {
        PlatClock_SetTimeSource(nullptr);
        PlatClock_SetFrameListener(nullptr, nullptr);
    }
};

TEST_F(ClockTest, WaitsSleepToAbsoluteDeadlines) {
    const uint64_t start = time.now;
    for (uint64_t k = 1; k <= 5; k++) {
        time.now += 3000000; // 3 ms of work per frame
        WaitTOF();
        EXPECT_EQ(PlatClock_FrameCount(), k);
        EXPECT_EQ(time.now, start + k * 20000000ull) << "frame " << k;
    }
}

TEST_F(ClockTest, LateFramesAreSkippedNotBurst) {
    const uint64_t start = time.now;
    WaitTOF(); // frame 1 at 20 ms
    time.now = start + 75000000; // 55 ms of work: frames 2 and 3 are missed
    WaitTOF();
    EXPECT_EQ(PlatClock_FrameCount(), 4u);
    EXPECT_EQ(time.now, start + 80000000);
    // The next wait goes to frame 5, not back to the missed ones.
    size_t sleeps = time.sleeps.size();
    WaitTOF();
    EXPECT_EQ(PlatClock_FrameCount(), 5u);
    EXPECT_EQ(time.sleeps.size(), sleeps + 1);
    EXPECT_EQ(time.now, start + 100000000);
}

TEST_F(ClockTest, PollStartsOnlyTheLatestDueFrame) {
    const uint64_t start = time.now;
    PlatVideo_Poll();
    EXPECT_EQ(PlatClock_FrameCount(), 0u);
    time.now = start + 65000000; // frames 1, 2, 3 have started
    PlatVideo_Poll();
    EXPECT_EQ(PlatClock_FrameCount(), 3u);
    PlatVideo_Poll();
    EXPECT_EQ(PlatClock_FrameCount(), 3u);
}

TEST_F(ClockTest, RateIsExactOverManyFrames) {
    PlatClock_Reset(false, 60);
    const uint64_t start = time.now;
    for (int k = 0; k < 60 * 3600; k++) WaitTOF(); // an hour at 60 Hz
    EXPECT_EQ(time.now - start, 3600ull * 1000000000ull);
    PlatEClockVal v{};
    EXPECT_EQ(ReadEClock(nullptr, &v), PLAT_ECLOCK_HZ);
    EXPECT_EQ((uint64_t(v.ev_hi) << 32 | v.ev_lo), 3600ull * PLAT_ECLOCK_HZ);
}

TEST_F(ClockTest, RealEClockFollowsTime) {
    PlatEClockVal v{};
    time.now += 2000000000ull;
    ReadEClock(nullptr, &v);
    EXPECT_EQ(v.ev_hi, 0u);
    EXPECT_EQ(v.ev_lo, 2u * PLAT_ECLOCK_HZ);
}

void CountFrame(void* user) { ++*static_cast<int*>(user); }

TEST_F(ClockTest, VirtualClockAdvancesOneFrameAtATime) {
    for (uint32_t rate : {50u, 60u}) {
        SCOPED_TRACE(rate);
        PlatClock_Reset(true, rate);
        int told = 0;
        PlatClock_SetFrameListener(CountFrame, &told);
        uint64_t previous = 0;
        for (uint32_t k = 1; k <= rate * 10; k++) {
            WaitTOF();
            PlatEClockVal v{};
            ReadEClock(nullptr, &v);
            uint64_t ticks = uint64_t(v.ev_hi) << 32 | v.ev_lo;
            // Each frame is 709379 / rate ticks, the remainder carried: never drifts.
            EXPECT_EQ(ticks, uint64_t(k) * PLAT_ECLOCK_HZ / rate);
            EXPECT_GE(ticks - previous, PLAT_ECLOCK_HZ / rate);
            EXPECT_LE(ticks - previous, PLAT_ECLOCK_HZ / rate + 1);
            previous = ticks;
        }
        EXPECT_EQ(told, int(rate) * 10);
        EXPECT_EQ(time.sleeps.size(), 0u) << "the virtual clock never sleeps";
        // Delay lets its fiftieths of a second pass as frames.
        Delay(50);
        PlatEClockVal v{};
        ReadEClock(nullptr, &v);
        EXPECT_EQ(v.ev_lo, 11u * PLAT_ECLOCK_HZ);
    }
}

TEST_F(ClockTest, TimerDeviceOpensOnlyTheEClockUnit) {
    PlatIORequest req{};
    EXPECT_NE(OpenDevice("timer.device", 0, &req, 0), 0);
    EXPECT_NE(OpenDevice("audio.device", PLAT_UNIT_ECLOCK, &req, 0), 0);
    EXPECT_NE(OpenDevice("timer.device", PLAT_UNIT_ECLOCK, nullptr, 0), 0);
    ASSERT_EQ(OpenDevice("timer.device", PLAT_UNIT_ECLOCK, &req, 0), 0);
    EXPECT_NE(req.io_Device, nullptr);
    CloseDevice(&req);
    EXPECT_EQ(req.io_Device, nullptr);
    CloseDevice(nullptr);
}

} // namespace
