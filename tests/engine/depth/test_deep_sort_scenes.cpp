// The deep-buffer sort against the plain shifting Shell sort on the buffers the generated shows
// make: every scene of both shows, posed at a few moments, its buffer filled as for drawing and
// sorted both ways; the entries must agree one for one.
#include "packing.h"
#include "shell_reference.h"
#include "zelt/depth.h"
#include "zelt/viewer.h"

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

} // namespace

TEST(DeepSort, MatchesTheShiftingShellSortOnEveryGeneratedScene) {
    int32_t sorted = 0;
    for (const Scene& s : kScenes) {
        SCOPED_TRACE(s.scene);
        const fs::path root = WriteShow(s.show);
        zview::RenderContext ctx;
        std::string error;
        ASSERT_TRUE(ctx.Init({320, false, s.farPlane}, &error)) << error;
        std::optional<zview::ViewScene> vs = zview::LoadViewScene(
            (root / s.scene).string(), (root / s.palette).string(), root.string(), &error);
        ASSERT_TRUE(vs) << error;
        zview::PlayMorphs(*vs, zview::kTicksPerSecond / 10);
        ZELT_Scene* scene = vs->scene.get();
        for (double part : {0.1, 0.3, 0.55, 0.8, 1.0}) {
            SCOPED_TRACE(testing::Message() << part << " of the scene");
            // Drawing poses the scene; filling again gives the buffer as it was before the sort.
            ctx.Render(*vs, static_cast<uint32_t>(vs->endTicks * part));
            const int32_t n = ZELT_UpdateDeepBuffer(scene);
            const std::vector<ZELT_DeepEntry> input(scene->DeepBuffer, scene->DeepBuffer + n);
            const std::vector<ZELT_DeepEntry> want = ShellReference(input);
            ZELT_SortDeepBuffer(scene);
            int32_t first = 0;
            while (first < n && scene->DeepBuffer[first].Item == want[first].Item) ++first;
            EXPECT_EQ(first, n) << "the first entry out of place, of " << n;
            sorted += n;
        }
    }
    EXPECT_GT(sorted, 10000); // the scenes did fill their buffers
}
