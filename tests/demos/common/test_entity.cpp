// Entity lookup, palette keys, morph sequences and releasing loaded scenes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zelt/demo.h"
#include "zelt/display.h"

namespace {

// A chain of zero-filled entities with the given names and types, owned by the test.
struct Chain {
    // Sized once in the constructor and never grown, so the Next pointers and the addresses the
    // tests compare against stay valid.
    std::vector<ZELT_Entity> e;
    // Each name is copied with its terminating zero. When this outer vector grows, the inner
    // vectors are moved and keep their buffers, so Name pointers taken earlier still hold.
    std::vector<std::vector<char>> names;
    Chain(std::initializer_list<std::pair<const char*, uint32_t>> list) : e(list.size()) {
        size_t i = 0;
        for (const auto& [name, type] : list) {
            names.emplace_back(name, name + std::strlen(name) + 1);
            e[i] = ZELT_Entity{};
            e[i].Name = names.back().data();
            e[i].Type = type;
            // Links the previous entity to this one; the last keeps the null Next of its zero
            // fill, which ends the chain.
            if (i) e[i - 1].Next = &e[i];
            i++;
        }
    }
};

TEST(FindEntity, ComparesWholeNamesByteForByte) {
    // The name "zombie.mdl" occurs at 1 and at 3 with different types: the first in chain order is
    // the one expected. The others differ from it by suffix or by case.
    Chain c{{"zombie.mdl(0)", ZELT_MORPHOBJECT}, {"zombie.mdl", ZELT_MORPHOBJECT},
            {"Zombie.mdl(1)", ZELT_MORPHOBJECT}, {"zombie.mdl", ZELT_OBJECT}};
    struct Case {
        const char* name;
        int index; // -1: not found
    };
    for (const Case& k : {Case{"zombie.mdl", 1}, Case{"zombie.mdl(0)", 0},
                          Case{"zombie.mdl(1)", -1}, Case{"Zombie.mdl(1)", 2},
                          Case{"zombie", -1}, Case{"zombie.mdl ", -1}, Case{"", -1}}) {
        SCOPED_TRACE(k.name);
        ZELT_Entity* found = FindEntity(&c.e[0], k.name);
        EXPECT_EQ(found, k.index < 0 ? nullptr : &c.e[k.index]);
    }
    EXPECT_EQ(FindEntity(nullptr, "zombie.mdl"), nullptr);
    EXPECT_EQ(FindEntity(&c.e[0], nullptr), nullptr);
    c.e[0].Name = nullptr; // an unnamed entity is passed over
    EXPECT_EQ(FindEntity(&c.e[0], "zombie.mdl"), &c.e[1]);
}

TEST(PaletteKeys, FillWritesEveryField) {
    PKeyEntry a, b;
    // A non-zero pattern in every byte, so a field the call leaves unwritten cannot pass for a
    // null or a zero below.
    std::memset(&a, 0xA5, sizeof a);
    // Only the address matters: it is compared and never read through as a palette here.
    ZELT_Palette* pal = reinterpret_cast<ZELT_Palette*>(&b);
    FillPKeyEntry(&a, &b, pal, 1418758, ZELT_PKF_FADE);
    EXPECT_EQ(a.Next, &b);
    EXPECT_EQ(a.Time, 1418758u);
    EXPECT_EQ(a.Palette, pal);
    EXPECT_EQ(a.Flags, ZELT_PKF_FADE); // also clears a fading bit left by an earlier scene
    FillPKeyEntry(&a, nullptr, nullptr, 0, 0);
    EXPECT_EQ(a.Next, nullptr);
    EXPECT_EQ(a.Flags, 0u);
}

// Morph sequences go to morph objects only; a name the scene lacks is skipped.
TEST(MorphSequences, OnlyMorphObjectsTakeThem) {
    // The plain object stands between two morph objects, so the walk has to go on past it to reach
    // index 2.
    Chain c{{"fish", ZELT_MORPHOBJECT}, {"rock", ZELT_OBJECT}, {"fish2", ZELT_MORPHOBJECT}};
    // A non-zero frame left from earlier play: setting a sequence must start it again at 0.
    c.e[0].MorphFrame = 7;
    uint32_t table[4] = {3, 2, 1, 0};
    ZELT_Scene scene{};
    scene.FirstEntity = &c.e[0];
    DemoSetMorphAll(&scene, table, 4, 25000);
    for (int i : {0, 2}) {
        EXPECT_EQ(c.e[i].SeqTable, table);
        EXPECT_EQ(c.e[i].SeqLength, 4u);
        EXPECT_EQ(c.e[i].SeqStep, 25000u);
        EXPECT_EQ(c.e[i].MorphFrame, 0u);
    }
    EXPECT_EQ(c.e[1].SeqTable, nullptr);
    DemoSetMorph(FindEntity(&c.e[0], "dragon.mdl"), table, 4, 1); // not there: nothing happens
    DemoSetMorphAll(nullptr, table, 4, 1);
}

TEST(FreeScene, ReleasesOnlyWhatExists) {
    const uint64_t before = ZELT_AllocLiveBlocks();
    FreeScene(nullptr);

    // Cleared memory gives a record whose scene and palette are both null, the state of a load
    // that got nowhere; the cases below fill in one, the other or both.
    auto record = [] {
        return static_cast<LoadedScene*>(ZELT_AllocVec(sizeof(LoadedScene), ZELT_MEMF_CLEAR));
    };
    auto palette = [] {
        const ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(BlackPalette)},
                                     {ZELT_PAL_OCTREE, 1},
                                     {ZELT_TAG_DONE, 0}};
        // The count is in the high half of the word: 0x0100 is 256. The tag holds the table's
        // address, so writing it here, before the allocation, is early enough.
        BlackPalette[0] = 0x01000000u; // 256 colours, all black
        return ZELT_AllocPalette(tags);
    };
    auto scene = [] {
        return static_cast<ZELT_Scene*>(ZELT_AllocVec(sizeof(ZELT_Scene), ZELT_MEMF_CLEAR));
    };

    LoadedScene* empty = record();
    LoadedScene* onlyPalette = record();
    onlyPalette->palette = palette();
    LoadedScene* onlyScene = record();
    onlyScene->scene = scene();
    LoadedScene* both = record();
    both->palette = palette();
    both->scene = scene();
    for (LoadedScene* r : {empty, onlyPalette, onlyScene, both}) ASSERT_NE(r, nullptr);
    ASSERT_NE(onlyPalette->palette, nullptr);
    // Shows that the counter sees these blocks; otherwise the equality after freeing would prove
    // nothing.
    EXPECT_GT(ZELT_AllocLiveBlocks(), before);

    for (LoadedScene* r : {empty, onlyPalette, onlyScene, both}) FreeScene(r);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), before);

    LoadedScene* held = record();
    // Unlike FreeScene, this also sets the caller's variable to null.
    DemoFreeScene(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), before);
}

} // namespace
