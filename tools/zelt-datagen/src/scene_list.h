// The scenes of both generated shows with the palette and far plane each is shown with: for
// the tests and benchmarks that go over every scene the shows play. Names are relative to the
// show's folder (the one holding Data/).
#pragma once

#include "packing.h"

#include <cstdint>

namespace dg {

struct ShowScene {
    Show show;
    const char* scene;
    const char* palette;
    int32_t farPlane;
};

// clang-format off
inline constexpr ShowScene kShowScenes[] = {
    {Show::Karvelle, "Data/IntroScene.zelt", "Data/Ombra.palette",    64000},
    {Show::Karvelle, "Data/Title.zelt",      "Data/Title.palette",    64000},
    {Show::Karvelle, "Data/Bump.zelt",       "Data/Bump.palette",     64000},
    {Show::Karvelle, "Data/Star.zelt",       "Data/Star.palette",     64000},
    {Show::Karvelle, "Data/Gears.zelt",      "Data/Gears.palette",    64000},
    {Show::Karvelle, "Data/Apache.zelt",     "Data/Apache.palette",   64000},
    {Show::Karvelle, "Data/Scream.zelt",     "Data/Scream.palette",   64000},
    {Show::Karvelle, "Data/fish.zelt",       "Data/fish.palette",     64000},
    {Show::Karvelle, "Data/End.zelt",        "Data/End.palette",      64000},
    {Show::Karvelle, "Data/End1.zelt",       "Data/End.palette",      64000},
    {Show::Karvelle, "Data/Fly.zelt",        "Data/Fly.palette",      64000},
    {Show::Tolmenn,  "Data/IntroScene.zelt", "Data/Ombra.palette",    32000},
    {Show::Tolmenn,  "Data/Quake2.zelt",     "Data/Quake.palette",    32000},
    {Show::Tolmenn,  "Data/SkarnScene.zelt", "Data/Skarn.palette",    64000},
    {Show::Tolmenn,  "Data/BabeScene.zelt",  "Data/Skarn.palette",    64000},
    {Show::Tolmenn,  "Data/BumpScene.zelt",  "Data/Bump.palette",     64000},
    {Show::Tolmenn,  "Data/Roller.zelt",     "Data/Roller.palette",   64000},
    {Show::Tolmenn,  "Data/Dragon.zelt",     "Data/Dragon.palette",   64000},
    {Show::Tolmenn,  "Data/Credits2.zelt",   "Data/Credits.palette",  64000},
    {Show::Tolmenn,  "Data/ZELTLogo.zelt",   "Data/ZELTLogo.palette", 1000},
};
// clang-format on

} // namespace dg
