// The shows' timelines, worked out by hand from the scripts for scenes of known lengths.
#include "fake_show.h"
#include "music.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr double kTol = 1e-6;

struct Expected {
    const char* file;
    double start;
};

void ExpectScenes(const dg::ShowTimeline::Song& part, const std::vector<Expected>& want) {
    ASSERT_EQ(part.scenes.size(), want.size()) << part.module;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(part.scenes[i].file, want[i].file);
        EXPECT_NEAR(part.scenes[i].start, want[i].start, kTol) << want[i].file;
    }
}

void ExpectWait(const dg::ShowTimeline::Wait& w, int position, int row, double arrive,
                double lead = dg::kPlannedWait) {
    EXPECT_EQ(w.position, position);
    EXPECT_EQ(w.row, row);
    EXPECT_NEAR(w.arrive, arrive, kTol) << position << "/" << row;
    EXPECT_NEAR(w.planned, arrive + lead, kTol);
}

TEST(Timeline, KarvelleFollowsItsScript) {
    const dg::ShowTimeline tl = dg::KarvelleTimeline(KarvelleScenes());
    ASSERT_EQ(tl.songs.size(), 2u);
    const auto& intro = tl.songs[0];
    EXPECT_EQ(intro.module, "Data/Intro.DBM");
    EXPECT_NEAR(intro.begins, 3.5, kTol); // the 1.5 s pause and the picture's fade-out
    ExpectScenes(intro, {{"Data/IntroScene.zelt", 0}});
    EXPECT_NEAR(intro.stop, 16, kTol);
    EXPECT_TRUE(intro.waits.empty());

    const auto& song = tl.songs[1];
    EXPECT_EQ(song.module, "Data/Melvane22_1.dbm");
    EXPECT_NEAR(song.begins, 3.5 + 16 + 2, kTol);
    // Title 37, bump 11, star 13, gears 13, apache 28; picture 1; wait 1; fade-out 2; scream 16;
    // picture 1, wait 1, fade-out 2; fish 28; picture, wait, fade-out; fly 16, end 5, end 14;
    // the last picture's fade-in 1, then the stop.
    ExpectScenes(song, {{"Data/Title.zelt", 0}, {"Data/Bump.zelt", 37}, {"Data/Star.zelt", 48},
                        {"Data/Gears.zelt", 61}, {"Data/Apache.zelt", 74}, {"Data/Scream.zelt", 106},
                        {"Data/fish.zelt", 126}, {"Data/Fly.zelt", 158}, {"Data/End.zelt", 174},
                        {"Data/End1.zelt", 179}});
    ASSERT_EQ(song.waits.size(), 3u);
    ExpectWait(song.waits[0], 28, 16, 103);
    ExpectWait(song.waits[1], 41, 16, 123);
    ExpectWait(song.waits[2], 55, 16, 155);
    EXPECT_NEAR(song.stop, 194, kTol);
}

TEST(Timeline, TolmennFollowsItsScript) {
    const dg::ShowTimeline tl = dg::TolmennTimeline(TolmennScenes());
    ASSERT_EQ(tl.songs.size(), 2u);
    const auto& intro = tl.songs[0];
    EXPECT_EQ(intro.module, "Data/Intro.DBM");
    EXPECT_NEAR(intro.begins, 2, kTol);
    ExpectScenes(intro, {{"Data/IntroScene.zelt", 0}});
    EXPECT_NEAR(intro.stop, 16, kTol);

    const auto& song = tl.songs[1];
    EXPECT_EQ(song.module, "Data/Main.DBM");
    EXPECT_NEAR(song.begins, 2 + 16 + 2, kTol);
    // Skarn 31, babe 46, quake 38, palette fade 2, bump 21, picture 1 and wait; fade-out 2,
    // roller 29, dragon 21, credits 17, picture 1 and wait; fade-out 2, logo 11, wait; palette
    // fade 2, end picture 1, stop.
    ExpectScenes(song, {{"Data/SkarnScene.zelt", 0}, {"Data/BabeScene.zelt", 31}, {"Data/Quake2.zelt", 77},
                        {"Data/BumpScene.zelt", 117}, {"Data/Roller.zelt", 142}, {"Data/Dragon.zelt", 171},
                        {"Data/Credits2.zelt", 192}, {"Data/ZELTLogo.zelt", 213}});
    ASSERT_EQ(song.waits.size(), 3u);
    ExpectWait(song.waits[0], 20, 45, 139);
    ExpectWait(song.waits[1], 33, 0, 210);
    ExpectWait(song.waits[2], 34, 46, 224, dg::kQuickWait); // nothing loads there
    EXPECT_NEAR(song.stop, 224 + dg::kQuickWait + 3, kTol);
}

// A scene lasts until its last key, whatever the entity: ticks, not rounded seconds.
TEST(Timeline, SceneLengthIsItsLastKeyInTicks) {
    dg::Output out = KarvelleScenes();
    out.Put("Data/Title.zelt", FakeScene(1234567));
    const dg::ShowTimeline tl = dg::KarvelleTimeline(out);
    EXPECT_NEAR(tl.songs[1].scenes[0].length, 1234567.0 / 709379.0, 1e-9);
    EXPECT_NEAR(tl.songs[1].scenes[1].start, 1234567.0 / 709379.0, 1e-9);
}

TEST(Timeline, MissingOrPackedSceneFileIsRefused) {
    dg::Output missing = TolmennScenes();
    missing.files.erase("Data/Dragon.zelt");
    EXPECT_THROW(dg::TolmennTimeline(missing), std::runtime_error);

    dg::Output packed = KarvelleScenes();
    dg::Bytes image = FakeScene(Ticks(13));
    const char magic[4] = {'X', 'P', 'K', 'F'};
    for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(magic[i]);
    packed.Put("Data/Gears.zelt", image);
    EXPECT_THROW(dg::KarvelleTimeline(packed), std::runtime_error);
}

} // namespace
