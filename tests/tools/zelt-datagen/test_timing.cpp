// The music against the show: libopenmpt plays each module, and every awaited position must
// come 0.5 to 2 seconds after the show reaches its wait, every scene must start where its
// section of the music starts, and the music must play on until the show stops it. After a
// wait the show goes on from where the music is, so later times move with it.
#include "decoders.h"
#include "fake_show.h"
#include "music.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

struct Case {
    const char* name;
    bool karvelle;
    double scale; // of the scene lengths near the shows' own
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MusicTiming : public testing::TestWithParam<Case> {};

TEST_P(MusicTiming, WaitsScenesAndStopFallWhereTheShowNeedsThem) {
    const Case& c = GetParam();
    const dg::Output out = c.karvelle ? KarvelleScenes(c.scale) : TolmennScenes(c.scale);
    const dg::ShowTimeline tl = c.karvelle ? dg::KarvelleTimeline(out) : dg::TolmennTimeline(out);
    const std::vector<dg::MusicModule> modules = c.karvelle ? dg::KarvelleMusic(tl) : dg::TolmennMusic(tl);
    ASSERT_EQ(modules.size(), tl.songs.size());

    for (size_t p = 0; p < tl.songs.size(); ++p) {
        const dg::ShowTimeline::Song& part = tl.songs[p];
        const dg::MusicModule& module = modules[p];
        EXPECT_EQ(module.file, part.module);
        ASSERT_EQ(module.sceneStarts.size(), part.scenes.size());
        std::vector<Position> at;
        for (const auto& w : part.waits) at.push_back({w.position, w.row});
        for (const auto& m : module.sceneStarts) at.push_back({m.order, m.row});

        for (int rate : {44100, 48000}) { // the rates players mix at
            SCOPED_TRACE(part.module + " at " + std::to_string(rate) + " Hz");
            const std::vector<double> t = OpenMptTimes(module.data, rate, at);
            // The show's clock against the music's: shifted at every wait by how far the music
            // was from its plan.
            std::vector<double> driftAfter;
            double drift = 0;
            for (size_t k = 0; k < part.waits.size(); ++k) {
                const auto& w = part.waits[k];
                ASSERT_GE(t[k], 0) << "position " << w.position << " row " << w.row << " not in the song";
                const double late = t[k] - (w.arrive + drift);
                EXPECT_GE(late, 0.5) << "position " << w.position << " row " << w.row;
                EXPECT_LE(late, 2.0) << "position " << w.position << " row " << w.row;
                drift = t[k] - w.planned;
                driftAfter.push_back(drift);
            }
            drift = 0;
            for (size_t i = 0, k = 0; i < part.scenes.size(); ++i) {
                const auto& scene = part.scenes[i];
                for (; k < part.waits.size() && part.waits[k].planned < scene.start; ++k) drift = driftAfter[k];
                const double start = t[part.waits.size() + i];
                EXPECT_NEAR(start, scene.start + drift, 0.1) << scene.file;
            }
            EXPECT_GE(module.length, part.stop + drift + 5) << "the music ends before the show stops it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, MusicTiming,
                         testing::Values(Case{"karvelle", true, 1.0}, Case{"karvelle_short", true, 0.37},
                                         Case{"karvelle_long", true, 2.3}, Case{"karvelle_odd", true, 1.0137},
                                         Case{"tolmenn", false, 1.0}, Case{"tolmenn_short", false, 0.41},
                                         Case{"tolmenn_long", false, 1.9}, Case{"tolmenn_odd", false, 0.9871}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Twenty-eight patterns of at most 256 rows cannot hold a quarter of an hour before the first
// wait: the generator says so rather than writing music that misses it.
TEST(MusicTiming, UnreachableWaitIsReported) {
    dg::Output out = KarvelleScenes();
    out.Put("Data/Title.zelt", FakeScene(Ticks(900)));
    EXPECT_THROW(dg::KarvelleMusic(dg::KarvelleTimeline(out)), std::runtime_error);
}

} // namespace
