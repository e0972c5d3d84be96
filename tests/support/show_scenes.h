// The scenes of both generated shows with the palette and far plane each is shown with, and the
// shows' data written once per test program into its scratch folder: for tests that go over
// every scene the shows play.
#pragma once

#include "packing.h"

#include <filesystem>
#include <fstream>

namespace showscenes {

struct Scene {
    dg::Show show;
    const char* scene;
    const char* palette;
    int32_t farPlane;
};

// clang-format off
inline constexpr Scene kScenes[] = {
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

// The folder holding the show's Data/, written on first use.
inline std::filesystem::path WriteShow(dg::Show show) {
    namespace fs = std::filesystem;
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

} // namespace showscenes
