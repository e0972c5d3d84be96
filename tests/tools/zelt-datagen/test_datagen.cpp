// The generated data sets against what the two show scripts need: every file they name exists
// and loads with the engine's own readers, entities and morph frames are there, scenes last
// until their last palette key, and the data covers every feature the shows draw.
#include "packing.h"

#include "zelt/animation.h"
#include "zelt/colour.h"
#include "zelt/files.h"
#include "zelt/scenefile.h"
#include "zelt/texture.h"

#include <gtest/gtest.h>
#include "scratch.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a script asks of one scene. Morph names are matched exactly, so "zombie.mdl(0)" is an
// entity of its own beside "zombie.mdl".
struct SceneNeed {
    const char* scene;
    const char* palette;
    double minSeconds; // the script's last palette key
    double maxSeconds; // 0: no limit
    std::vector<std::pair<const char*, uint32_t>> morphs; // name, minimum frame count
};

const std::vector<SceneNeed> kKarvelle = {
    {"Data/IntroScene.zelt", "Data/Ombra.palette", 15, 0, {}},
    {"Data/Title.zelt", "Data/Title.palette", 35, 40, {}},
    {"Data/Bump.zelt", "Data/Bump.palette", 10, 0, {}},
    {"Data/Star.zelt", "Data/Star.palette", 12, 0, {}},
    {"Data/Gears.zelt", "Data/Gears.palette", 12, 0, {}},
    {"Data/Apache.zelt", "Data/Apache.palette", 27, 0, {}},
    {"Data/Scream.zelt", "Data/Scream.palette", 15, 0,
     {{"manga3.mdl", 18}, {"zombie.mdl", 6}, {"zombie.mdl(0)", 6}, {"zombie.mdl(1)", 6}, {"demon.mdl", 9}}},
    {"Data/fish.zelt", "Data/fish.palette", 27, 0, {}},
    {"Data/End.zelt", "Data/End.palette", 4, 0, {}},
    {"Data/End1.zelt", "Data/End.palette", 13, 0, {}},
    {"Data/Fly.zelt", "Data/Fly.palette", 15, 0, {}},
};
// The 36.01 for Quake2 asks for a key beyond the 36th second; a scene ending right on it fails.
const std::vector<SceneNeed> kTolmenn = {
    {"Data/IntroScene.zelt", "Data/Ombra.palette", 15, 0, {}},
    {"Data/Quake2.zelt", "Data/Quake.palette", 36.01, 0, {{"soldier.mdl", 36}, {"dog.mdl", 46}}},
    {"Data/SkarnScene.zelt", "Data/Skarn.palette", 30, 0, {}},
    {"Data/BabeScene.zelt", "Data/Skarn.palette", 45, 0, {}},
    {"Data/BumpScene.zelt", "Data/Bump.palette", 20, 0, {}},
    {"Data/Roller.zelt", "Data/Roller.palette", 28, 0, {}},
    {"Data/Dragon.zelt", "Data/Dragon.palette", 20, 0, {{"dragon.mdl", 8}}},
    {"Data/Credits2.zelt", "Data/Credits.palette", 16, 0, {}},
    {"Data/ZELTLogo.zelt", "Data/ZELTLogo.palette", 10, 0, {}},
};
// Tables and other files each script loads besides scenes and pictures.
const std::vector<std::pair<const char*, size_t>> kKarvelleFiles = {
    {"Data/Ombra.ShinePalette", 65536}, {"Data/Ombra.paletteB", 3080}, {"Data/Bump.ShinePalette", 65536},
    {"Data/Scream.ShinePalette", 65536}, {"Data/Fish.paletteB", 3080},  {"Data/End.paletteB", 3080},
    {"Data/End.TransLUT", 256}};
const std::vector<std::pair<const char*, size_t>> kTolmennFiles = {
    {"Data/Ombra.ShinePalette", 65536}, {"Data/Quake.ShinePalette", 65536}, {"Data/Bump.ShinePalette", 65536},
    {"Data/ZELTLogo.ShinePalette", 65536}};

// Everything the data of one show covers.
struct Coverage {
    // Filled by scene after scene of a show and checked once at the end, so a feature needs to
    // turn up in just one of them.
    std::set<uint32_t> renderTypes, backgrounds, flareModes;
    std::set<std::string> keyChunks;
    bool sparkles = false, pivots = false, parents = false;
};

void ScanChunks(const std::vector<uint8_t>& b, Coverage& c) {
    // Starts behind the 12-byte IFF header. Adding 8 to pos, and not taking it from the size,
    // keeps the unsigned comparison right for an input shorter than a chunk header.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        std::string id(reinterpret_cast<const char*>(&b[pos]), 4);
        uint32_t size = uint32_t(b[pos + 4]) << 24 | uint32_t(b[pos + 5]) << 16 | uint32_t(b[pos + 6]) << 8 | b[pos + 7];
        if (id == "KEYF" || id == "FKEY" || id == "KEY2" || id == "ROTN" || id == "ROT2") c.keyChunks.insert(id);
        // The length leaves out the 8-byte chunk header and the pad byte after an odd body: size
        // 11 moves on by 20.
        pos += 8 + size + (size & 1);
    }
}

// Runs each test from inside a folder holding the show's generated files, because the scripts'
// names, such as "Data/Title.zelt", are relative. A show is built and written by the first test
// that needs it, and later tests in the same process reuse the folder.
class ShowData : public ::testing::TestWithParam<dg::Show> {
  protected:
    // Static, as googletest makes a new fixture object for each test and the folders have to
    // outlive it.
    static std::map<dg::Show, fs::path> dirs;
    fs::path dir;
    void SetUp() override {
        auto it = dirs.find(GetParam());
        if (it == dirs.end()) {
            dg::Output out;
            dg::BuildShow(GetParam(), out);
            fs::path d = zelt_test::ScratchDir() / (GetParam() == dg::Show::Karvelle ? "karvelle" : "tolmenn");
            for (auto& [name, data] : out.files) {
                fs::create_directories((d / name).parent_path());
                // The stream is a temporary, so the file is flushed and closed at the end of this
                // statement, before a test opens it.
                std::ofstream(d / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            }
            it = dirs.emplace(GetParam(), d).first;
        }
        dir = it->second;
        // Saved before the change of folder so that TearDown can go back; otherwise the working
        // folder would leak into the tests that follow.
        old = fs::current_path();
        fs::current_path(dir);
        XPK_Init();
    }
    void TearDown() override { fs::current_path(old); }
    fs::path old;
};
std::map<dg::Show, fs::path> ShowData::dirs;

// Gives null when the file can't be unpacked or holds no readable table. The caller owns the
// palette and releases it with ZELT_FreePalette.
ZELT_Palette* LoadPalette(const char* name) {
    auto* image = static_cast<uint8_t*>(XPK_UnPackFile(name));
    if (!image) return nullptr;
    // FileSize still holds the length of the image just unpacked; another unpack in between would
    // change it.
    uint32_t* table = ZELT_ReadPaletteTable(image, FileSize);
    ZELT_FreeVec(image);
    if (!table) return nullptr;
    ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table)}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_Palette* p = ZELT_AllocPalette(tags);
    ZELT_FreeVec(table);
    return p;
}

} // namespace

TEST_P(ShowData, EverySceneLoadsAndFitsItsScript) {
    const auto& needs = GetParam() == dg::Show::Karvelle ? kKarvelle : kTolmenn;
    Coverage cov;
    for (const SceneNeed& n : needs) {
        SCOPED_TRACE(n.scene);
        ZELT_Palette* pal = LoadPalette(n.palette);
        ASSERT_NE(pal, nullptr);
        // Unpacked after the palette, since both calls set the global FileSize, and the copy and
        // the tag list below need the scene's length.
        auto* image = static_cast<uint8_t*>(XPK_UnPackFile(n.scene));
        ASSERT_NE(image, nullptr);
        // ScanChunks works on the raw bytes, and the copy keeps them apart from the image that is
        // handed to the loader and then freed.
        std::vector<uint8_t> bytes(image, image + FileSize);
        ScanChunks(bytes, cov);
        int32_t status = 1;
        ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image)},
                               {ZELT_LS_LENGTH, FileSize},
                               {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                               {ZELT_LS_PALETTE, ZELT_TagPtr(pal)},
                               {ZELT_LS_FILEHOOK, ZELT_TagPtr(&FileHook)},
                               {ZELT_TAG_DONE, 0}};
        ZELT_Scene* s = ZELT_LoadScene(tags);
        ZELT_FreeVec(image);
        ASSERT_NE(s, nullptr);
        ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(s);
        ASSERT_NE(last, nullptr);
        // Key times are in ticks, 709379 to the second: a scene that must last 15 seconds needs
        // its last key at tick 10640685 or later.
        const double seconds = last->Time / 709379.0;
        EXPECT_GE(seconds, n.minSeconds);
        // Title.zelt is the one scene with an upper limit: its last key must fall between 35 and
        // 40 seconds.
        if (n.maxSeconds > 0) {
            EXPECT_LE(seconds, n.maxSeconds);
        }
        for (auto& [name, frames] : n.morphs) {
            // Walks the entity list to the first exact match, passing over entities without a
            // name. The walk ends on null if there is none, and the assertion then stops the test
            // before e is used.
            ZELT_Entity* e = s->FirstEntity;
            while (e && !(e->Name && std::string(e->Name) == name)) e = e->Next;
            ASSERT_NE(e, nullptr) << name;
            EXPECT_EQ(e->Type, ZELT_MORPHOBJECT) << name;
            EXPECT_GE(e->MorphFrameCount, frames) << name;
        }
        // The background kind sits in bits 8 and 9 of the flags: 0x0200 gives 2.
        cov.backgrounds.insert((s->SceneFlags >> 8) & 3);
        for (ZELT_Entity* e = s->FirstEntity; e; e = e->Next) {
            if (e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT) {
                // The low four bits are the render type; the higher ones are separate flags, such
                // as the sparkles tested next.
                cov.renderTypes.insert(e->RenderFlags & 15);
                // The flag alone doesn't count: there must be an effect to draw as well.
                if ((e->RenderFlags & ZELT_RF_SPARKLES) && e->SparkleEffect) cov.sparkles = true;
            }
            if (e->Parent) cov.parents = true;
            if (e->Parent && (e->Pivot[0] || e->Pivot[1] || e->Pivot[2] || e->Parent->Type == 0)) cov.pivots = true;
            if (e->Type == ZELT_LIGHT && e->FlareEffect) {
                // A flare is a linked list of elements. Each one adds its mode, the low two bits,
                // and must have come with its lookup table.
                for (ZELT_LEffectElement* el = e->FlareEffect->Elements; el; el = el->Next) {
                    cov.flareModes.insert(el->Mode & 3);
                    EXPECT_NE(el->LUT, nullptr);
                }
            }
        }
        // The scene was loaded with this palette, so it is freed first.
        ZELT_FreeScene(s);
        ZELT_FreePalette(pal);
    }
    // Across a show: the render types and features its scenes draw.
    if (GetParam() == dg::Show::Karvelle) {
        // Only karvelle has to show these render types and backgrounds; the flare modes, key
        // chunks, sparkles and parents below are asked of both shows.
        for (uint32_t t : {1u, 2u, 3u, 4u, 6u, 7u, 14u}) EXPECT_TRUE(cov.renderTypes.count(t)) << "render type " << t;
        for (uint32_t b : {0u, 1u, 2u}) EXPECT_TRUE(cov.backgrounds.count(b)) << "background " << b;
    }
    for (uint32_t m : {0u, 1u, 2u}) EXPECT_TRUE(cov.flareModes.count(m)) << "flare mode " << m;
    for (const char* c : {"KEYF", "FKEY", "KEY2", "ROTN", "ROT2"}) EXPECT_TRUE(cov.keyChunks.count(c)) << c;
    EXPECT_TRUE(cov.sparkles);
    EXPECT_TRUE(cov.parents);
}

TEST_P(ShowData, TablesHaveTheirSizesAndSomeFilesArePacked) {
    const auto& files = GetParam() == dg::Show::Karvelle ? kKarvelleFiles : kTolmennFiles;
    for (auto& [name, size] : files) {
        SCOPED_TRACE(name);
        void* data = XPK_UnPackFile(name);
        ASSERT_NE(data, nullptr);
        // This is the length after unpacking, so the sizes in the tables hold whether or not a
        // file is stored packed.
        EXPECT_EQ(FileSize, size);
        ZELT_FreeVec(data);
    }
    for (const std::string& name : dg::PackedFiles(GetParam())) {
        // Read as a plain file, because XPK_UnPackFile would hand back the contents and hide how
        // they are stored.
        std::ifstream in(name, std::ios::binary);
        // Zeroed, so a missing or too short file compares unequal to the magic and fails the test.
        char magic[4] = {};
        in.read(magic, 4);
        EXPECT_EQ(std::string(magic, 4), "XPKF") << name;
    }
}

TEST(DataGenerator, IsDeterministic) {
    for (const dg::Show show : {dg::Show::Karvelle, dg::Show::Tolmenn}) {
        dg::Output a, b;
        dg::BuildShow(show, a);
        dg::BuildShow(show, b);
        // The loop below visits only the names in a; equal counts are what rule out an extra file
        // in b.
        ASSERT_EQ(a.files.size(), b.files.size());
        for (auto& [name, data] : a.files) EXPECT_TRUE(data == b.files[name]) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, ShowData, ::testing::Values(dg::Show::Karvelle, dg::Show::Tolmenn),
                         [](const ::testing::TestParamInfo<dg::Show>& p) {
                             // Names the runs by show, as in
                             // Shows/ShowData.EverySceneLoadsAndFitsItsScript/karvelle; without
                             // this googletest would number them. It accepts only letters, digits
                             // and underscores here.
                             return p.param == dg::Show::Karvelle ? "karvelle" : "tolmenn";
                         });
