// The animation sequencer driven by a scripted clock: frame times, hook order, direction, clock
// wrap-around, stopping, palette frames and defaults.
#include "zelt/colour.h"
#include "zelt/sequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t E = 709379; // clock ticks per second

// Scripted hooks. Every hook call is logged as a short word: "C" for a clock reading, "P<t>",
// "R<t>" and "S<t>" for the palette, render and stop hooks with the time of the frame.
struct Script {
    std::vector<uint32_t> clock;   // readings, in turn
    std::vector<uint32_t> answers; // stop hook answers, in turn (then 0)
    size_t clockCalls = 0, stopCalls = 0;
    uint32_t time = 0xDEAD; // the sequencer's current time (ZELT_SEQ_TIMEPTR)
    std::vector<std::string> log;
    std::vector<int32_t> renderedX;        // first entity's x in every rendered frame
    std::vector<uint32_t> paletteWords[3]; // words 0, 1 and 769 of every palette table seen
    bool exhausted = false;

    ZELT_Hook clockHook{&Clock, this};
    ZELT_Hook renderHook{&Render, this};
    ZELT_Hook stopHook{&Stop, this};
    ZELT_Hook paletteHook{&Palette, this};

    static Script& Of(ZELT_Hook* h) { return *static_cast<Script*>(h->h_Data); }

    static uintptr_t Clock(ZELT_Hook* h, void*, void*) {
        Script& s = Of(h);
        s.log.push_back("C");
        if (s.clockCalls >= s.clock.size()) {
            s.exhausted = true; // the stop hook ends a runaway sequence
            return s.clock.empty() ? 0 : s.clock.back();
        }
        return s.clock[s.clockCalls++];
    }
    static uintptr_t Render(ZELT_Hook* h, void* object, void* message) {
        Script& s = Of(h);
        s.log.push_back("R" + std::to_string(s.time));
        EXPECT_EQ(message, nullptr);
        auto* scene = static_cast<ZELT_Scene*>(object);
        if (scene && scene->FirstEntity) s.renderedX.push_back(scene->FirstEntity->Position[0]);
        return 0;
    }
    static uintptr_t Stop(ZELT_Hook* h, void* object, void* message) {
        Script& s = Of(h);
        s.log.push_back("S" + std::to_string(s.time));
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(message, nullptr);
        if (s.exhausted) return 1;
        return s.stopCalls < s.answers.size() ? s.answers[s.stopCalls++] : 0;
    }
    static uintptr_t Palette(ZELT_Hook* h, void* object, void* message) {
        Script& s = Of(h);
        s.log.push_back("P" + std::to_string(s.time));
        EXPECT_EQ(message, nullptr);
        const uint32_t* table = static_cast<ZELT_PaletteMessage*>(object)->Table;
        s.paletteWords[0].push_back(table[0]);
        s.paletteWords[1].push_back(table[1]);
        s.paletteWords[2].push_back(table[769]);
        return 0;
    }
};

using Tags = std::vector<ZELT_TagItem>;

// Clock, render and stop hooks and the time pointer, then `more`.
Tags Standard(Script& s, Tags more) {
    Tags tags = {{ZELT_SEQ_CLOCK, ZELT_TagPtr(&s.clockHook)},
                 {ZELT_SEQ_RENDER, ZELT_TagPtr(&s.renderHook)},
                 {ZELT_SEQ_STOP, ZELT_TagPtr(&s.stopHook)},
                 {ZELT_SEQ_TIMEPTR, ZELT_TagPtr(&s.time)}};
    tags.insert(tags.end(), more.begin(), more.end());
    tags.push_back({ZELT_TAG_DONE, 0});
    return tags;
}

using Log = std::vector<std::string>;

// One frame's hook calls after its clock reading.
Log Frame(uint32_t t, bool palette = false) {
    const std::string n = std::to_string(t);
    Log out{"C"};
    if (palette) out.push_back("P" + n);
    out.push_back("R" + n);
    out.push_back("S" + n);
    return out;
}
Log Frames(std::initializer_list<Log> frames) {
    Log out;
    for (const Log& f : frames) out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A scene of one entity moving linearly with x = time from `from` to `to`.
struct LineScene {
    ZELT_KeyFrame keys[2]{};
    ZELT_Entity entity{};
    ZELT_Scene scene{};
    LineScene(uint32_t from, uint32_t to) {
        keys[0].Time = from;
        keys[0].Position[0] = static_cast<int32_t>(from);
        keys[0].KeyFlags = ZELT_KF_LINEAR;
        keys[0].Next = &keys[1];
        keys[1].Time = to;
        keys[1].Position[0] = static_cast<int32_t>(to);
        entity.KeyFrames = keys;
        entity.KeyFrameCount = 2;
        scene.FirstEntity = &entity;
        scene.EntityCount = 1;
    }
};

} // namespace

TEST(AnimSequence, TimeFollowsTheClockAndTheLastFrameIsTheEnd) {
    LineScene line(0, 5000);
    Script s;
    s.clock = {5000, 5200, 5500, 9000}; // the last reading jumps past the end
    const uint32_t saved = tmpSeqTime;
    const Tags tags = Standard(s, {{ZELT_SEQ_START, 100}, {ZELT_SEQ_END, 1000}});
    EXPECT_EQ(ZELT_AnimSequence(&line.scene, tags.data()), 0);
    EXPECT_EQ(s.log, Frames({Frame(100), Frame(300), Frame(600), Frame(1000)}));
    // Each frame is posed for its own time before the render hook sees it.
    EXPECT_EQ(s.renderedX, (std::vector<int32_t>{100, 300, 600, 1000}));
    EXPECT_EQ(s.time, 1000u);
    EXPECT_EQ(tmpSeqTime, 100u);
    tmpSeqTime = saved;
}

TEST(AnimSequence, OneFrameWhenTheStartIsAtOrPastTheEnd) {
    struct Case {
        const char* what;
        uint32_t start, end, forward, frame;
    };
    for (const Case c :
         {Case{"0 to 0", 0, 0, 1, 0}, Case{"forward, start past end", 500, 100, 1, 100},
          Case{"backward, start before end", 100, 500, 0, 500}}) {
        SCOPED_TRACE(c.what);
        Script s;
        s.clock = {77};
        const Tags tags = Standard(
            s, {{ZELT_SEQ_START, c.start}, {ZELT_SEQ_END, c.end}, {ZELT_SEQ_FORWARD, c.forward}});
        EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
        EXPECT_EQ(s.log, Frame(c.frame));
    }
    // No stop hook, no time pointer, no scene.
    Script s;
    s.clock = {77};
    const Tags tags = {{ZELT_SEQ_CLOCK, ZELT_TagPtr(&s.clockHook)},
                       {ZELT_SEQ_RENDER, ZELT_TagPtr(&s.renderHook)},
                       {ZELT_SEQ_START, 0},
                       {ZELT_SEQ_END, 0},
                       {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
    EXPECT_EQ(s.log, (Log{"C", "R" + std::to_string(0xDEAD)}));
}

TEST(AnimSequence, BackwardCountsDownToTheEnd) {
    LineScene line(0, 20 * E);
    Script s;
    const uint32_t t0 = 123;
    s.clock = {t0, t0 + E, t0 + 3 * E, t0 + 7 * E + 5, t0 + 20 * E};
    const Tags tags =
        Standard(s, {{ZELT_SEQ_FORWARD, 0}, {ZELT_SEQ_START, 10 * E}, {ZELT_SEQ_END, 2 * E}});
    EXPECT_EQ(ZELT_AnimSequence(&line.scene, tags.data()), 0);
    // Once the elapsed time exceeds the start the time is 0, which the next frame clamps to 2 s.
    EXPECT_EQ(s.log,
              Frames({Frame(10 * E), Frame(9 * E), Frame(7 * E), Frame(3 * E - 5), Frame(2 * E)}));
    EXPECT_EQ(s.renderedX.back(), static_cast<int32_t>(2 * E));
}

TEST(AnimSequence, ElapsedTimeSurvivesAClockWrap) {
    Script s;
    s.clock = {0xFFFFFF00u, 0x100u, 0x400u};
    const Tags tags = Standard(s, {{ZELT_SEQ_START, 1000}, {ZELT_SEQ_END, 2000}});
    EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
    EXPECT_EQ(s.log, Frames({Frame(1000), Frame(1000 + 0x200), Frame(2000)}));
}

TEST(AnimSequence, TimeNearTheTopOfTheRangeDoesNotWrapPastTheEnd) {
    // start + elapsed would wrap to a small time before the end; it stops at 2^32 - 1 instead.
    Script s;
    s.clock = {0, 10, 0x300};
    const Tags tags = Standard(s, {{ZELT_SEQ_START, 0xFFFFFE00u}, {ZELT_SEQ_END, 0xFFFFFFF0u}});
    EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
    EXPECT_EQ(s.log, Frames({Frame(0xFFFFFE00u), Frame(0xFFFFFE0Au), Frame(0xFFFFFFF0u)}));
    EXPECT_FALSE(s.exhausted);
}

TEST(AnimSequence, OnlyAStopAnswerOfOneStops) {
    struct Case {
        std::vector<uint32_t> answers;
        Log log;
    };
    const Case cases[] = {
        {{1}, Frame(0)}, // no clock reading after the stopping frame
        {{2, 0, 1}, Frames({Frame(0), Frame(10), Frame(20)})},
        {{0xFFFFFFFFu, 1}, Frames({Frame(0), Frame(10)})},
    };
    for (const Case& c : cases) {
        Script s;
        s.clock = {0, 10, 20, 30};
        s.answers = c.answers;
        const Tags tags = Standard(s, {{ZELT_SEQ_START, 0}, {ZELT_SEQ_END, 1000}});
        EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
        EXPECT_EQ(s.log, c.log);
        EXPECT_FALSE(s.exhausted);
    }
}

TEST(AnimSequence, MissingRequiredHooksCallNothing) {
    Script s;
    s.clock = {0};
    ZELT_Hook blank{nullptr, &s};
    const Tags noClock = {{ZELT_SEQ_RENDER, ZELT_TagPtr(&s.renderHook)}, {ZELT_TAG_DONE, 0}};
    const Tags noRender = {{ZELT_SEQ_CLOCK, ZELT_TagPtr(&s.clockHook)},
                           {ZELT_SEQ_STOP, ZELT_TagPtr(&s.stopHook)},
                           {ZELT_TAG_DONE, 0}};
    const Tags blankClock = {{ZELT_SEQ_CLOCK, ZELT_TagPtr(&blank)},
                             {ZELT_SEQ_RENDER, ZELT_TagPtr(&s.renderHook)},
                             {ZELT_TAG_DONE, 0}};
    const Tags nullRender = {
        {ZELT_SEQ_CLOCK, ZELT_TagPtr(&s.clockHook)}, {ZELT_SEQ_RENDER, 0}, {ZELT_TAG_DONE, 0}};
    for (const Tags* tags : {&noClock, &noRender, &blankClock, &nullRender})
        EXPECT_EQ(ZELT_AnimSequence(nullptr, tags->data()), -1);
    EXPECT_EQ(ZELT_AnimSequence(nullptr, nullptr), -1);
    EXPECT_TRUE(s.log.empty());
}

TEST(AnimSequence, StartAndEndDefaultToTheSceneKeys) {
    LineScene line(200, 800);
    ZELT_KeyFrame camKey{};
    camKey.Time = 100; // the camera counts too
    ZELT_Entity camera{};
    camera.Type = ZELT_CAMERA;
    camera.KeyFrames = &camKey;
    camera.KeyFrameCount = 1;
    line.scene.Camera = &camera;
    struct Case {
        uint32_t forward;
        Log log;
    };
    for (const Case& c : {Case{1, Frames({Frame(100), Frame(200), Frame(800)})},
                          Case{0, Frames({Frame(800), Frame(700), Frame(100)})}}) {
        Script s;
        s.clock = {0, 100, 10000};
        const Tags tags = Standard(s, {{ZELT_SEQ_FORWARD, c.forward}});
        EXPECT_EQ(ZELT_AnimSequence(&line.scene, tags.data()), 0);
        EXPECT_EQ(s.log, c.log);
    }

    // A scene without any keys plays one frame at time 0.
    ZELT_Entity bare{};
    ZELT_Scene empty{};
    empty.FirstEntity = &bare;
    Script s;
    s.clock = {5, 6};
    const Tags tags = Standard(s, {});
    EXPECT_EQ(ZELT_AnimSequence(&empty, tags.data()), 0);
    EXPECT_EQ(s.log, Frame(0));
}

namespace {

// A 256-colour palette of one colour (r, g, b) on every pen, for palette keys.
struct FlatPalette {
    uint32_t rgb32[770];
    int32_t rgb8[768];
    ZELT_Palette palette{};
    FlatPalette(int32_t r, int32_t g, int32_t b) {
        rgb32[0] = 256u << 16;
        rgb32[769] = 0;
        for (int i = 0; i < 256; ++i) {
            const int32_t c[3] = {r, g, b};
            for (int k = 0; k < 3; ++k) {
                rgb8[3 * i + k] = c[k];
                rgb32[1 + 3 * i + k] = static_cast<uint32_t>(c[k]) << 24 | 0x00FFFFFFu;
            }
        }
        palette.RGB32 = rgb32;
        palette.RGB8 = rgb8;
    }
};

} // namespace

TEST(AnimSequence, PaletteHookRunsBeforeRenderInFramesWithATable) {
    FlatPalette a(0, 0, 0), b(200, 100, 50), c(10, 20, 30);
    PKeyEntry keys[3] = {{&keys[1], 0, &a.palette, 0},
                         {&keys[2], 100, &b.palette, ZELT_PKF_FADE},
                         {nullptr, 300, &c.palette, 0}};
    Script s;
    s.clock = {0, 50, 100, 150, 200, 300};
    const Tags tags = Standard(s, {{ZELT_SEQ_PALKEYS, ZELT_TagPtr(keys)},
                                   {ZELT_SEQ_PALHOOK, ZELT_TagPtr(&s.paletteHook)},
                                   {ZELT_SEQ_START, 0},
                                   {ZELT_SEQ_END, 300}});
    EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
    // The fade ends at 100; 150 loads the fade's target once more, exactly; 200 changes nothing.
    EXPECT_EQ(s.log, Frames({Frame(0, true), Frame(50, true), Frame(100, true), Frame(150, true),
                             Frame(200), Frame(300, true)}));
    EXPECT_EQ(s.paletteWords[1], (std::vector<uint32_t>{0x00FFFFFFu, 100u << 24, 0xC8FFFFFFu,
                                                        0xC8FFFFFFu, 0x0AFFFFFFu}));

    // Without the key tag the palette hook is never called, even when given.
    for (PKeyEntry& k : keys) k.Flags &= ~ZELT_PKF_FADING;
    Script quiet;
    quiet.clock = {0, 50, 400};
    const Tags noKeys = Standard(quiet, {{ZELT_SEQ_PALHOOK, ZELT_TagPtr(&quiet.paletteHook)},
                                         {ZELT_SEQ_START, 0},
                                         {ZELT_SEQ_END, 300}});
    EXPECT_EQ(ZELT_AnimSequence(nullptr, noKeys.data()), 0);
    EXPECT_EQ(quiet.log, Frames({Frame(0), Frame(50), Frame(300)}));
}

TEST(AnimSequence, AFadeFirstStillHandsOverACompleteTable) {
    // The first table of this sequence is a fade, which writes colours only: the header and the
    // terminator are those of a 256-colour table from pen 0.
    FlatPalette a(0, 0, 0), b(200, 100, 50);
    PKeyEntry keys[2] = {{&keys[1], 0, &a.palette, 0}, {nullptr, 100, &b.palette, ZELT_PKF_FADE}};
    Script s;
    s.clock = {0, 1000};
    const Tags tags = Standard(s, {{ZELT_SEQ_PALKEYS, ZELT_TagPtr(keys)},
                                   {ZELT_SEQ_PALHOOK, ZELT_TagPtr(&s.paletteHook)},
                                   {ZELT_SEQ_START, 25},
                                   {ZELT_SEQ_END, 100}});
    EXPECT_EQ(ZELT_AnimSequence(nullptr, tags.data()), 0);
    EXPECT_EQ(s.log, Frames({Frame(25, true), Frame(100, true)}));
    EXPECT_EQ(s.paletteWords[0], (std::vector<uint32_t>{256u << 16, 256u << 16}));
    EXPECT_EQ(s.paletteWords[1], (std::vector<uint32_t>{50u << 24, 0xC8FFFFFFu}));
    EXPECT_EQ(s.paletteWords[2], (std::vector<uint32_t>{0, 0}));
}
