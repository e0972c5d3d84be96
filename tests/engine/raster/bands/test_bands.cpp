// Banded frames against single-threaded ones: every scene of both generated shows, and the test
// show (every render type, a morph object, a flare, sparkles, the environment background), drawn
// at a few moments and widths by one worker and by several; the frames must agree pen for pen.
#include "packing.h"
#include "test_show.h"
#include "zelt/viewer.h"
#include "zelt/workers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Scene {
    dg::Show show;
    const char* scene;
    const char* palette;
    int32_t farPlane;
};

// clang-format off
const Scene kScenes[] = {
    {dg::Show::Karvelle, "Data/IntroScene.zelt", "Data/Ombra.palette",    64000},
    {dg::Show::Karvelle, "Data/Title.zelt",      "Data/Title.palette",    64000},
    {dg::Show::Karvelle, "Data/Bump.zelt",       "Data/Bump.palette",     64000},
    {dg::Show::Karvelle, "Data/Star.zelt",       "Data/Star.palette",     64000},
    {dg::Show::Karvelle, "Data/Gears.zelt",      "Data/Gears.palette",    64000},
    {dg::Show::Karvelle, "Data/Apache.zelt",     "Data/Apache.palette",   64000},
    {dg::Show::Karvelle, "Data/Scream.zelt",     "Data/Scream.palette",   64000},
    {dg::Show::Karvelle, "Data/fish.zelt",       "Data/fish.palette",     64000},
    {dg::Show::Karvelle, "Data/End.zelt",        "Data/End.palette",      64000},
    {dg::Show::Karvelle, "Data/End1.zelt",       "Data/End.palette",      64000},
    {dg::Show::Karvelle, "Data/Fly.zelt",        "Data/Fly.palette",      64000},
    {dg::Show::Tolmenn,  "Data/Quake2.zelt",     "Data/Quake.palette",    32000},
    {dg::Show::Tolmenn,  "Data/SkarnScene.zelt", "Data/Skarn.palette",    64000},
    {dg::Show::Tolmenn,  "Data/BabeScene.zelt",  "Data/Skarn.palette",    64000},
    {dg::Show::Tolmenn,  "Data/BumpScene.zelt",  "Data/Bump.palette",     64000},
    {dg::Show::Tolmenn,  "Data/Roller.zelt",     "Data/Roller.palette",   64000},
    {dg::Show::Tolmenn,  "Data/Dragon.zelt",     "Data/Dragon.palette",   64000},
    {dg::Show::Tolmenn,  "Data/Credits2.zelt",   "Data/Credits.palette",  64000},
    {dg::Show::Tolmenn,  "Data/ZELTLogo.zelt",   "Data/ZELTLogo.palette", 1000},
};
// clang-format on

// Widths that split into bands unevenly, and one where most bands are a few rows tall.
constexpr uint32_t kWidths[] = {160, 643, 1280};
constexpr int32_t kWorkers[] = {2, 5, 16};

fs::path WriteShow(dg::Show show) {
    const fs::path dir =
        fs::path(ZELT_TEST_TMP) / (show == dg::Show::Karvelle ? "karvelle" : "tolmenn");
    static bool written[2] = {};
    if (written[int(show)]) return dir;
    fs::remove_all(dir);
    dg::Output out;
    dg::BuildShow(show, out);
    for (auto& [name, data] : out.files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    written[int(show)] = true;
    return dir;
}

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
            const zview::Frame one = ctx.Render(*vs, ticks);
            for (int32_t workers : kWorkers) {
                ZELT_SetRenderWorkers(workers);
                const zview::Frame banded = ctx.Render(*vs, ticks);
                ASSERT_EQ(banded.pens.size(), one.pens.size());
                size_t first = 0;
                while (first < one.pens.size() && banded.pens[first] == one.pens[first]) ++first;
                EXPECT_EQ(first, one.pens.size())
                    << workers << " workers at " << part << " of the scene differ first at row "
                    << first / width << ", column " << first % width;
            }
        }
    }
    ZELT_SetRenderWorkers(1);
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
