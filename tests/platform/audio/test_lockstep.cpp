// The player on the virtual clock: samples per video frame, the sound against libopenmpt's own
// render, and the position query as the frames go by.
#include "modules.h"
#include "reference.h"
#include "zelt/audio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lock-step for the length of a test.
struct LockStepScope {
    LockStepScope(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen) {
        EXPECT_EQ(PlatAudio_BeginLockStep(rate, fpsNum, fpsDen), 1);
    }
    ~LockStepScope() { PlatAudio_EndLockStep(); }
};

struct PlayerScope {
    PlatMusicPlayer* Player = PlatMusic_Open(1);
    ~PlayerScope() { PlatMusic_Close(Player); }
};

TEST(AudioLockStep, FramesGetTheirExactShareOfSamplesForAnHour) {
    const struct {
        uint32_t Rate, FpsNum, FpsDen;
    } cases[] = {{44100, 25, 1}, {44100, 50, 1}, {44100, 60, 1}, {48000, 25, 1},
                 {48000, 50, 1}, {48000, 60, 1}, {44100, 60000, 1001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rate << " Hz, " << c.FpsNum << "/" << c.FpsDen << " fps");
        LockStepScope lock(c.Rate, c.FpsNum, c.FpsDen);
        const double perFrame = static_cast<double>(c.Rate) * c.FpsDen / c.FpsNum;
        const uint32_t most = PlatFrameSamples_Max(c.Rate, c.FpsNum, c.FpsDen);
        EXPECT_EQ(most, static_cast<uint32_t>(std::ceil(perFrame)));
        const uint64_t hour = 3600ull * c.FpsNum / c.FpsDen;
        uint64_t total = 0;
        int bad = 0;
        for (uint64_t n = 1; n <= hour; n++) {
            // Nothing plays: the frames are silence, counted and dropped.
            const uint32_t got = PlatAudio_RenderFrame(nullptr, 0);
            total += got;
            const double exact = std::round(static_cast<double>(n) * perFrame);
            if (got > most || std::fabs(static_cast<double>(total) - exact) > 1.0) bad++;
        }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(total, static_cast<uint64_t>(std::llround(static_cast<double>(hour) * perFrame)));
    }
}

TEST(AudioLockStep, OffUntilBegunAndRefusesZeroArguments) {
    EXPECT_EQ(PlatAudio_LockStepActive(), 0);
    EXPECT_EQ(PlatAudio_RenderFrame(nullptr, 0), 0u);
    EXPECT_EQ(PlatAudio_BeginLockStep(0, 50, 1), 0);
    EXPECT_EQ(PlatAudio_BeginLockStep(44100, 0, 1), 0);
    EXPECT_EQ(PlatAudio_LockStepActive(), 0);
}

TEST(AudioLockStep, FrameByFrameSoundEqualsLibopenmptsOwnRender) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> modules = {
        {"jumping", Image(JumpingModule())}, {"16 channels", Image(BusyModule(2))}};
    if (FILE* f = std::fopen(ZELT_FIXTURES_DIR "/dbm/dbm_smpl_setpan.dbm", "rb")) {
        std::vector<uint8_t> image;
        for (int c; (c = std::fgetc(f)) != EOF;) image.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        modules.push_back({"fixture", image});
    }
    const struct {
        uint32_t Rate, Fps, Mode, PlayCount;
    } cases[] = {{48000, 60, 0, 1}, {44100, 50, ZELT_AUDIO_MONO, 1}, {44100, 25, 0, 2}};
    for (const auto& [name, image] : modules) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ", " << c.Rate << " Hz, " << c.Fps
                                            << " fps, mode " << c.Mode << ", plays " << c.PlayCount);
            const bool mono = c.Mode & ZELT_AUDIO_MONO;
            const std::vector<int16_t> reference =
                ReferenceRender(image, c.Rate, mono, static_cast<int32_t>(c.PlayCount) - 1);
            const size_t referenceFrames = reference.size() / (mono ? 1 : 2);
            ASSERT_GT(referenceFrames, c.Rate / 2);

            LockStepScope lock(c.Rate, c.Fps, 1);
            PlayerScope player;
            {
                // The player keeps nothing of the image: it is gone before the first frame.
                std::vector<uint8_t> copy = image;
                ASSERT_EQ(PlatMusic_Start(player.Player, copy.data(), static_cast<uint32_t>(copy.size()),
                                          c.Mode, 22050, c.PlayCount),
                          PLAT_MUSIC_OK);
                copy.assign(copy.size(), 0xAA);
            }
            PlatMusicState state;
            PlatMusic_GetState(player.Player, &state);
            EXPECT_EQ(state.Playing, PLAT_MUSIC_LOCKSTEP);
            EXPECT_EQ(state.Rate, c.Rate); // the presentation's rate, not the request

            std::vector<int16_t> frame(PlatFrameSamples_Max(c.Rate, c.Fps, 1) * 2);
            std::vector<int16_t> sound;
            uint64_t endFrame = 0;
            for (uint64_t n = 1; sound.size() / 2 < referenceFrames + c.Rate; n++) {
                const uint32_t got = PlatAudio_RenderFrame(frame.data(), static_cast<uint32_t>(frame.size() / 2));
                sound.insert(sound.end(), frame.begin(), frame.begin() + 2 * got);
                PlatMusic_GetState(player.Player, &state);
                if (state.Ended && !endFrame) endFrame = n;
            }
            // The end is heard with the first frame that holds a sample after the song's last.
            EXPECT_EQ(endFrame, referenceFrames / (c.Rate / c.Fps) + 1);
            size_t differ = 0;
            for (size_t i = 0; i < referenceFrames; i++) {
                const int16_t l = sound[2 * i], r = sound[2 * i + 1];
                if (mono ? (l != reference[i] || r != reference[i])
                         : (l != reference[2 * i] || r != reference[2 * i + 1])) {
                    differ++;
                }
            }
            EXPECT_EQ(differ, 0u);
            size_t loud = 0;
            for (size_t i = 2 * referenceFrames; i < sound.size(); i++) loud += sound[i] != 0;
            EXPECT_EQ(loud, 0u) << "silence after the end";
        }
    }
}

// Query answers at the middle of a row of JumpingModule, 44100 Hz at 50 fps: a row is 6 ticks
// of 882 samples, i.e. 6 video frames.
TEST(AudioLockStep, PositionQueryAnswersForTheFurthestPointHeard) {
    const std::vector<uint8_t> image = Image(JumpingModule());
    LockStepScope lock(44100, 50, 1);
    PlayerScope player;
    ASSERT_EQ(PlatMusic_Start(player.Player, image.data(), static_cast<uint32_t>(image.size()), 0, 44100, 1),
              PLAT_MUSIC_OK);
    EXPECT_EQ(PlatMusic_PositionReached(player.Player, 0, 0), 0) << "nothing heard yet";

    const struct {
        int Heard;             // index of the row in playing order; 20 is past the end
        uint16_t Order, Row;   // expected position heard (unless past the end)
        struct { uint16_t Order, Row; bool Reached; } Ask[6];
    } cases[] = {
        {3, 0, 3, {{0, 2, true}, {0, 3, true}, {0, 4, false}, {1, 0, false}, {2, 0, false}, {0, 0, true}}},
        {9, 2, 1, {{0, 7, true}, {1, 0, true}, {2, 1, true}, {2, 2, false}, {3, 0, false}, {1, 63, true}}},
        // After the jump back to order 1: what was heard of order 2 stays reached.
        {14, 1, 2, {{2, 3, true}, {2, 4, false}, {1, 2, true}, {1, 7, true}, {3, 0, false}, {0, 5, true}}},
        // Past the end: everything.
        {21, 0, 0, {{3, 0, true}, {3, 7, true}, {255, 255, true}, {0, 0, true}, {2, 4, true}, {65535, 65535, true}}},
    };
    uint64_t frames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Heard << " in playing order");
        // Frames up to the middle of that row.
        for (; frames < 6ull * c.Heard + 3; frames++) PlatAudio_RenderFrame(nullptr, 0);
        PlatMusicState state;
        PlatMusic_GetState(player.Player, &state);
        ASSERT_TRUE(state.Heard);
        EXPECT_EQ(state.Ended, c.Heard >= 20);
        if (c.Heard < 20) {
            EXPECT_EQ(state.Order, c.Order);
            EXPECT_EQ(state.Row, c.Row);
        }
        for (const auto& a : c.Ask) {
            EXPECT_EQ(PlatMusic_PositionReached(player.Player, a.Order, a.Row) != 0, a.Reached)
                << "asked " << a.Order << "/" << a.Row;
        }
    }
    // Once the end has been seen the answer stays yes, however long the silence lasts.
    for (int i = 0; i < 500; i++) PlatAudio_RenderFrame(nullptr, 0);
    EXPECT_NE(PlatMusic_PositionReached(player.Player, 3, 0), 0);
    EXPECT_NE(PlatMusic_PositionReached(player.Player, 0, 1), 0);

    // Stopped, the query answers yes: a show cannot hang on a module that is not playing.
    PlatMusic_Stop(player.Player);
    EXPECT_NE(PlatMusic_PositionReached(player.Player, 9, 9), 0);
    EXPECT_NE(PlatMusic_PositionReached(nullptr, 9, 9), 0);
}

// A consumer of the frames' sound (a capture) fixes lock-step's rate and frame rate, and takes
// each frame's samples once, whoever renders them; the caller's own copy is the same.
TEST(AudioLockStep, RequestedFrameSoundIsTakenOncePerFrame) {
    const std::vector<uint8_t> image = Image(JumpingModule());
    const std::vector<int16_t> reference = ReferenceRender(image, 48000, false, 0);
    ASSERT_EQ(PlatAudio_RequestFrameSound(0, 60, 1), 0);
    ASSERT_EQ(PlatAudio_RequestFrameSound(48000, 60, 1), 1);
    uint32_t frames = 99;
    EXPECT_EQ(PlatAudio_TakeFrameSound(&frames), nullptr);
    EXPECT_EQ(frames, 0u);
    {
        LockStepScope lock(22050, 50, 1); // the request wins: 48000 Hz at 60 fps
        PlayerScope player;
        ASSERT_EQ(PlatMusic_Start(player.Player, image.data(), static_cast<uint32_t>(image.size()), 0, 0, 1),
                  PLAT_MUSIC_OK);
        PlatMusicState state;
        PlatMusic_GetState(player.Player, &state);
        EXPECT_EQ(state.Rate, 48000u);
        std::vector<int16_t> own(4 * 800, 0);
        size_t differ = 0;
        for (size_t k = 0; k < 30; k++) {
            // Odd frames render with a copy for the caller, even ones only for the consumer.
            const bool copy = k % 2;
            ASSERT_EQ(PlatAudio_RenderFrame(copy ? own.data() : nullptr, copy ? 800 : 0), 800u);
            const int16_t* taken = PlatAudio_TakeFrameSound(&frames);
            ASSERT_NE(taken, nullptr);
            ASSERT_EQ(frames, 800u);
            for (size_t i = 0; i < 1600; i++) {
                differ += taken[i] != reference[k * 1600 + i];
                if (copy) differ += own[i] != taken[i];
            }
            EXPECT_EQ(PlatAudio_TakeFrameSound(&frames), nullptr) << "taken once";
        }
        EXPECT_EQ(differ, 0u);
        PlatAudio_RenderFrame(nullptr, 0);
        PlatAudio_EndFrameSound();
        EXPECT_EQ(PlatAudio_TakeFrameSound(&frames), nullptr) << "withdrawn with the request";
        PlatAudio_RenderFrame(nullptr, 0);
        EXPECT_EQ(PlatAudio_TakeFrameSound(&frames), nullptr) << "no longer kept";
    }
    LockStepScope lock(44100, 50, 1);
    EXPECT_EQ(PlatAudio_RenderFrame(nullptr, 0), 882u) << "without a request the caller's rate";
}

// The state keeps a record of the waits for a position: the one under way, how many ended, and
// for the last one its target and the position heard when it ended. Each "not yet" lets one
// video frame pass, as a show's wait does on the virtual clock.
TEST(AudioLockStep, WaitsAreRecordedWithThePositionHeardAtTheirEnd) {
    const std::vector<uint8_t> image = Image(JumpingModule());
    LockStepScope lock(44100, 50, 1);
    PlayerScope player;
    ASSERT_EQ(PlatMusic_Start(player.Player, image.data(), static_cast<uint32_t>(image.size()), 0, 0, 1),
              PLAT_MUSIC_OK);
    EXPECT_EQ(PlatMusic_Current(), player.Player);
    PlatMusicState st;
    uint32_t frames = 0;
    auto waitFor = [&](uint16_t order) {
        while (!PlatMusic_PositionReached(player.Player, order, 0)) {
            PlatMusic_GetState(player.Player, &st);
            ASSERT_TRUE(st.Waiting);
            ASSERT_EQ(st.WaitTarget, uint32_t{order} << 16);
            ASSERT_LT(++frames, 1000u);
            PlatAudio_RenderFrame(nullptr, 0);
        }
    };
    // Order 2 row 0 is the 9th row played: heard 8 rows = 48 frames in.
    waitFor(2);
    PlatMusic_GetState(player.Player, &st);
    EXPECT_FALSE(st.Waiting);
    EXPECT_EQ(st.WaitsEnded, 1u);
    EXPECT_EQ(st.LastWaitTarget, 2u << 16);
    EXPECT_EQ(st.LastWaitHeard, 2u << 16);
    // Order 3 is never played: the wait ends with the song.
    waitFor(3);
    PlatMusic_GetState(player.Player, &st);
    EXPECT_EQ(st.WaitsEnded, 2u);
    EXPECT_EQ(st.LastWaitTarget, 3u << 16);
    EXPECT_EQ(st.LastWaitHeard, 0xFFFFFFFFu) << "ended by the end of the song";
    // A query answered at once is no wait.
    EXPECT_NE(PlatMusic_PositionReached(player.Player, 0, 0), 0);
    PlatMusic_GetState(player.Player, &st);
    EXPECT_EQ(st.WaitsEnded, 2u);
    PlatMusic_Stop(player.Player);
    EXPECT_EQ(PlatMusic_Current(), nullptr);
}

} // namespace
