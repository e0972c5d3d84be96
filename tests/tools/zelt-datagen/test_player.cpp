// Each show's music through the project's own player on a 50 Hz virtual clock, the way a
// recorded show plays it: the script's steps take their frames, each wait polls the player
// once a frame, and every wait must last 0.5 to 2 seconds; the music must still be playing
// when the show stops it.
#include "fake_show.h"
#include "music.h"
#include "zelt/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

constexpr uint32_t kFps = 50;

struct Case {
    const char* name;
    bool karvelle;
    uint32_t rate;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MusicThroughThePlayer : public testing::TestWithParam<Case> {};

TEST_P(MusicThroughThePlayer, EveryWaitLastsHalfASecondToTwo) {
    const Case& c = GetParam();
    const dg::Output out = c.karvelle ? KarvelleScenes() : TolmennScenes();
    const dg::ShowTimeline tl = c.karvelle ? dg::KarvelleTimeline(out) : dg::TolmennTimeline(out);
    const std::vector<dg::MusicModule> modules = c.karvelle ? dg::KarvelleMusic(tl) : dg::TolmennMusic(tl);
    const dg::ShowTimeline::Song& song = tl.songs[1];
    const dg::Bytes& image = modules[1].data;

    ASSERT_EQ(PlatAudio_BeginLockStep(c.rate, kFps, 1), 1);
    PlatMusicPlayer* player = PlatMusic_Open(1);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(PlatMusic_Start(player, image.data(), uint32_t(image.size()),
                              ZELT_AUDIO_RESAMPLER_NONE | ZELT_AUDIO_MONO, c.rate, 1),
              PLAT_MUSIC_OK);
    const auto pass = [](double seconds) {
        for (long f = std::lround(seconds * kFps); f > 0; --f) PlatAudio_RenderFrame(nullptr, 0);
    };
    double resumed = 0; // timeline time the show went on from after the last wait
    for (const auto& w : song.waits) {
        pass(w.arrive - resumed);
        int frames = 0;
        while (!PlatMusic_PositionReached(player, w.position, w.row) && frames < 10 * int(kFps)) {
            PlatAudio_RenderFrame(nullptr, 0);
            ++frames;
        }
        EXPECT_GE(frames, int(0.5 * kFps)) << "position " << w.position << " row " << w.row;
        EXPECT_LE(frames, int(2.0 * kFps)) << "position " << w.position << " row " << w.row;
        resumed = w.planned;
    }
    pass(song.stop - resumed);
    PlatMusicState state;
    PlatMusic_GetState(player, &state);
    EXPECT_EQ(state.Playing, PLAT_MUSIC_LOCKSTEP);
    EXPECT_FALSE(state.Ended) << "the music ends before the show stops it";
    PlatMusic_Close(player);
    PlatAudio_EndLockStep();
}

INSTANTIATE_TEST_SUITE_P(Shows, MusicThroughThePlayer,
                         testing::Values(Case{"karvelle_44100", true, 44100}, Case{"tolmenn_48000", false, 48000}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
