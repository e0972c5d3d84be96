// Loading a scene with its palette from the files the data generator makes for the first show,
// and the ways that can fail: each returns null with nothing left allocated, except a scene file
// that does not read, which ends the program through its clean-up.
#include <gtest/gtest.h>
#include "files.h"
#include "scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "zelt/colour.h"
#include "zelt/demo.h"
#include "zelt/files.h"

namespace {

const std::string ShowDir = std::string(ZELT_SHOWS_DIR) + "/karvelle";

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(zelt_test::WriteBytes(path, bytes)) << path;
}

// A palette file of `count` grey colours.
std::vector<uint8_t> PaletteFile(uint32_t count) {
    std::vector<uint32_t> table(3 * count + 2, 0);
    table[0] = count << 16;
    for (uint32_t i = 0; i < 3 * count; i++) table[1 + i] = (i / 3) << 24;
    std::vector<uint8_t> out(table.size() * 4);
    EXPECT_EQ(ZELT_WritePaletteTable(table.data(), out.data(), out.size()), out.size());
    return out;
}

class SceneLoad : public testing::Test {
protected:
    void SetUp() override {
        if (access((ShowDir + "/Data/Star.zelt").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no generated data in " << ShowDir;
        ASSERT_EQ(chdir(ShowDir.c_str()), 0); // the scene names its maps relative to the show
        ASSERT_EQ(XPK_Init(), 1);
        before = ZELT_AllocLiveBlocks();
    }
    // Runs the load with standard output captured.
    LoadedScene* Load(const std::string& scene, const std::string& palette) {
        testing::internal::CaptureStdout();
        LoadedScene* loaded = LoadAndRelocScene(scene.c_str(), palette.c_str());
        output = testing::internal::GetCapturedStdout();
        return loaded;
    }
    std::string Tmp(const char* name) { return zelt_test::Scratch(std::string("load-") + name).string(); }
    uint64_t before = 0;
    std::string output;
};

TEST_F(SceneLoad, BuildsSceneAndSearchablePalette) {
    LoadedScene* loaded = Load("Data/Star.zelt", "Data/Star.palette");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(output, "");
    ASSERT_NE(loaded->scene, nullptr);
    ASSERT_NE(loaded->palette, nullptr);
    EXPECT_NE(loaded->palette->Octree, nullptr); // scene palettes are searched
    EXPECT_EQ(ZELT_PaletteTableCount(loaded->palette->RGB32), 256u);
    EXPECT_NE(loaded->scene->FirstEntity, nullptr);
    EXPECT_NE(loaded->scene->DeepBuffer, nullptr);
    EXPECT_GT(loaded->scene->DeepCapacity, 0);
    EXPECT_EQ(PaletteTags[DEMO_PAL_TABLE].ti_Data, 0u); // no pointer to a released table stays
    FreeScene(loaded);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), before);
}

TEST_F(SceneLoad, MissingFilesGiveNullAndLeaveNothing) {
    struct Case {
        std::string scene, palette, missing;
    };
    for (const Case& c : {Case{"Data/Star.zelt", "Data/Nothing.palette", "Data/Nothing.palette"},
                          Case{"Data/Nothing.zelt", "Data/Star.palette", "Data/Nothing.zelt"}}) {
        SCOPED_TRACE(c.missing);
        EXPECT_EQ(Load(c.scene, c.palette), nullptr);
        EXPECT_EQ(output.rfind("Can't open " + c.missing + "\nGo to: ", 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), before);
    }
}

// The palette hook, the fades and the colour tables read 256 colours: a palette of fewer is
// refused with one line naming it and its fault.
TEST_F(SceneLoad, PaletteOfOtherThan256ColoursIsRefused) {
    std::vector<uint8_t> truncated = PaletteFile(256);
    truncated.resize(1000);
    std::vector<uint8_t> counted16 = PaletteFile(256);
    counted16[0] = 0;
    counted16[1] = 16; // 3080 bytes that say they hold 16 colours
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string fault;
    };
    const Case cases[] = {{"grey16", PaletteFile(16), " has 200 bytes, not 3080\n"},
                          {"grey255", PaletteFile(255), " has 3068 bytes, not 3080\n"},
                          {"truncated", truncated, " has 1000 bytes, not 3080\n"},
                          {"counted16", counted16, " is not a table of 256 colours\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Tmp((std::string(c.name) + ".palette").c_str());
        WriteFile(path, c.bytes);
        EXPECT_EQ(Load("Data/Star.zelt", path), nullptr);
        EXPECT_EQ(output, path + c.fault);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), before);
    }
}

// A scene file that does not read ends the program with a failure (its line is checked with
// the programs).
TEST_F(SceneLoad, SceneFileThatDoesNotReadEndsTheProgram) {
    const std::string bad = Tmp("bad.zelt");
    WriteFile(bad, {'F', 'O', 'R', 'M', 0, 0, 0, 40, 'Z', 'E', 'L', 'T', 'J', 'U', 'N', 'K'});
    EXPECT_EXIT((void)LoadAndRelocScene(bad.c_str(), "Data/Star.palette"),
                testing::ExitedWithCode(1), "");
}

} // namespace
