// The first show played in-process and watched frame by frame: its scenes on the timeline the
// music was composed to, the credits of the title scene, the stereo caption of the intro, the
// end text and the white flash of the second end scene, and a short capture of it.
#include <gtest/gtest.h>

#include "capture.h"
#include "repeat.h"
#include "karvelle.h"
#include "timeline.h"
#include "watch.h"
#include "zelt/plat_video.h"

namespace {

constexpr uint32_t Second = 709379;

// The scenes in order of play.
enum Scene { Intro, Title, Bump, Star, Gears, Apache, Scream, Fish, Fly, EndScene1, EndScene2 };

// Text probes: the ten credits bitmaps, then the caption and the end text.
constexpr int StereoText = 10, EndText = 11;

ShowWatch Watch() {
    ShowWatch w{"karvelle", "karvelle", KarvelleMain,
                PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 0), true, {}, {}, 0};
    for (uint32_t card = 0; card < 10; card++)
        w.texts.push_back({"Credits.chunky", card * 63 * 320, 320, 0, 131, 320, 61, {Title}});
    w.texts.push_back({"Stereo_183x36.chunky", 0, 183, 69, 160, 183, 36, {Intro}});
    w.texts.push_back({"EndText1.chunky", 0, 201, 109, 70, 201, 120, {EndScene1, EndScene2}});
    return w;
}

class Karvelle : public testing::Test {
protected:
    void SetUp() override {
        if (ExpectedTimeline("karvelle").empty()) GTEST_SKIP() << "no generated data";
        run_ = &WatchShow(Watch());
        ASSERT_TRUE(run_->exited) << "signal " << run_->signal;
        ASSERT_EQ(run_->status, 0);
        ASSERT_EQ(run_->out.rfind("Vsio w pariadkie.\n", 0), 0u) << run_->out;
        ASSERT_EQ(run_->err.find("still allocated"), std::string::npos) << run_->err;
        scenes_ = ScenesOf(*run_);
        ASSERT_EQ(scenes_.size(), 11u);
        // The texts are looked for where the 320-pixel layout puts them, one to one.
        ASSERT_EQ(run_->frames[scenes_[Intro].first].viewWidth, 320);
    }
    // The frames of one scene.
    std::vector<FrameFacts> Frames(Scene s) const {
        return {run_->frames.begin() + long(scenes_[s].first), run_->frames.begin() + long(scenes_[s].last) + 1};
    }
    const WatchedRun* run_ = nullptr;
    std::vector<PlayedScene> scenes_;
};

TEST_F(Karvelle, EveryScenePlaysForItsDurationOnTheTimeline) {
    ExpectTimeline(*run_, ExpectedTimeline("karvelle"));
}

TEST_F(Karvelle, CreditsChangeEveryFourSecondsInTheirOrder) {
    const int order[10] = {0, 2, 1, 5, 3, 4, 6, 7, 8, 9};
    std::vector<int> seen;
    for (const FrameFacts& f : Frames(Title)) {
        const int want = order[std::min<uint32_t>(f.time / (4 * Second), 9)];
        ASSERT_EQ(f.texts & 0x3FF, 1u << want) << "at " << f.time << " ticks";
        if (seen.empty() || seen.back() != want) seen.push_back(want);
    }
    // The generated title scene ends as its palette reaches black at 35 s, before the last
    // card's turn at 36 s: every other card comes.
    EXPECT_EQ(seen, std::vector<int>(order, order + 9));
}

// A text is seen on a frame when it lies there and its ink stands out from its outline in the
// colours shown; every card and text the script puts on a frame is seen for at least a second.
TEST_F(Karvelle, EveryCardAndCaptionIsSeenForASecond) {
    const ShowWatch watch = Watch();
    int shown = 0;
    for (size_t i = 0; i < watch.texts.size(); i++) {
        bool drawn = false;
        for (const FrameFacts& f : run_->frames) drawn |= (f.texts >> i & 1) != 0;
        if (!drawn) continue;
        shown++;
        const TextProbe& p = watch.texts[i];
        SCOPED_TRACE(p.file + " at " + std::to_string(p.offset));
        // The two pens of the text: the ink (the one used most) and its outline.
        const std::vector<uint8_t> file = DataFile("karvelle", p.file);
        ASSERT_GE(file.size(), p.offset + size_t(p.stride) * size_t(p.h));
        uint32_t count[256] = {};
        for (int32_t y = 0; y < p.h; y++)
            for (int32_t x = 0; x < p.w; x++) count[file[p.offset + size_t(y) * size_t(p.stride) + size_t(x)]]++;
        count[0] = 0;
        int ink = 0, edge = 0;
        for (int pen = 1; pen < 256; pen++)
            if (count[pen] > count[ink]) ink = pen;
        for (int pen = 1; pen < 256; pen++)
            if (pen != ink && count[pen] > count[edge]) edge = pen;
        ASSERT_GT(count[edge], 0u) << "a text has ink and an outline";
        const auto luma = [](uint32_t c) { return (299 * (c >> 16 & 255) + 587 * (c >> 8 & 255) + 114 * (c & 255)) / 1000; };
        size_t seenFrames = 0;
        for (const FrameFacts& f : run_->frames)
            if ((f.texts >> i & 1) && std::abs(int(luma(f.palette[ink])) - int(luma(f.palette[edge]))) >= 60) seenFrames++;
        EXPECT_GE(seenFrames, 50u) << "seen on " << seenFrames << " frames";
    }
    EXPECT_EQ(shown, 11) << "nine cards, the caption and the end text";
}

TEST_F(Karvelle, StereoCaptionFromSevenSecondsToTheEndOfTheIntro) {
    size_t with = 0;
    for (const FrameFacts& f : Frames(Intro)) {
        ASSERT_EQ((f.texts >> StereoText) & 1, f.time >= 7 * Second ? 1u : 0u) << "at " << f.time << " ticks";
        with += (f.texts >> StereoText) & 1;
    }
    EXPECT_GT(with, 0u);
    EXPECT_EQ((run_->frames[scenes_[Intro].last].texts >> StereoText) & 1, 1u);
}

TEST_F(Karvelle, EndTextOverTheSecondEndSceneOnly) {
    for (const FrameFacts& f : Frames(EndScene1)) ASSERT_EQ((f.texts >> EndText) & 1, 0u) << "at " << f.time;
    for (const FrameFacts& f : Frames(EndScene2)) ASSERT_EQ((f.texts >> EndText) & 1, 1u) << "at " << f.time;
}

// The second end scene comes in from the bright palette, holds the end palette, turns white
// at 10 s and shows the end palette again from its last palette key at 13 s.
TEST_F(Karvelle, SecondEndSceneFlashesWhiteFromTenToThirteenSeconds) {
    const std::vector<uint32_t> end = PaletteColours("karvelle", "End.palette");
    const std::vector<uint32_t> bright = PaletteColours("karvelle", "End.paletteB");
    ASSERT_EQ(end.size(), 256u);
    ASSERT_EQ(bright.size(), 256u);
    ASSERT_NE(end, Flat(0xFFFFFF));
    const std::vector<FrameFacts> frames = Frames(EndScene2);
    EXPECT_EQ(PaletteOf(frames.front()), bright);
    size_t white = 0;
    for (const FrameFacts& f : frames) {
        if (f.time < 1064068) continue; // fading from the bright palette to the end palette
        const bool flash = f.time >= 10 * Second && f.time < 9221927;
        ASSERT_EQ(PaletteOf(f), flash ? Flat(0xFFFFFF) : end) << "at " << f.time << " ticks";
        white += flash;
    }
    EXPECT_EQ(white, 150u); // three seconds of frames
}

TEST(KarvelleCapture, ShortStretchRecordedExactly) {
    ExpectShortCapture("karvelle", KarvelleMain, PLAT_PRESENT_RECORD);
}

TEST(KarvelleCapture, ShortStretchRecordedToShare) {
    ExpectShortCapture("karvelle", KarvelleMain, PLAT_PRESENT_SHARE);
}

// Five shows back to back in one process, with their music: none leaves engine blocks,
// descriptors or memory behind for the next.
TEST(KarvelleRepeated, FiveShowsBackToBackLeaveNothingBehind) {
    if (ExpectedTimeline("karvelle").empty()) GTEST_SKIP() << "no generated data";
    ExpectNothingLeftBehind(PlayBackToBack("karvelle", KarvelleMain, true, 5), "Vsio w pariadkie.\n", 5);
}

} // namespace
