// Both shows from start to end on the generated data, off screen on the virtual clock (the
// benchmark presentation), with music and without (and then without the module files, which
// must not be read): exit status 0, and on standard output the success line and the frame-rate
// line and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "show_run.h"
#include "zelt/plat_video.h"

namespace {

struct Show {
    const char* name;
    const char* path;
    const char* success;
    std::vector<const char*> files; // every file the show reads, music aside
    std::vector<const char*> music;
};

const Show Shows[] = {
    {"karvelle",
     KARVELLE_PATH,
     "Vsio w pariadkie.\n",
     {"Compatible_640x512.chunky", "Compatible_640x512.palette", "IntroScene.zelt",
      "Ombra.palette", "Ombra.ShinePalette", "Ombra.paletteB", "Stereo_183x36.chunky",
      "Title.zelt", "Title.palette", "Bump.zelt", "Bump.palette", "Star.zelt", "Star.palette",
      "Organizer_640x256.chunky", "Organizer_640x256.palette", "Gears.zelt", "Gears.palette",
      "Apache.zelt", "Apache.palette", "Credits.chunky", "Bump.ShinePalette",
      "Thaxter_320x256.chunky", "Thaxter_320x256.palette", "Scream.zelt", "Scream.palette",
      "Scream.ShinePalette", "fish.zelt", "fish.palette", "Fish.paletteB",
      "Quillo_640x256.chunky", "Quillo_640x256.palette", "End.zelt", "End1.zelt", "End.palette",
      "End.paletteB", "EndText1.chunky", "End.TransLUT", "Fly.zelt", "Fly.palette",
      "Rusk_320x256.chunky", "Rusk_320x256.palette"},
     {"Intro.DBM", "Melvane22_1.dbm"}},
    {"tolmenn",
     TOLMENN_PATH,
     "Alles in ordnung!\n",
     {"Compatible_640x512.chunky", "Compatible_640x512.palette", "IntroScene.zelt",
      "Ombra.palette", "Ombra.ShinePalette", "Quake2.zelt", "Quake.palette", "SkarnScene.zelt",
      "Skarn.palette", "BabeScene.zelt", "Quake.ShinePalette", "BumpScene.zelt", "Bump.palette",
      "Tarsk.chunky", "Tarsk.palette", "Bump.ShinePalette", "Roller.zelt", "Roller.palette",
      "Dragon.zelt", "Dragon.palette", "Credits2.zelt", "Credits.palette", "Noise.chunky",
      "Noise.palette", "ZELTLogo.zelt", "ZELTLogo.palette", "End.chunky", "End.palette",
      "ZELTLogo.ShinePalette"},
     {"Intro.DBM", "Main.DBM"}},
};

class ShowEndToEnd : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ShowEndToEnd, PlaysFromStartToEnd) {
    const auto [index, withMusic] = GetParam();
    const Show& show = Shows[index];
#ifdef ZELT_SANITIZED
    // A show takes most of a minute under the sanitizers: there each show runs once, with its
    // music, which covers every path the quiet run takes and the player's too.
    if (!withMusic) GTEST_SKIP() << "the sanitizer build runs each show once, with music";
#endif
    const std::filesystem::path data = std::filesystem::path(ZELT_SHOWS_DIR) / show.name / "Data";
    std::string missing;
    std::vector<const char*> needed = show.files;
    if (withMusic) needed.insert(needed.end(), show.music.begin(), show.music.end());
    for (const char* file : needed)
        if (!std::filesystem::exists(data / file)) missing += std::string(" ") + file;
    if (!missing.empty()) GTEST_SKIP() << "the generated data has not got:" << missing;

    const std::string dir =
        ScratchDir(std::string("show-") + show.name + (withMusic ? "-music" : "-quiet"));
    // Without music the modules are left out of the folder: the show must not load them.
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string file = entry.path().filename().string();
        bool module = false;
        for (const char* m : show.music) module |= file == m;
        if (withMusic || !module)
            std::filesystem::create_hard_link(entry.path(),
                                            std::filesystem::path(dir) / "Data" / file);
    }
    WritePrefs(dir, PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0), withMusic ? 0 : 1,
               1);
    const ShowRun run = RunShow(show.path, dir, 0, 600);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex(std::string(show.success) +
                            "---- Average Frame Rate: [0-9]+\\.[0-9]{6}\n")))
        << run.out;
    EXPECT_EQ(run.err.find("still allocated"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Shows, ShowEndToEnd,
                         testing::Combine(testing::Values(0, 1), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& p) {
                             return std::string(Shows[std::get<0>(p.param)].name) +
                                    (std::get<1>(p.param) ? "WithMusic" : "WithoutMusic");
                         });

} // namespace
