// Golden frames: the test show (an object of every render type, a morph object, a flare,
// sparkles and an environment background) drawn through the viewer at a few times, compared
// by the hash of the pens with the table below. A frame that differs is written as a PNG into
// the scratch folder, and its path and hash are printed, so that a change can be looked at
// and, when it is right, taken into the table.
#include "test_show.h"
#include "zelt/viewer.h"

#include <gtest/gtest.h>
#include "scratch.h"

#include <cinttypes>
#include <cstdio>

namespace {

struct Golden {
    const char* name;
    double seconds;
    bool wire;
    uint32_t width;
    uint64_t hash;
};

// clang-format off
const Golden kGolden[] = {
    {"start",      0.0, false, 320, 0x9713175ee0001b4eull},
    {"turning",    0.8, false, 320, 0x765f31339657b2f6ull},
    {"late",       2.7, false, 320, 0x96e76b7115ddb700ull},
    {"end",        4.0, false, 320, 0x2d697034603eba55ull},
    {"wire",       0.8, true,  320, 0x11fad2602139e197ull},
    {"small",      2.7, false, 96,  0x2510dadc66f31e11ull},
};
// clang-format on

// Every test writes the show into a folder of its own: the tests run in parallel processes.
class GoldenFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = zelt_test::Scratch("show");
        testshow::WriteShow(root_);
    }
    std::filesystem::path root_;
};

// The test show with its morph object playing, as every golden frame sees it.
std::optional<zview::ViewScene> LoadShow(const std::filesystem::path& root) {
    std::string error;
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene((root / "Data/Test.zelt").string(),
                             (root / "Data/Test.palette").string(), root.string(), &error);
    EXPECT_TRUE(vs) << error;
    if (vs) zview::PlayMorphs(*vs, zview::kTicksPerSecond / 2);
    return vs;
}

TEST_F(GoldenFrames, MatchTheTable) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.name);
        zview::RenderContext ctx;
        std::string error;
        ASSERT_TRUE(ctx.Init({g.width, g.wire, zview::kDefaultFar}, &error)) << error;
        std::optional<zview::ViewScene> vs = LoadShow(root_);
        ASSERT_TRUE(vs);
        const zview::Frame frame = ctx.Render(*vs, *zview::SecondsToTicks(g.seconds));
        const uint64_t hash = zview::FrameHash(frame);
        if (hash != g.hash) {
            const std::string path =
                zelt_test::Scratch(std::string(g.name) + ".png").string();
            ASSERT_TRUE(zview::WriteIndexedPng(path, frame, &error)) << error;
            ADD_FAILURE() << "frame '" << g.name << "' differs; it is in " << path
                          << "; its hash is 0x" << std::hex << hash;
        }
    }
}

// The golden frames stand for every render type, the morph object, the flare and the sparkles
// only if each of them shows: taking any one away changes the frame.
TEST_F(GoldenFrames, EveryPartOfTheShowIsInTheFrame) {
    zview::RenderContext ctx;
    std::string error;
    ASSERT_TRUE(ctx.Init({}, &error)) << error;
    const uint32_t t = *zview::SecondsToTicks(0.8); // the golden frame "turning"
    std::optional<zview::ViewScene> full = LoadShow(root_);
    ASSERT_TRUE(full);
    const uint64_t reference = zview::FrameHash(ctx.Render(*full, t));

    int parts = 0;
    for (ZELT_Entity* e = full->scene->FirstEntity; e; e = e->Next) {
        const bool shape = e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT;
        for (int what = 0; what < 2; ++what) {
            if (what == 1 &&
                !(shape ? e->RenderFlags & ZELT_RF_SPARKLES : e->FlareEffect != nullptr))
                continue;
            std::optional<zview::ViewScene> vs = LoadShow(root_);
            ASSERT_TRUE(vs);
            ZELT_Entity* same = vs->scene->FirstEntity;
            while (same && std::string(same->Name) != e->Name) same = same->Next;
            ASSERT_NE(same, nullptr);
            if (what == 1 && shape)
                same->RenderFlags &= ~ZELT_RF_SPARKLES;
            else if (shape)
                same->RenderFlags &= ~ZELT_RF_TYPEMASK;
            else
                same->FlareEffect = nullptr;
            SCOPED_TRACE(std::string(e->Name) + (what ? " sparkles or flare" : " faces"));
            if (!shape && what == 0) continue; // a light has no faces
            EXPECT_NE(zview::FrameHash(ctx.Render(*vs, t)), reference);
            ++parts;
        }
    }
    EXPECT_EQ(parts, 8 + 2 + 1); // eight shapes, two with sparkles, one flare
}

} // namespace
