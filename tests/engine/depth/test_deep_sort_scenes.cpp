// The deep-buffer sort against the plain shifting Shell sort on the buffers the generated shows
// make: every scene of both shows, posed at a few moments, its buffer filled as for drawing and
// sorted both ways; the entries must agree one for one.
#include "show_scenes.h"
#include "shell_reference.h"
#include "zelt/depth.h"
#include "zelt/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using showscenes::Scene;
using showscenes::WriteShow;
using showscenes::kScenes;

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
