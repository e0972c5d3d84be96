// The programs' music calls: the player's roles through the run-time layer, with the display's
// clocks: on the virtual clock a wait lets frames pass until the music has got there.
#include "modules.h"
#include "zelt/audio.h"
#include "zelt/base.h"
#include "zelt/music.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

#include <gtest/gtest.h>

namespace {

uint64_t EClock() {
    PlatEClockVal v;
    ReadEClock(nullptr, &v);
    return uint64_t{v.ev_hi} << 32 | v.ev_lo;
}

TEST(Music, WaitsEndAtThePlannedFrameOfTheVirtualClock) {
    // 8 rows of 3 ticks (60 ms a row, 0.48 s in all).
    const std::vector<uint8_t> module = Image(ShortModule(8, 3));
    const struct {
        uint32_t Family, Fps;
    } cases[] = {{PLAT_FAMILY_PAL, 50}, {PLAT_FAMILY_CARD, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Fps << " fps");
        const uint64_t live = ZELT_AllocLiveBlocks();
        ASSERT_TRUE(PlatVideo_Init(PlatMakeModeID(PLAT_PRESENT_BENCHMARK, c.Family, 0)));
        ASSERT_TRUE(PlatClock_IsVirtual());
        ZELT_MusicPlayer* player = ZELT_OpenMusicPlayer(1);
        ASSERT_NE(player, nullptr);
        std::vector<uint8_t> image = module;
        ASSERT_EQ(ZELT_StartMusic(player, image.data(), static_cast<uint32_t>(image.size()), 0, 44100, 1), 0);
        image.clear();

        // Row 4 is heard from 0.24 s on: the wait ends with the frame that holds that moment
        // (or the next one, the player reporting rows by blocks of 512 samples).
        int polls = 0;
        while (!ZELT_MusicPositionReached(player, 0, 4)) ASSERT_LT(++polls, 1000);
        const uint64_t row4 = (24 * c.Fps + 99) / 100;
        EXPECT_GE(PlatClock_FrameCount(), row4);
        EXPECT_LE(PlatClock_FrameCount(), row4 + 1);
        EXPECT_EQ(static_cast<uint64_t>(polls), PlatClock_FrameCount()) << "one frame per answer 0";
        EXPECT_EQ(EClock(), PlatClock_FrameCount() * PLAT_ECLOCK_HZ / c.Fps);
        // Song position 1 does not exist: the wait ends with the song, 0.48 s in.
        while (!ZELT_MusicPositionReached(player, 1, 0)) ASSERT_LT(++polls, 1000);
        const uint64_t end = (48 * c.Fps + 99) / 100;
        EXPECT_GE(PlatClock_FrameCount(), end);
        EXPECT_LE(PlatClock_FrameCount(), end + 1);

        ZELT_StopMusic(player);
        EXPECT_NE(ZELT_MusicPositionReached(player, 5, 0), 0);
        ZELT_CloseMusicPlayer(player);
        EXPECT_EQ(PlatAudio_LockStepActive(), 0);
        PlatVideo_Shutdown();
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
}

TEST(Music, AQuitEndsEveryWait) {
    ASSERT_TRUE(PlatVideo_Init(PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0)));
    const std::vector<uint8_t> module = Image(ShortModule(64, 31));
    ZELT_MusicPlayer* player = ZELT_OpenMusicPlayer(1);
    ASSERT_EQ(ZELT_StartMusic(player, module.data(), static_cast<uint32_t>(module.size()), 0, 0, 0), 0);
    EXPECT_EQ(ZELT_MusicPositionReached(player, 0, 60), 0);
    PlatRequestQuit();
    EXPECT_NE(ZELT_MusicPositionReached(player, 0, 60), 0);
    ZELT_CloseMusicPlayer(player);
    PlatVideo_Shutdown();
    ASSERT_TRUE(PlatVideo_Init(PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0)));
    EXPECT_FALSE(PlatQuitRequested());
    PlatVideo_Shutdown();
}

TEST(Music, NullPlayersVersionsAndShortMemory) {
    EXPECT_EQ(ZELT_OpenMusicPlayer(2), nullptr);
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_OpenMusicPlayer(1), nullptr);
    ZELT_AllocFailAfter(0);
    const uint8_t byte = 0;
    EXPECT_NE(ZELT_StartMusic(nullptr, &byte, 1, 0, 0, 1), 0);
    EXPECT_NE(ZELT_MusicPositionReached(nullptr, 1, 2), 0);
    ZELT_StopMusic(nullptr);
    ZELT_CloseMusicPlayer(nullptr);
}

} // namespace
