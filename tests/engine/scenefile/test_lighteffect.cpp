// Light effects: records, element order, the file writer's exact bytes, reading back, and
// malformed or failing loads.
#include "zelt/colour.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

#include <gtest/gtest.h>

#include "iff.h"
#include "scratch.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using iff::Bytes;
using iff::Chunk;
using iff::Put32;
using iff::Str;
using iff::Words;

// A light-effect file of the given chunks (FORM size from them unless overridden).
Bytes File(const std::vector<Bytes>& chunks, int64_t size = -1) {
    // A size of -1 stands for the real one; the malformed cases pass a false size here to make the
    // FORM disagree with its contents.
    return iff::Form("ZELT", chunks, size);
}
Bytes Leel(int32_t pos, int32_t scale, int32_t level, uint32_t mode) {
    // Four 32-bit words make 16 data bytes, 24 with the chunk header. Negative values travel as
    // their 32-bit pattern.
    return Chunk("LEEL", Words({static_cast<uint32_t>(pos), static_cast<uint32_t>(scale),
                                static_cast<uint32_t>(level), mode}));
}

std::vector<const ZELT_LightEffect*> Effects(const ZELT_LightEffect* e) {
    std::vector<const ZELT_LightEffect*> v;
    // Flattening the chain lets a test assert its length before it indexes an entry.
    for (; e; e = e->Next) v.push_back(e);
    return v;
}
std::vector<int32_t> Positions(const ZELT_LightEffect* e) {
    std::vector<int32_t> v;
    // List order is kept, so the result shows the order the sort left behind.
    for (const ZELT_LEffectElement* el = e->Elements; el; el = el->Next) v.push_back(el->Position);
    return v;
}

// Carries both answers of a load, since the loader returns the list but writes the status through
// a pointer.
struct Loaded {
    ZELT_LightEffect* list;
    int32_t status;
};
Loaded LoadImage(const Bytes& image, ZELT_Scene* scene = nullptr, ZELT_Hook* hook = nullptr,
                 const ZELT_Palette* palette = nullptr) {
    // The status starts at 5, which is neither success (0) nor failure (-1), so a load that never
    // writes it is noticed.
    Loaded r{nullptr, 5};
    // Scene, hook and palette tags are present even when null, so these tests depend on a zero
    // value counting as not given.
    ZELT_TagItem tags[] = {{ZELT_LELOAD_IMAGE, ZELT_TagPtr(image.data())},
                           {ZELT_LELOAD_IMAGESIZE, image.size()},
                           {ZELT_LELOAD_STATUS, ZELT_TagPtr(&r.status)},
                           {ZELT_LELOAD_SCENE, ZELT_TagPtr(scene)},
                           {ZELT_LELOAD_HOOK, ZELT_TagPtr(hook)},
                           {ZELT_LELOAD_PALETTE, ZELT_TagPtr(palette)},
                           {ZELT_TAG_DONE, 0}};
    r.list = ZELT_LoadLightEffect(tags);
    return r;
}

Bytes Save(const ZELT_LightEffect* e, size_t capacity = 4096, int32_t* status = nullptr) {
    // The 0xCC fill exposes bytes that the writer counts but does not set: a pad byte left alone
    // would compare as 0xCC, not 0. The 16 extra bytes lie beyond the capacity the writer is told.
    Bytes out(capacity + 16, 0xCC);
    ZELT_TagItem tags[] = {{ZELT_LESAVE_BUFFER, ZELT_TagPtr(out.data())},
                           {ZELT_LESAVE_CAPACITY, capacity},
                           {ZELT_LESAVE_STATUS, ZELT_TagPtr(status)},
                           {ZELT_TAG_DONE, 0}};
    const uint32_t n = ZELT_SaveLightEffect(e, tags);
    // A failed save returns 0, so the caller gets an empty vector.
    out.resize(n);
    return out;
}

// Releases what a load without a scene gave the caller.
void FreeOwned(ZELT_LightEffect* list) {
    // Maps and tables go first, because the elements hold the only pointers to them and freeing
    // the effects does not release maps. Use this only for loads without a scene: there each
    // element has its own map, while a map shared by name would be freed twice.
    for (ZELT_LightEffect* e = list; e; e = e->Next)
        for (ZELT_LEffectElement* el = e->Elements; el; el = el->Next) {
            ZELT_FreeMap(el->Map);
            ZELT_FreeLUT(el->LUT, nullptr);
        }
    const ZELT_TagItem all[] = {{ZELT_LEFREE_ALL, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLightEffect(list, all);
}

void FreeSceneLists(ZELT_Scene& s) {
    const ZELT_TagItem all[] = {{ZELT_LEFREE_ALL, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLightEffect(s.LightEffects, all);
    // The scene owns its maps and tables, so each is freed once from the scene's list, however
    // many elements pointed at it. The next pointer is read before the record goes.
    for (ZELT_Map* m = s.MapList; m;) {
        ZELT_Map* next = m->Next;
        ZELT_FreeMap(m);
        m = next;
    }
    for (ZELT_LUT* l = s.LUTList; l;) {
        ZELT_LUT* next = l->Next;
        ZELT_FreeLUT(l, HardFreeTagList);
        l = next;
    }
    // Clearing the scene leaves no pointer to the freed lists.
    s = ZELT_Scene{};
}

// A file hook over named in-memory files: returns an engine copy and stores its length.
struct Files {
    // Maps a file name to its contents; a name that is absent makes the hook refuse the request.
    std::map<std::string, Bytes> files;
    int calls = 0;
    bool storeLength = true;
};
uintptr_t FileHookEntry(ZELT_Hook* hook, void* object, void* message) {
    auto* f = static_cast<Files*>(hook->h_Data);
    // Requests are counted before the lookup, so refused ones count too. Tests use this to see
    // whether a map was loaded again or shared.
    ++f->calls;
    auto it = f->files.find(static_cast<const char*>(object));
    if (it == f->files.end()) return 0;
    // The copy comes from the engine allocator because the loader releases it; the live-block
    // checks would show it otherwise. The extra byte keeps the request above zero, since a
    // zero-byte request returns null even when memory is available.
    auto* d = static_cast<uint8_t*>(ZELT_AllocVec(it->second.size() + 1, 0));
    if (!d) return 0;
    std::memcpy(d, it->second.data(), it->second.size());
    if (message && f->storeLength)
        *static_cast<uint32_t*>(message) = static_cast<uint32_t>(it->second.size());
    return ZELT_TagPtr(d);
}

// Builds a palette of 256 greys. The table is one header word with the count in its upper half,
// three words per colour, and a last word left at zero: 2 + 768 words.
ZELT_Palette* GreyPalette() {
    std::vector<uint32_t> table(2 + 3 * 256);
    table[0] = 256u << 16;
    // The multiplication repeats the 8-bit level in all four bytes, so level 0x80 becomes
    // 0x80808080 and 255 becomes the full 0xFFFFFFFF.
    for (uint32_t i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) table[1 + 3 * i + c] = i * 0x01010101u;
    ZELT_TagItem tags[] = {
        {ZELT_PAL_TABLE, ZELT_TagPtr(table.data())}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    return ZELT_AllocPalette(tags);
}

} // namespace

TEST(LightEffectRecords, AllocLinkAndFree) {
    // The closing check compares with this count, so a lost name or element shows up as a leak.
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_Scene scene{};
    ZELT_TagItem a[] = {{ZELT_LE_NAME, ZELT_TagPtr("flare")},
                        {ZELT_LE_SCENE, ZELT_TagPtr(&scene)},
                        {ZELT_TAG_DONE, 0}};
    ZELT_LightEffect* e1 = ZELT_AllocLightEffect(a);
    ZELT_LightEffect* e2 = ZELT_AllocLightEffect(a);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    EXPECT_STREQ(e1->Name, "flare");
    // The same tags were used twice, so this shows that a new effect is appended at the end of the
    // scene's list and not put in front.
    EXPECT_EQ(scene.LightEffects, e1);
    EXPECT_EQ(e1->Next, e2);
    EXPECT_EQ(e1->Elements, nullptr);

    ZELT_LEffectElement* d = ZELT_AllocLEffectElement(nullptr);
    ASSERT_NE(d, nullptr);
    // Position, Scale and Level default to 1.0 in 16.16 fixed point.
    EXPECT_EQ(d->Position, 0x10000);
    EXPECT_EQ(d->Scale, 0x10000);
    EXPECT_EQ(d->Level, 0x10000);
    EXPECT_EQ(d->Mode, 0u);
    EXPECT_EQ(d->Name, nullptr);
    EXPECT_EQ(d->LUT, nullptr);
    ZELT_FreeLEffectElement(d, nullptr);

    // The map lives on the stack, so elements may only borrow it: freeing an element or its effect
    // must leave the map alone.
    ZELT_Map map{};
    ZELT_TagItem el[] = {{ZELT_LEE_NAME, ZELT_TagPtr("ring")},
                         {ZELT_LEE_MAP, ZELT_TagPtr(&map)},
                         {ZELT_LEE_POSITION, ZELT_TagInt(-0x8000)},
                         {ZELT_LEE_SCALE, 3},
                         {ZELT_LEE_LEVEL, 4},
                         {ZELT_LEE_MODE, 2},
                         {ZELT_LEE_EFFECT, ZELT_TagPtr(e1)},
                         {ZELT_TAG_DONE, 0}};
    ZELT_LEffectElement* x = ZELT_AllocLEffectElement(el);
    ZELT_LEffectElement* y = ZELT_AllocLEffectElement(el);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(e1->Elements, x);
    EXPECT_EQ(x->Next, y);
    EXPECT_STREQ(y->Name, "ring");
    EXPECT_EQ(y->Map, &map);
    EXPECT_EQ(y->Position, -0x8000);
    EXPECT_EQ(y->Mode, 2u);

    // The name cannot be copied: null, nothing linked.
    ZELT_AllocFailAfter(2);
    EXPECT_EQ(ZELT_AllocLEffectElement(el), nullptr);
    ZELT_AllocFailAfter(2);
    EXPECT_EQ(ZELT_AllocLightEffect(a), nullptr);
    // Zero switches the forced failure off, so it cannot reach later allocations.
    ZELT_AllocFailAfter(0);
    EXPECT_EQ(y->Next, nullptr);
    EXPECT_EQ(e2->Next, nullptr);

    // Without the chain flag only the first effect goes; with it, all that follow.
    ZELT_FreeLightEffect(nullptr, nullptr);
    ZELT_FreeLEffectElement(nullptr, nullptr);
    // The link must be read before e1 is freed. The elements x and y go with e1, as they hang from
    // its list.
    ZELT_LightEffect* rest = e1->Next;
    ZELT_FreeLightEffect(e1, nullptr);
    const ZELT_TagItem all[] = {{ZELT_LEFREE_ALL, 0x10001}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLightEffect(rest, all);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST(LightEffectSort, DescendingPositionStable) {
    // The effect is on the stack, so at the end only its elements are freed, never the effect
    // itself.
    ZELT_LightEffect e{};
    ZELT_SortLEffectElements(&e);
    EXPECT_EQ(e.Elements, nullptr);
    ZELT_SortLEffectElements(nullptr);

    // The list holds both ends of the 32-bit range, where comparing by subtraction would overflow
    // and misplace them. The minimum is written as -0x7FFFFFFF - 1 so that the expression stays an
    // int.
    const int32_t pos[] = {0x8000,  0x20000,    0x10000,        -0x30000,
                           0x10000, 0x7FFFFFFF, -0x7FFFFFFF - 1};
    // Creation order is kept here because positions alone cannot tell the two elements at 0x10000
    // apart: they are made[2] and made[4].
    std::vector<ZELT_LEffectElement*> made;
    for (int32_t p : pos) {
        ZELT_TagItem t[] = {{ZELT_LEE_POSITION, ZELT_TagInt(p)},
                            {ZELT_LEE_EFFECT, ZELT_TagPtr(&e)},
                            {ZELT_TAG_DONE, 0}};
        made.push_back(ZELT_AllocLEffectElement(t));
    }
    ZELT_SortLEffectElements(&e);
    EXPECT_EQ(Positions(&e), (std::vector<int32_t>{0x7FFFFFFF, 0x20000, 0x10000, 0x10000, 0x8000,
                                                   -0x30000, -0x7FFFFFFF - 1}));
    // The two equal positions keep their order.
    EXPECT_EQ(e.Elements->Next->Next, made[2]);
    EXPECT_EQ(e.Elements->Next->Next->Next, made[4]);
    ZELT_FreeLEffectElement(e.Elements, FreeLightEffectTags);
}

// An effect without a name whose one element has neither name nor map: header 12, LTEF 12,
// LEEL 24; the FORM size is 40.
TEST(LightEffectSave, SmallestFileIsFortyEightBytes) {
    ZELT_LightEffect e{};
    // Four different bytes, with the top bit set, reveal a wrong byte order or a sign problem in
    // the written word.
    e.EffectValue = 0xDEADBEEF;
    ZELT_TagItem t[] = {{ZELT_LEE_POSITION, 0x18000},       {ZELT_LEE_SCALE, 0x20000},
                        {ZELT_LEE_LEVEL, 0x4000},           {ZELT_LEE_MODE, 1},
                        {ZELT_LEE_EFFECT, ZELT_TagPtr(&e)}, {ZELT_TAG_DONE, 0}};
    ASSERT_NE(ZELT_AllocLEffectElement(t), nullptr);
    int32_t status = 5;
    const Bytes out = Save(&e, 4096, &status);
    EXPECT_EQ(status, 0);
    const Bytes want = File(
        {Chunk("LTEF", Words({0xDEADBEEF})), Chunk("LEEL", Words({0x18000, 0x20000, 0x4000, 1}))});
    ASSERT_EQ(want.size(), 48u);
    EXPECT_EQ(out, want);
    // The size is stored high byte first, so byte 7 is its lowest byte. It leaves out the FORM tag
    // and the size field itself: 48 - 8 = 40.
    EXPECT_EQ(out[7], 40);

    // Into a file: the same bytes and count.
    const auto path = zelt_test::Scratch("small.lfx");
    ZELT_TagItem f[] = {{ZELT_LESAVE_NAME, ZELT_TagPtr(path.c_str())}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_SaveLightEffect(&e, f), 48u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), want);

    // A buffer one byte short fails instead of overrunning; no effect or target fails.
    status = 5;
    // The file needs 48 bytes, so 47 is the largest capacity that must fail.
    EXPECT_TRUE(Save(&e, 47, &status).empty());
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(Save(nullptr, 4096, &status).empty());
    // Only a status pointer is given, neither buffer nor file name, so the writer has no target.
    ZELT_TagItem none[] = {{ZELT_LESAVE_STATUS, ZELT_TagPtr(&status)}, {ZELT_TAG_DONE, 0}};
    // The previous failure left -1 here; resetting it proves that this call writes its own status.
    status = 5;
    EXPECT_EQ(ZELT_SaveLightEffect(&e, none), 0u);
    EXPECT_EQ(status, -1);
    ZELT_TagItem badPath[] = {{ZELT_LESAVE_NAME, ZELT_TagPtr("/no/such/dir/x.lfx")},
                              {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_SaveLightEffect(&e, badPath), 0u);
    ZELT_FreeLEffectElement(e.Elements, FreeLightEffectTags);
}

// String chunks: 5 characters -> size 6 (with the NUL); 6 characters -> size 8 (NUL and a zero
// pad byte). LEEM holds the element map's name.
TEST(LightEffectSave, StringChunksArePaddedToEvenSizes) {
    ZELT_TagItem en[] = {{ZELT_LE_NAME, ZELT_TagPtr("flare")}, {ZELT_TAG_DONE, 0}};
    ZELT_LightEffect* e = ZELT_AllocLightEffect(en);
    // Six characters and the NUL make 7 bytes, which a zero pad brings to the 8 expected in LEEM.
    char mapName[] = "ab.iff";
    ZELT_Map map{};
    map.Name = mapName;
    ZELT_TagItem t[] = {{ZELT_LEE_NAME, ZELT_TagPtr("glints")},
                        {ZELT_LEE_MAP, ZELT_TagPtr(&map)},
                        {ZELT_LEE_EFFECT, ZELT_TagPtr(e)},
                        {ZELT_TAG_DONE, 0}};
    ASSERT_NE(ZELT_AllocLEffectElement(t), nullptr);
    const Bytes out = Save(e);
    const Bytes want = File({Chunk("LTEF", Words({0})), Chunk("LENM", Str("flare")),
                             Chunk("LEEL", Words({0x10000, 0x10000, 0x10000, 0})),
                             Chunk("LEEN", Bytes{'g', 'l', 'i', 'n', 't', 's', 0, 0}),
                             Chunk("LEEM", Bytes{'a', 'b', '.', 'i', 'f', 'f', 0, 0})});
    EXPECT_EQ(out, want);
    // The offset skips the 12-byte file header and the 12-byte LTEF, then lands on the low byte of
    // LENM's size.
    EXPECT_EQ(out[12 + 12 + 7], 6);           // LENM "flare"
    // LENM takes 8 + 6 = 14 bytes and LEEL 24, which puts the low byte of LEEN's size at offset
    // 69.
    EXPECT_EQ(out[12 + 12 + 14 + 24 + 7], 8); // LEEN "glints"
    ZELT_FreeLightEffect(e, nullptr);
}

// Effects A then B load as B, A, appended after the effects the scene had; elements come out
// sorted whatever their file order.
TEST(LightEffectLoad, ReverseFileOrderAndSortedElements) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_Scene scene{};
    ZELT_TagItem old[] = {{ZELT_LE_NAME, ZELT_TagPtr("old")},
                          {ZELT_LE_SCENE, ZELT_TagPtr(&scene)},
                          {ZELT_TAG_DONE, 0}};
    ASSERT_NE(ZELT_AllocLightEffect(old), nullptr);
    // A name chunk belongs to the record before it: LENM names the latest effect and LEEN the
    // latest element. The positions come as 0x8000, 0x20000, 0x10000, so file order, forward or
    // reversed, would fail the check.
    const Bytes f =
        File({Chunk("LTEF", Words({1})), Chunk("LENM", Str("A")), Leel(0x8000, 1, 2, 0),
              Chunk("LEEN", Str("half")), Leel(0x20000, 1, 2, 0), Chunk("LEEN", Str("two")),
              Chunk("ANNO", Bytes{1, 2, 3}), // skipped, with its pad byte
              Leel(0x10000, 1, 2, 0), Chunk("LEEN", Str("one")), Chunk("LTEF", Words({2})),
              Chunk("LENM", Str("B"))});
    const Loaded r = LoadImage(f, &scene);
    ASSERT_NE(r.list, nullptr);
    EXPECT_EQ(r.status, 0);
    const auto list = Effects(scene.LightEffects);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0]->Name, "old");
    // The loader returns the first of the new effects, not the head of the scene's list, which is
    // still "old".
    EXPECT_EQ(list[1], r.list);
    EXPECT_STREQ(list[1]->Name, "B");
    EXPECT_EQ(list[1]->EffectValue, 2u);
    EXPECT_STREQ(list[2]->Name, "A");
    EXPECT_EQ(Positions(list[2]), (std::vector<int32_t>{0x20000, 0x10000, 0x8000}));
    EXPECT_STREQ(list[2]->Elements->Name, "two");
    EXPECT_EQ(list[2]->Elements->LUT, nullptr); // no palette, no tables
    FreeSceneLists(scene);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

// What is saved loads back as the same effect; maps come through the file hook (with their
// length) and are shared by name within the scene; Mode 3 gets no table.
TEST(LightEffectLoad, SaveThenLoadGivesTheSameEffect) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    // The palette is made after the block count was taken, so it has to be freed before the final
    // comparison.
    ZELT_Palette* palette = GreyPalette();
    ASSERT_NE(palette, nullptr);
    Files files;
    files.files["ring.raw"] = Bytes(ZELT_RAWMAP_BYTES, 0x21);
    // Ten bytes more than a raw map needs: surplus data must be accepted and must not shift the
    // pixels.
    files.files["dot.raw"] = Bytes(ZELT_RAWMAP_BYTES + 10, 0x42);
    ZELT_Hook hook{FileHookEntry, &files};

    ZELT_TagItem en[] = {{ZELT_LE_NAME, ZELT_TagPtr("flare")}, {ZELT_TAG_DONE, 0}};
    ZELT_LightEffect* e = ZELT_AllocLightEffect(en);
    e->EffectValue = 77;
    char ring[] = "ring.raw", dot[] = "dot.raw";
    ZELT_Map ringMap{}, dotMap{};
    ringMap.Name = ring;
    dotMap.Name = dot;
    struct El {
        const char* name;
        ZELT_Map* map;
        int32_t pos, scale, level;
        uint32_t mode;
    };
    // The elements are listed by falling position. The loader's sort then leaves them in this
    // order, and the two lists can be compared in step and saved to the same bytes.
    for (const El& x : {El{"big", &ringMap, 0x30000, 0x18000, 0x8000, 0},
                        El{nullptr, &dotMap, 0x10000, 0x10000, 0x10000, 1},
                        El{"sub", &ringMap, -0x10000, 0x4000, 0x20000, 2},
                        El{"none", nullptr, -0x20000, 0x10000, 0x10000, 3}}) {
        ZELT_TagItem t[] = {
            {ZELT_LEE_NAME, ZELT_TagPtr(x.name)},    {ZELT_LEE_MAP, ZELT_TagPtr(x.map)},
            {ZELT_LEE_POSITION, ZELT_TagInt(x.pos)}, {ZELT_LEE_SCALE, ZELT_TagInt(x.scale)},
            {ZELT_LEE_LEVEL, ZELT_TagInt(x.level)},  {ZELT_LEE_MODE, x.mode},
            {ZELT_LEE_EFFECT, ZELT_TagPtr(e)},       {ZELT_TAG_DONE, 0}};
        ASSERT_NE(ZELT_AllocLEffectElement(t), nullptr);
    }
    // Only map names go into the file, so the empty stack maps are enough for saving.
    const Bytes image = Save(e);
    ASSERT_FALSE(image.empty());

    ZELT_Scene scene{};
    const Loaded r = LoadImage(image, &scene, &hook, palette);
    ASSERT_NE(r.list, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.list->Next, nullptr);
    EXPECT_STREQ(r.list->Name, "flare");
    EXPECT_EQ(r.list->EffectValue, 77u);
    EXPECT_EQ(files.calls, 2); // the second "ring.raw" is found in the scene
    const ZELT_LEffectElement* a = e->Elements;
    const ZELT_LEffectElement* b = r.list->Elements;
    // The loop ends with the shorter list. The two null checks after it prove that both had the
    // same number of elements.
    for (; a && b; a = a->Next, b = b->Next) {
        SCOPED_TRACE(a->Position);
        EXPECT_EQ(b->Position, a->Position);
        EXPECT_EQ(b->Scale, a->Scale);
        EXPECT_EQ(b->Level, a->Level);
        EXPECT_EQ(b->Mode, a->Mode);
        EXPECT_EQ(a->Name == nullptr, b->Name == nullptr);
        if (a->Name) {
            EXPECT_STREQ(b->Name, a->Name);
        }
        ASSERT_EQ(a->Map == nullptr, b->Map == nullptr);
        if (a->Map) {
            EXPECT_STREQ(b->Map->Name, a->Map->Name);
            EXPECT_EQ(b->Map->MapType, ZELT_MAP_SPRITE);
            // Looking the name up in the scene must give the very map the element holds, which
            // shows it is shared and not a private copy.
            EXPECT_EQ(b->Map, ZELT_GetMap(&scene, a->Map->Name, nullptr));
        }
        if (a->Mode == 3) {
            EXPECT_EQ(b->LUT, nullptr);
        } else {
            ASSERT_NE(b->LUT, nullptr);
            // The table must match the element's own mode and level, since the two together decide
            // what it holds.
            EXPECT_EQ(b->LUT->Kind, ZELT_LEffectLUTKind(a->Mode));
            EXPECT_EQ(b->LUT->Level, a->Level);
        }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // Maps stand in the scene in the order they were loaded, ring.raw first. Each 16-bit pixel is
    // made of two equal file bytes, so 0x21 reads as 0x2121 whatever the byte order.
    EXPECT_EQ(scene.MapList->Rows[0][0], 0x2121);
    // The last pixel of the last row confirms that the whole map was read and the ten surplus
    // bytes were left out.
    EXPECT_EQ(scene.MapList->Next->Rows[255][255], 0x4242);

    // Saving what was read gives the same bytes.
    EXPECT_EQ(Save(r.list), image);

    ZELT_FreeLightEffect(e, nullptr);
    FreeSceneLists(scene);
    ZELT_FreePalette(palette);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

// Without a scene every element gets a map of its own, which the caller releases.
TEST(LightEffectLoad, WithoutASceneMapsBelongToTheCaller) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    Files files;
    files.files["m"] = Bytes(ZELT_RAWMAP_BYTES, 1);
    ZELT_Hook hook{FileHookEntry, &files};
    // Both elements name the same map, so sharing would show as equal pointers and a single hook
    // call.
    const Bytes f = File({Chunk("LTEF", Words({0})), Leel(1, 1, 1, 0), Chunk("LEEM", Str("m")),
                          Leel(2, 1, 1, 0), Chunk("LEEM", Str("m"))});
    const Loaded r = LoadImage(f, nullptr, &hook);
    ASSERT_NE(r.list, nullptr);
    ASSERT_NE(r.list->Elements->Map, nullptr);
    EXPECT_NE(r.list->Elements->Map, r.list->Elements->Next->Map);
    EXPECT_EQ(files.calls, 2);
    FreeOwned(r.list);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

// Each malformed image is refused: status -1, null, the scene as it was, nothing leaked.
TEST(LightEffectLoad, MalformedFilesAreRefused) {
    Files files;
    files.files["short.raw"] = Bytes(100, 3); // the hook says 100 bytes: too short for a raw map
    files.files["ok.raw"] = Bytes(ZELT_RAWMAP_BYTES, 3);
    ZELT_Hook hook{FileHookEntry, &files};
    const Bytes ltef = Chunk("LTEF", Words({0})), leel = Leel(1, 2, 3, 0);
    // A whole raw map on disk that the hook does not deliver.
    const std::string onDisk = zelt_test::Scratch("undelivered.raw").string();
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before a load could look for it. The case checks that a refusal by the hook is final and the
    // loader does not turn to the disk.
    std::ofstream(onDisk, std::ios::binary) << std::string(ZELT_RAWMAP_BYTES, '\x03');
    struct Case {
        const char* what;
        Bytes image;
    };
    // Each image breaks one rule. Name and map chunks need a record of the current effect, so a
    // new LTEF makes the earlier element unavailable. Strings must hold a NUL, and the sizes given
    // by hand claim more than the FORM or the image contains.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a FORM", Bytes{'F', 'O', 'R', 'X', 0, 0, 0, 4, 'Z', 'E', 'L', 'T'}},
        {"form type not ZELT", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}},
        {"FORM size below 4", File({}, 3)},
        {"truncated LTEF", File({Chunk("LTEF", Bytes{0, 1})})},
        {"truncated LEEL", File({ltef, Chunk("LEEL", Words({1, 2, 3}))})},
        {"LENM before any LTEF", File({Chunk("LENM", Str("x")), ltef})},
        {"LEEL before any LTEF", File({leel, ltef})},
        {"LEEN before any LEEL", File({ltef, Chunk("LEEN", Str("x"))})},
        {"LEEM before any LEEL", File({ltef, Chunk("LEEM", Str("ok.raw"))})},
        {"LEEN after a new LTEF", File({ltef, leel, ltef, Chunk("LEEN", Str("x"))})},
        {"unterminated string", File({ltef, Chunk("LENM", Bytes{'a', 'b', 'c', 'd'})})},
        {"empty string chunk", File({ltef, leel, Chunk("LEEN", {})})},
        {"chunk beyond the FORM", File({ltef, Chunk("ANNO", Bytes(4), 40)})},
        {"chunk size 0xFFFFFFFF", File({ltef, Chunk("LENM", Str("abc"), 0xFFFFFFFF)})},
        {"chunk header cut by the FORM end", File({ltef, Bytes{'L', 'E', 'E', 'L'}})},
        {"FORM beyond the image", File({ltef, leel}, 200)},
        {"map that cannot be loaded", File({ltef, leel, Chunk("LEEM", Str("missing.raw"))})},
        {"map shorter than the hook's length", File({ltef, leel, Chunk("LEEM", Str("short.raw"))})},
        {"map the hook refuses, on disk", File({ltef, leel, Chunk("LEEM", Str(onDisk))})},
    };
    {
        // A sound start and then a truncated image: the last chunk's data is cut off.
        Bytes cut = File({ltef, leel, Chunk("LEEM", Str("ok.raw")), Chunk("LEEN", Str("abcdef"))});
        // The last string takes 8 bytes with its NUL and pad, so 3 remain while the chunk and FORM
        // sizes still claim the full length.
        cut.resize(cut.size() - 5);
        cases.push_back({"image cut inside a chunk", cut});
    }
    ZELT_Palette* palette = GreyPalette();
    // Counted after the palette was built, because the palette stays alive through the cases.
    const uint64_t live = ZELT_AllocLiveBlocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool withScene : {false, true}) {
            ZELT_Scene scene{};
            ZELT_TagItem keep[] = {{ZELT_LE_SCENE, ZELT_TagPtr(&scene)}, {ZELT_TAG_DONE, 0}};
            // An effect already in the scene makes a partial append visible: its Next must still
            // be null after the refused load.
            ZELT_LightEffect* had = withScene ? ZELT_AllocLightEffect(keep) : nullptr;
            const Loaded r = LoadImage(c.image, withScene ? &scene : nullptr, &hook, palette);
            EXPECT_EQ(r.list, nullptr);
            EXPECT_EQ(r.status, -1);
            if (withScene) {
                EXPECT_EQ(scene.LightEffects, had);
                EXPECT_EQ(had->Next, nullptr);
                EXPECT_EQ(scene.LUTList, nullptr);
            }
            // Maps loaded before the failure may stay in the scene's list and are released here.
            // Without a scene the lists are empty, so the loader must have released such maps
            // itself.
            FreeSceneLists(scene);
            EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
        }
    }
    // No source at all; a file that does not open.
    int32_t status = 5;
    ZELT_TagItem none[] = {{ZELT_LELOAD_STATUS, ZELT_TagPtr(&status)}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadLightEffect(none), nullptr);
    EXPECT_EQ(status, -1);
    status = 5;
    ZELT_TagItem missing[] = {{ZELT_LELOAD_NAME, ZELT_TagPtr("/no/such/file.lfx")},
                              {ZELT_LELOAD_STATUS, ZELT_TagPtr(&status)},
                              {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadLightEffect(missing), nullptr);
    EXPECT_EQ(status, -1);
    ZELT_FreePalette(palette);
}

// Each allocation of a load with a scene, a hook and a palette fails in turn: null, status -1,
// no effect or table left in the scene, nothing leaked beyond the maps the scene owns.
TEST(LightEffectLoad, EveryAllocationFailingInTurn) {
    ZELT_Palette* palette = GreyPalette();
    Files files;
    files.files["a.raw"] = Bytes(ZELT_RAWMAP_BYTES, 9);
    ZELT_Hook hook{FileHookEntry, &files};
    // The image covers the different allocations of a load: two effects, names, a map fetched once
    // and then shared, and tables for two modes.
    const Bytes f =
        File({Chunk("LTEF", Words({0})), Chunk("LENM", Str("A")), Leel(1, 2, 0x8000, 0),
              Chunk("LEEN", Str("e")), Chunk("LEEM", Str("a.raw")), Leel(2, 2, 0x8000, 1),
              Chunk("LEEM", Str("a.raw")), Chunk("LTEF", Words({0})), Leel(3, 2, 0x8000, 0)});
    const uint64_t live = ZELT_AllocLiveBlocks();
    bool completed = false;
    // The limit of 60 stops the search if no load ever succeeds; completed then stays false and
    // the test fails.
    for (uint32_t n = 1; n < 60 && !completed; ++n) {
        ZELT_Scene scene{};
        const uint64_t calls = ZELT_AllocCalls();
        // The hook allocates its copy through the same allocator, so its failure is among those
        // tried.
        ZELT_AllocFailAfter(n);
        const Loaded r = LoadImage(f, &scene, &hook, palette);
        // The switch is turned off before anything else runs, as a round that did not reach call n
        // would leave it armed.
        ZELT_AllocFailAfter(0);
        // Fewer than n calls mean the forced failure never happened, so this load must succeed. If
        // a load made 20 calls, rounds 1 to 20 would fail and round 21 would end the loop.
        if (ZELT_AllocCalls() - calls < n) {
            ASSERT_NE(r.list, nullptr);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(Effects(scene.LightEffects).size(), 2u);
            completed = true;
        } else {
            EXPECT_EQ(r.list, nullptr) << "allocation " << n;
            EXPECT_EQ(r.status, -1);
            EXPECT_EQ(scene.LightEffects, nullptr);
            EXPECT_EQ(scene.LUTList, nullptr);
        }
        // A map loaded before the failing call may remain in the scene, so the lists are freed
        // before the blocks are counted.
        FreeSceneLists(scene);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live) << "allocation " << n;
    }
    EXPECT_TRUE(completed);
    ZELT_FreePalette(palette);
}

// A light-effect file on disk reads like its image.
TEST(LightEffectLoad, FromAFile) {
    const Bytes f = File({Chunk("LTEF", Words({5})), Leel(3, 2, 1, 0)});
    const auto path = zelt_test::Scratch("one.lfx");
    // The stream is a temporary and closes here, so the loader finds the complete file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
    int32_t status = 5;
    ZELT_TagItem t[] = {{ZELT_LELOAD_NAME, ZELT_TagPtr(path.c_str())},
                        {ZELT_LELOAD_STATUS, ZELT_TagPtr(&status)},
                        {ZELT_TAG_DONE, 0}};
    ZELT_LightEffect* e = ZELT_LoadLightEffect(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(e->EffectValue, 5u);
    EXPECT_EQ(Positions(e), (std::vector<int32_t>{3}));
    // No scene was given, so the effect belongs to the caller.
    FreeOwned(e);
}
