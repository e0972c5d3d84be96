// The second show played in-process and watched frame by frame: its scenes on the timeline the
// music was composed to, the soldier's and the dog's sequences switching once at 30 s into the
// quake scene, the quake palette turning red at 36 s and fading to red after the scene, the far
// plane, and a short capture of it.
#include <gtest/gtest.h>

#include "capture.h"
#include "repeat.h"
#include "timeline.h"
#include "tolmenn.h"
#include "watch.h"
#include "zelt/plat_video.h"

namespace {

constexpr uint32_t Second = 709379;

// The scenes in order of play.
enum Scene { Intro, Skarn, Babe, Quake, Bump, Roller, Dragon, Credits, Logo };
constexpr int Soldier = 0, Dog = 1; // the watched morph objects

ShowWatch Watch() {
    return ShowWatch{"tolmenn", "tolmenn", TolmennMain, PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 0),
                     true, {}, {"soldier.mdl", "dog.mdl"}, 0};
}

// Morph frame numbers from..to.
std::vector<uint32_t> Span(uint32_t from, uint32_t to) {
    std::vector<uint32_t> t;
    for (uint32_t i = from; i <= to; i++) t.push_back(i);
    return t;
}
std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> t;
    for (const auto& p : parts) t.insert(t.end(), p.begin(), p.end());
    return t;
}

class Tolmenn : public testing::Test {
protected:
    void SetUp() override {
        if (ExpectedTimeline("tolmenn").empty()) GTEST_SKIP() << "no generated data";
        run_ = &WatchShow(Watch());
        ASSERT_TRUE(run_->exited) << "signal " << run_->signal;
        ASSERT_EQ(run_->status, 0);
        ASSERT_EQ(run_->out.rfind("Alles in ordnung!\n", 0), 0u) << run_->out;
        ASSERT_EQ(run_->err.find("still allocated"), std::string::npos) << run_->err;
        scenes_ = ScenesOf(*run_);
        ASSERT_EQ(scenes_.size(), 9u);
    }
    std::vector<FrameFacts> Frames(Scene s) const {
        return {run_->frames.begin() + long(scenes_[s].first), run_->frames.begin() + long(scenes_[s].last) + 1};
    }
    const WatchedRun* run_ = nullptr;
    std::vector<PlayedScene> scenes_;
};

TEST_F(Tolmenn, EveryScenePlaysForItsDurationOnTheTimeline) {
    ExpectTimeline(*run_, ExpectedTimeline("tolmenn"));
}

// Both run until 30 s into the quake scene; from the next frame they stand (and shoot, and are
// hit) from the first entry of their new sequences, counted from 30 s; the switch comes once.
TEST_F(Tolmenn, SoldierAndDogSwitchSequencesOnceAtThirtySeconds) {
    struct Sequence {
        std::vector<uint32_t> table;
        uint32_t length, step;
    };
    const Sequence run[2] = {{Span(19, 26), 8, 100000}, {Span(25, 36), 12, 100000}};
    const std::vector<uint32_t> shoot = Span(0, 7);
    const Sequence stand[2] = {
        {Join({Span(8, 18), Span(27, 35), shoot, shoot, shoot, shoot, shoot}), 55, 75000},
        {Join({{45}, Span(37, 45), Span(37, 39), Span(9, 24), Span(0, 8), std::vector<uint32_t>(17, 8)}), 55, 75000}};
    for (const Sequence& s : stand) ASSERT_GE(s.table.size(), s.length); // the entries stepped through

    const uint32_t switchAt = 30 * Second;
    const std::vector<FrameFacts> frames = Frames(Quake);
    ASSERT_GT(frames.back().time, switchAt + Second) << "the quake scene is long enough to see the switch";
    // The hook switches in the first frame at or past 30 s, after that frame was posed.
    size_t hook = 0;
    while (hook < frames.size() && frames[hook].time < switchAt) hook++;
    ASSERT_LT(hook + 1, frames.size());
    EXPECT_EQ(frames[hook + 1].morphFrame[Soldier], 8) << "the first entry";
    EXPECT_EQ(frames[hook + 1].morphFrame[Dog], 45) << "the first entry";
    for (int m : {Soldier, Dog}) {
        SCOPED_TRACE(m == Soldier ? "soldier" : "dog");
        size_t changes = 0;
        for (size_t k = 0; k < frames.size(); k++) {
            const FrameFacts& f = frames[k];
            const bool after = k > hook;
            const Sequence& s = after ? stand[m] : run[m];
            const uint32_t from = after ? switchAt : 0;
            ASSERT_EQ(f.seqLength[m], s.length) << "at " << f.time;
            ASSERT_EQ(f.seqStep[m], s.step) << "at " << f.time;
            ASSERT_EQ(f.seqStart, from) << "at " << f.time;
            ASSERT_EQ(f.morphFrame[m], int32_t(s.table[(f.time - from) / s.step % s.length])) << "at " << f.time;
            changes += k > 0 && f.seqTable[m] != frames[k - 1].seqTable[m];
        }
        EXPECT_EQ(changes, 1u);
    }
}

// The quake palette holds from the end of its fade-in at 2 s until 36 s, then all pens are
// red at once. After the scene the quake palette is loaded again and fades to red in two seconds,
// and the bump scene starts on red.
TEST_F(Tolmenn, QuakePaletteTurnsRedAtThirtySixSecondsThenFadesToRedAgain) {
    const std::vector<uint32_t> quake = PaletteColours("tolmenn", "Quake.palette");
    ASSERT_EQ(quake.size(), 256u);
    const std::vector<uint32_t> red = Flat(0xFF0000);
    const std::vector<FrameFacts> frames = Frames(Quake);
    ASSERT_GT(frames.back().time, 36 * Second);
    size_t reds = 0;
    for (const FrameFacts& f : frames) {
        if (f.time < 2 * Second) continue; // fading in
        ASSERT_EQ(PaletteOf(f), f.time >= 25537644 ? red : quake) << "at " << f.time << " ticks";
        reds += f.time >= 25537644;
    }
    EXPECT_GT(reds, 0u);

    // Between the two scenes: red, the quake palette again within two frames, a fade of two
    // seconds, red.
    const std::vector<FrameFacts>& all = run_->frames;
    const size_t from = scenes_[Quake].last + 1, to = scenes_[Bump].first;
    ASSERT_LT(from + 3, to);
    size_t reload = from;
    while (reload < to && PaletteOf(all[reload]) == red) reload++;
    ASSERT_LT(reload, from + 3);
    EXPECT_EQ(PaletteOf(all[reload]), quake);
    size_t fadedAt = reload;
    while (fadedAt < to && PaletteOf(all[fadedAt]) != red) fadedAt++;
    EXPECT_GE(all[fadedAt].eclock - all[reload].eclock, 2 * Second - Second / 50);
    EXPECT_LE(all[fadedAt].eclock - all[reload].eclock, 2 * Second + 3 * Second / 50);
    for (size_t k = fadedAt; k <= to; k++) ASSERT_EQ(PaletteOf(all[k]), red) << "frame " << all[k].frame;
}

TEST_F(Tolmenn, FarPlaneIsLoweredForTheCreditsAndTheLogo) {
    for (const PlayedScene& s : scenes_)
        for (size_t k = s.first; k <= s.last; k++) {
            const FrameFacts& f = run_->frames[k];
            ASSERT_EQ(f.farPlane, f.scene >= Credits ? 1000 : 32000) << "scene " << f.scene;
        }
}

TEST(TolmennCapture, ShortStretchRecordedExactly) {
    ExpectShortCapture("tolmenn", TolmennMain, PLAT_PRESENT_RECORD);
}

TEST(TolmennCapture, ShortStretchRecordedToShare) {
    ExpectShortCapture("tolmenn", TolmennMain, PLAT_PRESENT_SHARE);
}

// Five shows back to back in one process, with their music: none leaves engine blocks,
// descriptors or memory behind for the next.
TEST(TolmennRepeated, FiveShowsBackToBackLeaveNothingBehind) {
    if (ExpectedTimeline("tolmenn").empty()) GTEST_SKIP() << "no generated data";
    ExpectNothingLeftBehind(PlayBackToBack("tolmenn", TolmennMain, true, 5), "Alles in ordnung!\n", 5);
}

} // namespace
