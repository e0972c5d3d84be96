// Scene file reader and writer: byte-exact round trips, the reader's handling of every chunk,
// malformed files, and failing allocations.
#include "zelt/colour.h"
#include "zelt/lighteffect.h"
#include "zelt/scenefile.h"
#include "zelt/texture.h"

#include <gtest/gtest.h>

#include "iff.h"
#include "scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds scene files chunk by chunk in the writer's layout.
struct File : iff::Builder {
    File() : Builder("ZELT") {}
};

// Serves 256 x 256 raw maps from memory, one pattern per name, and counts the calls.
// With a size other than 65536 it serves files of that many bytes (a user's damaged file).
struct MapServer {
    ZELT_Hook hook{Entry, this};
    int calls = 0;
    uint32_t size = 65536;
    static uintptr_t Entry(ZELT_Hook* h, void* object, void* message) {
        auto* self = static_cast<MapServer*>(h->h_Data);
        self->calls++;
        const char* name = static_cast<const char*>(object);
        auto* data = static_cast<uint8_t*>(ZELT_AllocVec(self->size + 1, 0));
        if (!data) return 0;
        for (uint32_t i = 0; i < self->size; ++i) data[i] = uint8_t(i * 7 + name[0]);
        if (message) *static_cast<uint32_t*>(message) = self->size;
        return reinterpret_cast<uintptr_t>(data);
    }
};

// A 256-colour palette with an octree: a grey ramp with pure red at pen 10 and white at 200
// (the octree never answers the last pen, also white).
struct Palette {
    ZELT_Palette* pal = nullptr;
    Palette() {
        std::vector<uint32_t> t(3 * 256 + 2);
        t[0] = 256u << 16;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i, g = i, b = i;
            if (i == 10) r = 255, g = 0, b = 0;
            if (i == 200) r = g = b = 255;
            t[1 + 3 * i] = r * 0x01010101u;
            t[2 + 3 * i] = g * 0x01010101u;
            t[3 + 3 * i] = b * 0x01010101u;
        }
        ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(t.data())},
                               {ZELT_PAL_OCTREE, 1},
                               {ZELT_TAG_DONE, 0}};
        pal = ZELT_AllocPalette(tags);
    }
    ~Palette() { ZELT_FreePalette(pal); }
};

ZELT_Scene* Load(const Bytes& image, ZELT_Hook* hook, ZELT_Palette* pal, int32_t* status,
                 bool withLength = true) {
    ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image.data())},
                           {ZELT_LS_FILEHOOK, ZELT_TagPtr(hook)},
                           {ZELT_LS_PALETTE, ZELT_TagPtr(pal)},
                           {ZELT_LS_STATUS, ZELT_TagPtr(status)},
                           {withLength ? ZELT_LS_LENGTH : ZELT_TAG_DONE, image.size()},
                           {ZELT_TAG_DONE, 0}};
    return ZELT_LoadScene(tags);
}

Bytes Save(ZELT_Scene* scene, size_t capacity = 1 << 22, uint32_t* count = nullptr) {
    Bytes out(capacity);
    int32_t status = 1;
    ZELT_TagItem tags[] = {{ZELT_SS_MEMORY, ZELT_TagPtr(out.data())},
                           {ZELT_SS_CAPACITY, capacity},
                           {ZELT_SS_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_TAG_DONE, 0}};
    uint32_t n = ZELT_SaveScene(scene, tags);
    if (count) *count = n;
    EXPECT_EQ(status, n ? 0 : -1);
    out.resize(n);
    return out;
}

void Key2(File& f, std::initializer_list<std::array<uint32_t, 4>> keys) {
    f.tag("KEY2").u32(uint32_t(keys.size() * 44));
    for (auto& k : keys) {
        f.u32(k[0]).u32(k[1]).u32(k[2]).u32(k[3]);
        f.u32(0x10000).u32(0x20000).u32(0xFFFF0000u);
        f.f32(0.5f).f32(-0.25f).f32(0.0f).u32(k[0] == 0 ? 1u : 2u);
    }
}

void Vertices(File& f, int n, int offset) {
    f.tag("VRTX").u32(uint32_t(n * 16));
    for (int i = 0; i < n; ++i)
        f.u32(uint32_t(i * 10 + offset)).u32(uint32_t(-i * 3)).u32(uint32_t(i * i)).u32(i == 1 ? 0x8004u : 0);
}

void Faces(File& f, std::initializer_list<std::array<uint32_t, 3>> corners) {
    f.tag("FACE").u32(uint32_t(corners.size() * 40));
    uint32_t k = 0;
    for (auto& c : corners) {
        f.u32(c[0]).u32(c[1]).u32(c[2]);
        for (int i = 0; i < 6; ++i) f.u32(k * 16 + uint32_t(i));
        f.u32(0x80000000u | k++);
    }
}

// A scene in the writer's own order with every entity kind and chunk form it writes: maps of
// every type (shared between objects), light effects of every mode (one unused effect is not
// written and so is absent here), a parent that comes later, a morph object of three frames.
Bytes FullScene() {
    File f;
    f.chunk("BACK", {1, 0x102030, 3});
    f.str("BMAP", "sky.raw");
    f.chunk("LTEF", {7}).str("LENM", "flare");
    f.chunk("LEEL", {0x20000, 0x10000, 0x8000, 0}).str("LEEN", "core").str("LEEM", "dot.raw");
    f.chunk("LEEL", {0x10000, 0x18000, 0x10000, 1}).str("LEEM", "ring.raw");
    f.chunk("LEEL", {0x8000, 0x10000, 0x4000, 2});
    f.chunk("LEEL", {0x4000, 0x10000, 0x4000, 3}).str("LEEN", "odd");
    f.chunk("LTEF", {0}).str("LENM", "sparkle");
    f.chunk("LEEL", {0x10000, 0x10000, 0x10000, 0}).str("LEEM", "dot.raw");

    f.chunk("ENTY", {1, 0x01000000}).str("NAME", "cube");
    f.chunk("POSN", {1, 2, 3}).chunk("ROT2", {0x10000, 0xFFFF0000u, 0x5A0000});
    Key2(f, {{0, 1, 2, 3}, {709379, 4, 5, 6}});
    f.str("PRNT", "pivot").chunk("PIVT", {5, 0, uint32_t(-5)});
    f.chunk("OBJT", {0x20000 | 0x100 | 7});
    Vertices(f, 4, 0);
    Faces(f, {{0, 1, 2}, {2, 3, 0}});
    f.chunk("COLR", {0x40FF8000});
    f.str("ENVR", "env.raw").str("TXTR", "wood.raw").str("TRNS", "mask.raw");
    f.str("SPRE", "sparkle").chunk("SPTR", {0x50000});

    f.chunk("ENTY", {2, 0x01000000}).str("NAME", "fish.mdl");
    f.chunk("POSN", {0, 0, 0}).chunk("ROT2", {0, 0, 0});
    f.chunk("MOBJ", {14, 3});
    Vertices(f, 3, 0), Vertices(f, 3, 100), Vertices(f, 3, 200);
    Faces(f, {{0, 1, 2}});
    f.chunk("COLR", {0});
    f.str("ENVR", "env.raw").str("TXTR", "wood.raw").str("BUMP", "bump.raw");
    f.chunk("SPTR", {0});

    f.chunk("ENTY", {3, 0}).str("NAME", "lamp");
    f.chunk("POSN", {0, 100, 0}).chunk("ROT2", {0, 0, 0});
    f.chunk("LGHT", {0x3FFFFFF}).str("LGTE", "flare");

    f.chunk("ENTY", {0, 0}).str("NAME", "pivot");
    f.chunk("POSN", {9, 9, 9}).chunk("ROT2", {0, 0, 0});

    f.chunk("ENTY", {666, 0}).str("NAME", "camera");
    f.chunk("POSN", {0, 0, uint32_t(-500)}).chunk("ROT2", {0, 0x100000, 0});
    Key2(f, {{0, 0, 0, uint32_t(-500)}});
    f.chunk("CMRA", {42});
    return f.done();
}

ZELT_Entity* Find(ZELT_Scene* s, const char* name) {
    for (ZELT_Entity* e = s->FirstEntity; e; e = e->Next)
        if (e->Name && std::strcmp(e->Name, name) == 0) return e;
    return nullptr;
}

int Count(const ZELT_Map* m) {
    int n = 0;
    for (; m; m = m->Next) ++n;
    return n;
}

class SceneFile : public ::testing::Test {
  protected:
    uint64_t live = 0;
    void SetUp() override { live = ZELT_AllocLiveBlocks(); }
    void TearDown() override { EXPECT_EQ(ZELT_AllocLiveBlocks(), live) << "blocks leaked"; }
};

} // namespace

TEST_F(SceneFile, LoadsEveryChunkIntoAResolvedScene) {
    Palette pal;
    ASSERT_NE(pal.pal, nullptr);
    MapServer maps;
    int32_t status = 1;
    const Bytes image = FullScene();
    ZELT_Scene* s = Load(image, &maps.hook, pal.pal, &status);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(status, 0);

    EXPECT_EQ(s->EntityCount, 4u);
    EXPECT_EQ((s->SceneFlags >> 8) & 3, 1u);
    EXPECT_EQ(s->BackColor, 0x102030u);
    EXPECT_EQ(s->BackMapRepeat, 3);
    ASSERT_NE(s->BackMap, nullptr);
    // sky, dot, ring, env, wood, mask, bump: each loaded once although dot, env and wood are
    // named twice.
    EXPECT_EQ(Count(s->MapList), 7);
    EXPECT_EQ(maps.calls, 7);

    ZELT_Entity* cube = Find(s, "cube");
    ZELT_Entity* fish = Find(s, "fish.mdl");
    ZELT_Entity* lamp = Find(s, "lamp");
    ZELT_Entity* pivot = Find(s, "pivot");
    ASSERT_TRUE(cube && fish && lamp && pivot);
    EXPECT_EQ(cube->Parent, pivot);
    EXPECT_EQ(cube->KeyFrameCount, 2u);
    ASSERT_NE(cube->KeyFrames, nullptr);
    EXPECT_EQ(cube->KeyFrames->Next->Time, 709379u);
    EXPECT_FLOAT_EQ(cube->KeyFrames->Tension, 0.5f);
    EXPECT_EQ(cube->Pivot[2], -5);
    EXPECT_EQ(cube->Faces[1].Corner[0], &cube->Vertices[2]);
    EXPECT_EQ(cube->Faces[1].Owner, cube);
    EXPECT_EQ(cube->Vertices[1].SparkleBits, 0x8004);
    EXPECT_EQ(cube->TextureMap, fish->TextureMap);
    EXPECT_NE(cube->TransLUT, nullptr); // type 7 with a palette
    ASSERT_NE(cube->SparkleEffect, nullptr);
    EXPECT_STREQ(cube->SparkleEffect->Name, "sparkle");

    EXPECT_EQ(fish->MorphFrameCount, 3u);
    EXPECT_EQ(fish->Vertices, fish->MorphVertices[0]);
    EXPECT_EQ(fish->MorphVertices[2][1].ObjX, 210);
    EXPECT_EQ(fish->Faces[0].Corner[2], &fish->MorphVertices[0][2]);
    EXPECT_EQ(fish->FaceIndices[2], 2u);

    ASSERT_NE(lamp->FlareEffect, nullptr);
    // Elements come out sorted by position, largest first, with the tables of their modes;
    // mode 3 gets none.
    int32_t last = INT32_MAX;
    int n = 0;
    for (ZELT_LEffectElement* el = lamp->FlareEffect->Elements; el; el = el->Next, ++n) {
        EXPECT_LE(el->Position, last);
        last = el->Position;
        if ((el->Mode & 3) == 3)
            EXPECT_EQ(el->LUT, nullptr);
        else
            ASSERT_NE(el->LUT, nullptr);
    }
    EXPECT_EQ(n, 4);
    EXPECT_EQ(s->Camera->CameraValue, 42u);
    EXPECT_STREQ(s->Camera->Name, "camera");
    EXPECT_NE(s->DeepBuffer, nullptr);
    EXPECT_EQ(ZELT_WireColor, 200);
    EXPECT_EQ(ZELT_FillColor, 10);
    ZELT_FreeScene(s);
}

// A map file the hook says is short (empty, or a few bytes of something that is no picture) is
// not read as 65536 raw pens past its end: the scene does not load.
TEST_F(SceneFile, ShortMapFromTheHookFailsTheLoad) {
    Palette pal;
    for (uint32_t size : {0u, 1u, 100u}) {
        SCOPED_TRACE(size);
        MapServer maps;
        maps.size = size;
        int32_t status = 0;
        EXPECT_EQ(Load(FullScene(), &maps.hook, pal.pal, &status), nullptr);
        EXPECT_EQ(status, -1);
        EXPECT_GT(maps.calls, 0);
    }
}

TEST_F(SceneFile, SaveOfALoadGivesTheSameBytesInMemoryAndInAFile) {
    Palette pal;
    MapServer maps;
    int32_t status = 1;
    const Bytes image = FullScene();
    ZELT_Scene* s = Load(image, &maps.hook, pal.pal, &status);
    ASSERT_NE(s, nullptr);
    uint32_t count = 0;
    Bytes again = Save(s, 1 << 20, &count);
    EXPECT_EQ(count, image.size());
    EXPECT_TRUE(again == image) << "the written scene differs from the file it was read from";

    const std::string path = zelt_test::Scratch("scene.zelt").string();
    ZELT_TagItem tags[] = {{ZELT_SS_NAME, ZELT_TagPtr(path.c_str())}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_SaveScene(s, tags), count);
    std::ifstream in(path, std::ios::binary);
    Bytes fromFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fromFile == image);

    // The same file loads by name too.
    ZELT_TagItem byName[] = {{ZELT_LS_NAME, ZELT_TagPtr(path.c_str())},
                             {ZELT_LS_FILEHOOK, ZELT_TagPtr(&maps.hook)},
                             {ZELT_TAG_DONE, 0}};
    ZELT_Scene* t = ZELT_LoadScene(byName);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->EntityCount, 4u);
    ZELT_FreeScene(t);
    ZELT_FreeScene(s);
}

TEST_F(SceneFile, WriterLeavesOutUnusedEffectsAndRespectsCapacity) {
    MapServer maps;
    int32_t status = 1;
    File f;
    f.chunk("BACK", {0, 0, 0});
    f.chunk("LTEF", {1}).str("LENM", "unused");
    f.chunk("ENTY", {666, 0}).chunk("POSN", {0, 0, 0}).chunk("ROT2", {0, 0, 0});
    f.chunk("CMRA", {0});
    const Bytes image = f.done();
    ZELT_Scene* s = Load(image, &maps.hook, nullptr, &status);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->LightEffects, nullptr);
    uint32_t count = 0;
    Bytes out = Save(s, 4096, &count);
    // The unused effect's LTEF (12 bytes) and LENM (16 bytes) are gone.
    EXPECT_EQ(out.size(), image.size() - 28);
    // One byte short of room: the save fails instead of overrunning.
    Save(s, out.size() - 1, &count);
    EXPECT_EQ(count, 0u);
    ZELT_FreeScene(s);
}

TEST_F(SceneFile, ReaderEdgeCases) {
    MapServer maps;
    int32_t status = 1;
    {
        // Camera only; an odd unknown chunk is skipped with its pad byte; ROTN in whole degrees;
        // KEYF keys become linear.
        File f;
        f.chunk("BACK", {2, 0xFFFFFF, 1});
        f.tag("JUNK").u32(5).u32(0x01020304).b.push_back(5);
        f.b.push_back(0);
        f.chunk("ENTY", {666, 3}).chunk("ROTN", {45, 90, 180});
        f.tag("KEYF").u32(32).u32(100).u32(1).u32(2).u32(3).u32(1).u32(2).u32(3).u32(0);
        ZELT_Scene* s = Load(f.done(), &maps.hook, nullptr, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->EntityCount, 0u);
        EXPECT_EQ(s->Camera->Heading, 0x2D0000);
        EXPECT_EQ(s->Camera->Pitch, 0x5A0000);
        EXPECT_EQ(s->Camera->Bank, 0xB40000);
        EXPECT_EQ(s->Camera->EntityFlags, 3u);
        ASSERT_NE(s->Camera->KeyFrames, nullptr);
        EXPECT_EQ(s->Camera->KeyFrames->KeyFlags, ZELT_KF_LINEAR);
        EXPECT_EQ(s->Camera->KeyFrames->Heading, 0x10000);
        ZELT_FreeScene(s);
    }
    {
        // No ENTY 666 still gives a camera; COLR and SPTR in a light change nothing.
        File f;
        f.chunk("ENTY", {3, 0}).chunk("COLR", {0xFF}).chunk("SPTR", {5});
        ZELT_Scene* s = Load(f.done(), &maps.hook, nullptr, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Camera->Type, ZELT_CAMERA);
        EXPECT_EQ(s->FirstEntity->Color, 0u);
        EXPECT_EQ(s->FirstEntity->SparkleAngle, 0);
        ZELT_FreeScene(s);
    }
    {
        // Without a palette: no tint table, no element tables.
        File f;
        f.chunk("LTEF", {0}).str("LENM", "fx").chunk("LEEL", {0, 0, 0, 0});
        f.chunk("ENTY", {1, 0}).chunk("OBJT", {1});
        f.chunk("ENTY", {3, 0}).str("LGTE", "fx");
        ZELT_Scene* s = Load(f.done(), &maps.hook, nullptr, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FirstEntity->TransLUT, nullptr);
        EXPECT_EQ(s->LightEffects->Elements->LUT, nullptr);
        ZELT_FreeScene(s);
    }
    // A morph object with fewer sets than declared loads, however few it has; its empty slots
    // are released untouched, and written back the file loads again as it was.
    struct Sparse {
        uint32_t declared, sets;
    };
    for (const Sparse& m : {Sparse{3, 1}, Sparse{200, 2}, Sparse{ZELT_MORPH_MAXFRAMES, 1}}) {
        SCOPED_TRACE(m.declared);
        File f;
        f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, m.declared});
        for (uint32_t i = 0; i < m.sets; ++i) Vertices(f, 3, int(i));
        Faces(f, {{0, 1, 2}});
        ZELT_Scene* s = Load(f.done(), &maps.hook, nullptr, &status);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FirstEntity->MorphVertices[m.sets], nullptr);
        EXPECT_EQ(s->FirstEntity->Vertices, s->FirstEntity->MorphVertices[0]);
        Bytes out = Save(s);
        ZELT_Scene* t = Load(out, &maps.hook, nullptr, &status);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->FirstEntity->MorphFrameCount, m.declared);
        EXPECT_NE(t->FirstEntity->MorphVertices[m.sets - 1], nullptr);
        EXPECT_EQ(Save(t), out);
        ZELT_FreeScene(t);
        ZELT_FreeScene(s);
    }
}

// Maps as a file system gives them to the file hook: whole, empty, 1 byte, short, longer, or
// not at all. The hook hands over a block of the file's length plus 512 zero bytes, as the
// programs' loader does, and stores the length, 0 for an empty file. What it does not deliver
// is not loaded by name behind its back, though a file of that name exists.
TEST_F(SceneFile, MapsComeOnlyFromTheHookAtTheLengthItGives) {
    struct Disk {
        std::map<std::string, Bytes> files;
        ZELT_Hook hook{Entry, this};
        static uintptr_t Entry(ZELT_Hook* h, void* object, void* message) {
            auto* self = static_cast<Disk*>(h->h_Data);
            auto it = self->files.find(static_cast<const char*>(object));
            if (message) *static_cast<uint32_t*>(message) = 0;
            if (it == self->files.end()) return 0;
            auto* d = static_cast<uint8_t*>(ZELT_AllocVec(it->second.size() + 512, ZELT_MEMF_CLEAR));
            if (!d) return 0;
            if (!it->second.empty()) std::memcpy(d, it->second.data(), it->second.size());
            if (message) *static_cast<uint32_t*>(message) = uint32_t(it->second.size());
            return ZELT_TagPtr(d);
        }
    } disk;
    const std::string onDisk = zelt_test::Scratch("refused.raw").string();
    {
        std::ofstream out(onDisk, std::ios::binary);
        out << std::string(ZELT_RAWMAP_BYTES, '\x05');
    }
    disk.files["whole.raw"] = Bytes(ZELT_RAWMAP_BYTES, 9);
    disk.files["longer.raw"] = Bytes(ZELT_RAWMAP_BYTES + 3, 9);
    disk.files["empty.raw"] = Bytes();
    disk.files["one.raw"] = Bytes(1, 9);
    disk.files["short.raw"] = Bytes(ZELT_RAWMAP_BYTES - 1, 9);
    struct Case {
        std::string name;
        bool loads;
    };
    const Case cases[] = {{"whole.raw", true}, {"longer.raw", true},  {"empty.raw", false},
                          {"one.raw", false},  {"short.raw", false}, {onDisk, false}};
    for (const Case& c : cases) {
        for (const char* chunk : {"TXTR", "BUMP", "BMAP"}) {
            SCOPED_TRACE(c.name + " in " + chunk);
            File f;
            if (std::strcmp(chunk, "BMAP") == 0) f.str("BMAP", c.name.c_str());
            f.chunk("ENTY", {1, 0}).chunk("OBJT", {14});
            if (std::strcmp(chunk, "BMAP") != 0) f.str(chunk, c.name.c_str());
            int32_t status = 1;
            ZELT_Scene* s = Load(f.done(), &disk.hook, nullptr, &status);
            EXPECT_EQ(s != nullptr, c.loads);
            EXPECT_EQ(status, c.loads ? 0 : -1);
            if (s) {
                // A constant picture: pen 9 in a colour map, no displacement in a bump map.
                EXPECT_EQ(s->MapList->Origin[0], std::strcmp(chunk, "BUMP") == 0 ? 0 : 0x0909);
            }
            ZELT_FreeScene(s);
        }
    }
}

TEST_F(SceneFile, SavingAMorphObjectLeavesItAtFrameZero) {
    MapServer maps;
    int32_t status = 1;
    File f;
    f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, 3});
    Vertices(f, 3, 0), Vertices(f, 3, 1), Vertices(f, 3, 2);
    Faces(f, {{2, 1, 0}});
    ZELT_Scene* s = Load(f.done(), &maps.hook, nullptr, &status);
    ASSERT_NE(s, nullptr);
    Bytes atZero = Save(s);
    ZELT_SetMorphObjectSequence(s->FirstEntity, 2);
    EXPECT_EQ(Save(s), atZero);
    EXPECT_EQ(s->FirstEntity->MorphFrame, 0u);
    ZELT_FreeScene(s);
}

// Each file breaks one rule; each load fails with status -1 and leaves nothing allocated.
TEST_F(SceneFile, MalformedFilesFailCleanly) {
    struct Case {
        const char* what;
        Bytes image;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, File f) { cases.push_back({what, f.done()}); };
    {
        File f;
        f.chunk("ENTY", {1, 0}).chunk("OBJT", {0});
        Vertices(f, 3, 0);
        Faces(f, {{0, 1, 3}});
        add("corner index at the vertex count", f);
    }
    {
        File f;
        f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, 1});
        Vertices(f, 3, 0), Vertices(f, 3, 0);
        add("VRTX beyond the morph frame count", f);
    }
    {
        File f;
        f.chunk("ENTY", {2, 0});
        Vertices(f, 3, 0);
        add("VRTX before MOBJ", f);
    }
    {
        File f;
        f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, 2});
        Vertices(f, 3, 0), Vertices(f, 2, 0);
        add("morph frames of different sizes", f);
    }
    {
        File f;
        f.chunk("ENTY", {3, 0});
        Vertices(f, 3, 0);
        add("VRTX in a light", f);
    }
    {
        File f;
        f.chunk("ENTY", {0, 0});
        Faces(f, {{0, 0, 0}});
        add("FACE in a plain entity", f);
    }
    {
        File f;
        f.chunk("LTEF", {0}).str("LENM", "fx").chunk("ENTY", {3, 0}).str("SPRE", "fx");
        add("SPRE in a light", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0});
        Faces(f, {{0, 0, 0}});
        add("FACE without VRTX", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0});
        Vertices(f, 3, 0);
        f.chunk("ENTY", {1, 0});
        Faces(f, {{0, 1, 2}});
        add("FACE indexing the previous object's vertices", f);
    }
    {
        File f;
        f.tag("BACK").u32(8).u32(0).u32(0);
        add("fixed chunk smaller than its layout", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).tag("VRTX").u32(20);
        for (int i = 0; i < 5; ++i) f.u32(0);
        add("record chunk not a multiple of its record", f);
    }
    {
        File f;
        f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, 0x40000000});
        add("absurd frame count", f);
    }
    {
        File f;
        f.chunk("ENTY", {2, 0}).chunk("MOBJ", {0, ZELT_MORPH_MAXFRAMES + 1});
        Vertices(f, 3, 0);
        add("frame count above the limit", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).tag("NAME").u32(4).tag("abcd");
        add("string without a NUL", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).tag("POSN").u32(0x7FFFFFF0).u32(1);
        add("chunk running past the form", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).str("PRNT", "nobody");
        add("unresolved parent", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).str("SPRE", "nothing");
        add("unresolved sparkle effect", f);
    }
    {
        File f;
        f.chunk("ENTY", {3, 0}).str("ENVR", "env.raw");
        add("ENVR in a light", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).chunk("LGHT", {0});
        add("LGHT in an object", f);
    }
    {
        File f;
        f.str("LENM", "x");
        add("LENM before LTEF", f);
    }
    {
        File f;
        f.chunk("LTEF", {0}).str("LEEN", "x");
        add("LEEN before LEEL", f);
    }
    {
        File f;
        f.chunk("OBJT", {0});
        add("entity chunk before any ENTY", f);
    }
    {
        File f;
        f.chunk("ENTY", {1, 0}).chunk("OBJT", {0});
        Vertices(f, 3, 0), Vertices(f, 3, 0);
        add("second VRTX in an object", f);
    }
    {
        File f;
        f.str("BMAP", "sky.raw");
        Bytes b = f.done();
        b[8] = 'X';
        cases.push_back({"form type not ZELT", b});
    }

    MapServer maps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        EXPECT_EQ(Load(c.image, &maps.hook, nullptr, &status), nullptr);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }

    // A truncated image with its length: every cut fails without reading past it.
    Bytes full = FullScene();
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        Bytes part(full.begin(), full.begin() + long(cut));
        int32_t status = 0;
        ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(part.data())},
                               {ZELT_LS_LENGTH, part.size()},
                               {ZELT_LS_FILEHOOK, ZELT_TagPtr(&maps.hook)},
                               {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                               {ZELT_TAG_DONE, 0}};
        EXPECT_EQ(ZELT_LoadScene(tags), nullptr) << cut;
        EXPECT_EQ(status, -1);
    }
    {
        // The length ends right after an odd chunk, where its pad byte would be, and the form
        // goes on: the bytes past the length (a valid rest of the file here) are not read.
        File f;
        f.tag("JUNK").u32(5).u32(0x01020304).b.push_back(5);
        const size_t cut = f.b.size();
        f.b.push_back(0);
        f.chunk("ENTY", {1, 0}).str("NAME", "beyond");
        Bytes image = f.done();
        int32_t status = 0;
        ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image.data())},
                               {ZELT_LS_LENGTH, cut},
                               {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                               {ZELT_TAG_DONE, 0}};
        ZELT_Scene* s = ZELT_LoadScene(tags);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(status, -1);
        ZELT_FreeScene(s);
    }
    int32_t status = 0;
    ZELT_TagItem none[] = {{ZELT_LS_STATUS, ZELT_TagPtr(&status)}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadScene(none), nullptr);
    EXPECT_EQ(status, -1);
    ZELT_TagItem missing[] = {{ZELT_LS_NAME, ZELT_TagPtr("/nonexistent/x.zelt")}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadScene(missing), nullptr);
    ZELT_FreeScene(nullptr);
}

TEST_F(SceneFile, EveryFailingAllocationLeavesNothingBehind) {
    Palette pal;
    MapServer maps;
    const Bytes image = FullScene();
    const uint64_t before = ZELT_AllocLiveBlocks();
    int failures = 0;
    for (uint32_t n = 1; n < 100000; ++n) {
        int32_t status = 1;
        ZELT_AllocFailAfter(n);
        ZELT_Scene* s = Load(image, &maps.hook, pal.pal, &status);
        ZELT_AllocFailAfter(0);
        if (s) {
            ZELT_FreeScene(s);
            break; // the n-th allocation lies past the end of the load
        }
        ++failures;
        EXPECT_EQ(status, -1);
        ASSERT_EQ(ZELT_AllocLiveBlocks(), before) << "allocation " << n;
    }
    EXPECT_GT(failures, 50);
}

// The depth buffers are the load's last two allocations: when either cannot be made the load
// fails like any other shortage, rather than hand out a scene that cannot be drawn.
TEST_F(SceneFile, DepthBuffersThatCannotBeMadeFailTheLoad) {
    Palette pal;
    MapServer maps;
    const Bytes image = FullScene();
    const uint64_t before = ZELT_AllocLiveBlocks();
    const uint64_t callsBefore = ZELT_AllocCalls();
    ZELT_Scene* whole = Load(image, &maps.hook, pal.pal, nullptr);
    const auto calls = static_cast<uint32_t>(ZELT_AllocCalls() - callsBefore);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole->DeepBuffer, nullptr);
    ASSERT_NE(whole->FlareBuffer, nullptr);
    ZELT_FreeScene(whole);
    for (uint32_t n : {calls - 1, calls}) {
        int32_t status = 1;
        ZELT_AllocFailAfter(n);
        ZELT_Scene* s = Load(image, &maps.hook, pal.pal, &status);
        ZELT_AllocFailAfter(0);
        EXPECT_EQ(s, nullptr) << "allocation " << n << " of " << calls;
        EXPECT_EQ(status, -1);
        ZELT_FreeScene(s);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), before);
    }
}

TEST_F(SceneFile, IsZELTReadsOnlyTheHeader) {
    Bytes image = File().done();
    int32_t status = 1;
    ZELT_TagItem tags[] = {{ZELT_ISZ_MEMORY, ZELT_TagPtr(image.data())},
                           {ZELT_ISZ_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_IsZELT(tags), 1);
    EXPECT_EQ(status, 0);
    image[9] = 'X';
    EXPECT_EQ(ZELT_IsZELT(tags), 0);
    EXPECT_EQ(status, 0);
    ZELT_TagItem missing[] = {{ZELT_ISZ_NAME, ZELT_TagPtr("/nonexistent/x.zelt")},
                              {ZELT_ISZ_STATUS, ZELT_TagPtr(&status)},
                              {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_IsZELT(missing), 0);
    EXPECT_EQ(status, -1);
}

// Every reader that opens a file by name refuses a named pipe at once instead of waiting for a
// writer (the child is killed if it waits).
TEST(ReadersByName, RefuseAPipeWithoutWaiting) {
    const std::string pipe = zelt_test::Scratch("pipe").string();
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const uintptr_t name = ZELT_TagPtr(pipe.c_str());
    struct Reader {
        const char* what;
        bool (*refuses)(uintptr_t name);
    };
    const Reader readers[] = {
        {"scene", [](uintptr_t n) {
             ZELT_TagItem t[] = {{ZELT_LS_NAME, n}, {ZELT_TAG_DONE, 0}};
             return ZELT_LoadScene(t) == nullptr;
         }},
        {"scene header", [](uintptr_t n) {
             int32_t status = 0;
             ZELT_TagItem t[] = {{ZELT_ISZ_NAME, n}, {ZELT_ISZ_STATUS, ZELT_TagPtr(&status)}, {ZELT_TAG_DONE, 0}};
             return ZELT_IsZELT(t) == 0 && status == -1;
         }},
        {"map", [](uintptr_t n) {
             ZELT_TagItem t[] = {{ZELT_MAP_NAME, n}, {ZELT_TAG_DONE, 0}};
             return ZELT_LoadMap(t) == nullptr;
         }},
        {"light effect", [](uintptr_t n) {
             ZELT_TagItem t[] = {{ZELT_LELOAD_NAME, n}, {ZELT_TAG_DONE, 0}};
             return ZELT_LoadLightEffect(t) == nullptr;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(
            {
                alarm(10);
                std::_Exit(r.refuses(name) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
