// Banded frames and frames drawn front to back against single-threaded frames drawn wholly back
// to front: every scene of both generated shows, and the test show (every render type, a morph
// object, a flare, sparkles, the environment background), drawn at a few moments and widths by
// one worker and by several, front to back and not; the frames must agree pen for pen.
#include "show_scenes.h"
#include "test_show.h"
#include "zelt/raster.h"
#include "zelt/viewer.h"
#include "zelt/workers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using showscenes::Scene;
using showscenes::WriteShow;
using showscenes::kScenes;

// Widths that split into bands unevenly, and one where most bands are a few rows tall.
constexpr uint32_t kWidths[] = {160, 643, 1280};
struct Way {
    int32_t workers;
    bool frontToBack;
};
constexpr Way kWays[] = {{1, true}, {2, true}, {5, true}, {16, true}, {5, false}};

// Draws the scene at each moment with one worker and with each count of kWorkers and compares.
void ExpectBandsAgree(const std::string& scene, const std::string& palette,
                      const std::string& root, int32_t farPlane, bool wire) {
    for (uint32_t width : kWidths) {
        SCOPED_TRACE(testing::Message() << "width " << width << (wire ? ", wire" : ""));
        zview::RenderContext ctx;
        std::string error;
        ASSERT_TRUE(ctx.Init({width, wire, farPlane}, &error)) << error;
        std::optional<zview::ViewScene> vs = zview::LoadViewScene(scene, palette, root, &error);
        ASSERT_TRUE(vs) << error;
        zview::PlayMorphs(*vs, zview::kTicksPerSecond / 10);
        for (double part : {0.3, 0.8}) {
            const auto ticks = static_cast<uint32_t>(vs->endTicks * part);
            ZELT_SetRenderWorkers(1);
            ZELT_SetFrontToBack(ZELT_FTB_NEVER);
            const zview::Frame one = ctx.Render(*vs, ticks);
            for (const Way& way : kWays) {
                ZELT_SetRenderWorkers(way.workers);
                ZELT_SetFrontToBack(way.frontToBack ? ZELT_FTB_ALWAYS : ZELT_FTB_NEVER);
                const zview::Frame other = ctx.Render(*vs, ticks);
                ASSERT_EQ(other.pens.size(), one.pens.size());
                size_t first = 0;
                while (first < one.pens.size() && other.pens[first] == one.pens[first]) ++first;
                EXPECT_EQ(first, one.pens.size())
                    << way.workers << " workers" << (way.frontToBack ? ", front to back," : "")
                    << " at " << part << " of the scene differ first at row " << first / width
                    << ", column " << first % width;
            }
        }
    }
    ZELT_SetRenderWorkers(1);
    ZELT_SetFrontToBack(ZELT_FTB_AUTO);
}

} // namespace

TEST(BandedFrames, EveryGeneratedSceneMatchesOneWorker) {
    for (const Scene& s : kScenes) {
        SCOPED_TRACE(s.scene);
        const fs::path root = WriteShow(s.show);
        ExpectBandsAgree((root / s.scene).string(), (root / s.palette).string(), root.string(),
                         s.farPlane, false);
    }
}

TEST(BandedFrames, TestShowMatchesOneWorkerAlsoInWire) {
    const fs::path root = fs::path(ZELT_TEST_TMP) / "test-show";
    testshow::WriteShow(root);
    for (bool wire : {false, true})
        ExpectBandsAgree((root / "Data/Test.zelt").string(), (root / "Data/Test.palette").string(),
                         root.string(), zview::kDefaultFar, wire);
}
