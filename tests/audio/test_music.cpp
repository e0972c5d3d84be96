// The programs' music calls: the player's roles through the run-time layer.
#include "modules.h"
#include "zelt/audio.h"
#include "zelt/music.h"

#include <gtest/gtest.h>

namespace {

TEST(Music, PlaysStopsAndAnswersThroughTheRuntimeCalls) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    ASSERT_EQ(PlatAudio_BeginLockStep(44100, 50, 1), 1);
    ZELT_MusicPlayer* player = ZELT_OpenMusicPlayer(1);
    ASSERT_NE(player, nullptr);
    std::vector<uint8_t> image = Image(ShortModule(8, 3)); // 8 rows of 3 frames
    // The start is expected to answer 0; a null player gets a nonzero answer in the test below.
    ASSERT_EQ(ZELT_StartMusic(player, image.data(), static_cast<uint32_t>(image.size()), 0, 44100, 1), 0);
    image.clear();
    int frames = 0;
    while (!ZELT_MusicPositionReached(player, 0, 4)) {
        PlatAudio_RenderFrame(nullptr, 0);
        // A position that never comes fails the test at 100 frames instead of hanging it.
        ASSERT_LT(++frames, 100);
    }
    // Row 4 begins after 4 rows of 3 frames, so 12 frames; one more is tolerated.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(ZELT_MusicPositionReached(player, 0, 7), 0);
    ZELT_StopMusic(player);
    // Row 7 was not reached while playing, but a stopped player answers yes, so a loop like the
    // one above cannot wait forever.
    EXPECT_NE(ZELT_MusicPositionReached(player, 0, 7), 0);
    ZELT_CloseMusicPlayer(player);
    PlatAudio_EndLockStep();
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST(Music, NullPlayersVersionsAndShortMemory) {
    EXPECT_EQ(ZELT_OpenMusicPlayer(2), nullptr);
    ZELT_AllocFailAfter(1);
    // Version 1 opens in the test above, so the null here comes from the allocation failure armed
    // just before.
    EXPECT_EQ(ZELT_OpenMusicPlayer(1), nullptr);
    ZELT_AllocFailAfter(0);
    const uint8_t byte = 0;
    EXPECT_NE(ZELT_StartMusic(nullptr, &byte, 1, 0, 0, 1), 0);
    EXPECT_NE(ZELT_MusicPositionReached(nullptr, 1, 2), 0);
    ZELT_StopMusic(nullptr);
    ZELT_CloseMusicPlayer(nullptr);
}

} // namespace
