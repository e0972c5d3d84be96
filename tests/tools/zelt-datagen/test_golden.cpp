// Golden frames of the generated shows: a few scenes drawn at chosen moments through the scene
// viewer, as the programs draw them. A changed hash means the data or the renderer changed: the
// test writes the frame as a PNG and prints its path and new hash, to be looked at and, when the
// change is wanted, pasted into the table.
#include "packing.h"
#include "zelt/viewer.h"

#include <gtest/gtest.h>
#include "scratch.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Golden {
    dg::Show show;
    const char* scene;
    const char* palette;
    double seconds;
    int32_t farPlane;
    uint64_t hash;
};

// clang-format off
const Golden kGolden[] = {
    {dg::Show::Karvelle, "Data/IntroScene.zelt", "Data/Ombra.palette",   8.0, 64000, 0x4b09ac9a96af8b77ull},
    {dg::Show::Karvelle, "Data/Gears.zelt",      "Data/Gears.palette",   6.0, 64000, 0x206a5b26b379ab6dull},
    {dg::Show::Karvelle, "Data/Scream.zelt",     "Data/Scream.palette",  9.0, 64000, 0x41ace48cb4314de4ull},
    {dg::Show::Tolmenn,  "Data/Quake2.zelt",     "Data/Quake.palette",  31.0, 32000, 0x65a9f65e13484949ull},
    {dg::Show::Tolmenn,  "Data/ZELTLogo.zelt",   "Data/ZELTLogo.palette", 5.0, 1000, 0x194ec525fd578bcdull},
};
// clang-format on

fs::path WriteShow(dg::Show show) {
    const fs::path dir = zelt_test::ScratchDir() / (show == dg::Show::Karvelle ? "golden-karvelle" : "golden-tolmenn");
    static bool written[2] = {};
    if (written[int(show)]) return dir;
    fs::remove_all(dir);
    dg::Output out;
    dg::BuildShow(show, out);
    for (auto& [name, data] : out.files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    written[int(show)] = true;
    return dir;
}

} // namespace

TEST(GeneratedShows, GoldenFrames) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.scene);
        const fs::path root = WriteShow(g.show);
        zview::RenderContext ctx;
        std::string error;
        ASSERT_TRUE(ctx.Init({320, false, g.farPlane}, &error)) << error;
        std::optional<zview::ViewScene> vs =
            zview::LoadViewScene((root / g.scene).string(), (root / g.palette).string(), root.string(), &error);
        ASSERT_TRUE(vs) << error;
        zview::PlayMorphs(*vs, zview::kTicksPerSecond / 10);
        const zview::Frame frame = ctx.Render(*vs, *zview::SecondsToTicks(g.seconds));
        const uint64_t hash = zview::FrameHash(frame);
        // A frame of one pen means nothing was drawn: never a golden frame.
        size_t distinct = 0;
        bool seen[256] = {};
        for (uint8_t p : frame.pens) distinct += !seen[p], seen[p] = true;
        EXPECT_GT(distinct, 8u);
        if (hash != g.hash) {
            const std::string name = fs::path(g.scene).stem().string() + ".png";
            const std::string path = zelt_test::Scratch(name).string();
            ASSERT_TRUE(zview::WriteIndexedPng(path, frame, &error)) << error;
            ADD_FAILURE() << "frame changed; written to " << path << ", hash 0x" << std::hex << hash;
        }
    }
}
