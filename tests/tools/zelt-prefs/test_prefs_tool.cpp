// The preferences tool writes files that the shows' own reader takes as chosen.
#include <gtest/gtest.h>
#include "scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zelt/files.h"
#include "zelt/plat_video.h"

namespace {

// Gives the tool's exit status, or -1 when a signal ended it. Standard output is dropped but error
// messages still reach the test log. The shell splits `args` into words, so one string can hold
// several options.
int RunTool(const std::string& args) {
    std::string cmd = std::string("'") + ZELT_PREFS_TOOL + "' " + args + " > /dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test in its scratch folder: ctest runs them at the same time.
struct PrefsTool : ::testing::Test {
    void SetUp() override {
        // The tool and LoadZELTPrefs are given no path and must meet in the working folder. A file
        // left by an earlier run has to go, as the tests look for its absence too.
        ASSERT_EQ(chdir(zelt_test::ScratchDir().c_str()), 0);
        std::remove(".preferences");
    }
};

TEST_F(PrefsTool, WritesWhatTheShowsRead) {
    ASSERT_EQ(RunTool("write --display fullscreen-NTSC-640x400 --audio 0x00320500 --frequency 48000 "
                  "--music off --fps on"),
              0);
    ZELTPrefs p{};
    ASSERT_EQ(LoadZELTPrefs(&p), 1);
    EXPECT_EQ(p.DisplayID, PlatMakeModeID(PLAT_PRESENT_FULLSCREEN, PLAT_FAMILY_NTSC, 1));
    EXPECT_EQ(p.AudioModeID, 0x00320500u);
    EXPECT_EQ(p.AudioFrequency, 48000u);
    EXPECT_NE(p.NoMusicFlag, 0u);
    EXPECT_NE(p.FPSFlag, 0u);
    EXPECT_EQ(RunTool("show"), 0);

    // Defaults: a PAL window, music on, no bar.
    ASSERT_EQ(RunTool("write"), 0);
    // `p` still holds the first load's values, so the zero flags below show that loading
    // overwrites them.
    ASSERT_EQ(LoadZELTPrefs(&p), 1);
    EXPECT_EQ(p.DisplayID, 0x01011000u);
    EXPECT_EQ(p.NoMusicFlag, 0u);
    EXPECT_EQ(p.FPSFlag, 0u);
}

TEST_F(PrefsTool, RejectsUnknownChoicesWithoutWriting) {
    for (const char* args : {"write --display window-PAL-999x999", "write --display 0x12345678",
                             "write --audio loud", "write --frequency 12", "write --fps maybe",
                             "write --display", "frobnicate"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunTool(args), 2);
        // SetUp removed the file, so finding one here means a refused command wrote it.
        std::FILE* f = std::fopen(".preferences", "rb");
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
    }
    EXPECT_EQ(RunTool("show"), 1) << "nothing to show";
    EXPECT_EQ(RunTool("list"), 0);
}

} // namespace
