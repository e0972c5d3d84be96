// The player on the real-time clock without a sound card: with the device failing, or with
// SDL's dummy driver, the music still runs and a wait for a position ends at the planned time.
#include "modules.h"
#include "zelt/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(AudioRealTime, WaitsEndOnTimeWithoutASoundDevice) {
    // 12 rows at speed 2, BPM 125: 40 ms a row, 0.48 s in all.
    const std::vector<uint8_t> image = Image(ShortModule(12, 2));
    const struct {
        const char* Driver; // SDL_AUDIODRIVER, or null for a mode that asks for no device
        uint32_t Mode;
        uint32_t Playing;
    } cases[] = {
        {"zelt-no-such-driver", 0, PLAT_MUSIC_SILENT},
        {"dummy", 0, PLAT_MUSIC_DEVICE},
        {nullptr, ZELT_AUDIO_OUTPUT_SILENT, PLAT_MUSIC_SILENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Driver ? c.Driver : "silent mode");
        if (c.Driver) setenv("SDL_AUDIODRIVER", c.Driver, 1);
        PlatMusicPlayer* player = PlatMusic_Open(1);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()), c.Mode,
                                  44100, 1),
                  PLAT_MUSIC_OK);
        // The music starts when the start returns (opening a device can take a while).
        const auto t0 = std::chrono::steady_clock::now();
        unsetenv("SDL_AUDIODRIVER");
        PlatMusicState state;
        PlatMusic_GetState(player, &state);
        EXPECT_EQ(state.Playing, c.Playing);
        // The sound heard trails the mixing by one buffer.
        const double latency = 1024.0 / state.Rate;

        while (!PlatMusic_PositionReached(player, 0, 8)) {
            ASSERT_LT(SecondsSince(t0), 3.0);
        }
        // Never early; late by at most what a busy machine's scheduler may add.
        const double row8 = SecondsSince(t0);
        EXPECT_GT(row8, 0.32 + latency - 0.03);
        EXPECT_LT(row8, 0.32 + latency + 0.25);
        PlatMusic_GetState(player, &state);
        EXPECT_EQ(state.Order, 0);
        EXPECT_GE(state.Row, 8);

        // Order 1 does not exist: the wait ends with the song.
        while (!PlatMusic_PositionReached(player, 1, 0)) {
            ASSERT_LT(SecondsSince(t0), 3.0);
        }
        const double end = SecondsSince(t0);
        EXPECT_GT(end, 0.48 + latency - 0.03);
        EXPECT_LT(end, 0.48 + latency + 0.25);
        PlatMusic_GetState(player, &state);
        EXPECT_TRUE(state.Ended);
        PlatMusic_Close(player);
    }
}

TEST(AudioRealTime, StopAndRestartWhilePlaying) {
    // A module forever repeating: stopping must end the rendering thread, and a second start
    // on the same player plays from the beginning.
    const std::vector<uint8_t> image = Image(ShortModule(64, 6));
    PlatMusicPlayer* player = PlatMusic_Open(1);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()),
                                  ZELT_AUDIO_OUTPUT_SILENT, 48000, 0),
                  PLAT_MUSIC_OK);
        EXPECT_EQ(PlatMusic_PositionReached(player, 0, 8), 0);
        const auto t0 = std::chrono::steady_clock::now();
        while (!PlatMusic_PositionReached(player, 0, 1)) ASSERT_LT(SecondsSince(t0), 2.0);
        EXPECT_EQ(PlatMusic_PositionReached(player, 0, 8), 0);
        PlatMusic_Stop(player);
        PlatMusic_Stop(player);
    }
    // Closing while playing stops first.
    ASSERT_EQ(PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()),
                              ZELT_AUDIO_OUTPUT_SILENT, 48000, 0),
              PLAT_MUSIC_OK);
    PlatMusic_Close(player);
}

} // namespace
