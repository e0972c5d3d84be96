// Colour lookup tables: every entry checked against the table's formula evaluated here, the
// edge rows the programs rely on, sharing of light tables in a scene, and failing allocations.
#include "colour_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

int Clamp(int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, 0, 255));
}

// The palettes the tables are built against: 0, ramps as a demo palette has them, searched
// through the octree; 1 to 3, a ramp of one channel (red, green, blue) searched through the
// hash table, whose nearest pen to any colour is that channel's value, so a table built on it
// shows that channel's arithmetic exactly.
constexpr int kPalettes = 4;
constexpr int kRedRamp = 1; // the tables whose channels share one code path check red only
std::vector<Rgb> PaletteColours(int which) {
    if (which == 0) return RampColours();
    std::vector<Rgb> ramp(256, Rgb{0, 0, 0});
    for (int v = 0; v < 256; ++v) ramp[v][which - 1] = v;
    return ramp;
}

struct Tables : ::testing::Test {
    void SetUp() override {
        ZELT_InitFFBPpower2();
        Use(0);
    }
    void Use(int which) {
        channel = which - 1;
        colours = PaletteColours(which);
        table = MakeTable(colours);
        pal = MakePalette(table, which != 0, which == 0);
        ASSERT_TRUE(pal);
    }
    // Expected pen for a colour: on a channel ramp the pen equals that channel's value (the
    // bucket of any colour holds that pen, and it is the nearest); otherwise the search's own
    // answer.
    uint8_t Pen(int r, int g, int b) const {
        if (channel >= 0) return static_cast<uint8_t>(channel == 0 ? r : channel == 1 ? g : b);
        return static_cast<uint8_t>(ZELT_FastFitBestPen(pal.get(), r, g, b));
    }
    uint8_t PenOf(int p) const { return Pen(colours[p][0], colours[p][1], colours[p][2]); }
    // Compares all 65536 (or 256) entries with `want(index)` and reports the first few misses.
    void ExpectTable(const uint8_t* t, size_t size, const std::function<uint8_t(int)>& want) {
        ASSERT_TRUE(t);
        int misses = 0;
        for (size_t k = 0; k < size; ++k) {
            const uint8_t w = want(static_cast<int>(k));
            if (t[k] != w && ++misses <= 5)
                ADD_FAILURE() << "entry " << k / 256 << "*256+" << k % 256 << ": got " << int(t[k])
                              << ", want " << int(w);
        }
        EXPECT_EQ(misses, 0);
    }
    // Light table entry from the record's formula.
    uint8_t Light(uint32_t kind, int32_t level, int i, int j) const {
        int v[3];
        bool dark = true;
        for (int c = 0; c < 3; ++c) {
            const int64_t li = int64_t{colours[i][c]} * level;
            dark = dark && li == 0;
            if (kind == ZELT_LUT_ADD) v[c] = Clamp(colours[j][c] + (li >> 16));
            if (kind == ZELT_LUT_SUB) v[c] = Clamp(colours[j][c] - (li >> 16));
            if (kind == ZELT_LUT_BLEND)
                v[c] = Clamp((li + colours[j][c] * (0x10000 - int64_t{level})) >> 16);
        }
        if (kind == ZELT_LUT_BLEND && dark) return static_cast<uint8_t>(j);
        return Pen(v[0], v[1], v[2]);
    }
    ZELT_LUT* Alloc(uint32_t kind, int32_t level, ZELT_Scene* scene, uintptr_t key = 0,
                    const ZELT_Palette* palette = nullptr) {
        ZELT_TagItem tags[] = {{ZELT_LUT_KIND, kind},
                               {ZELT_LUT_LEVEL, ZELT_TagInt(level)},
                               {ZELT_LUT_KEY, key},
                               {ZELT_LUT_SCENE, ZELT_TagPtr(scene)},
                               {ZELT_LUT_PALETTE, ZELT_TagPtr(palette ? palette : pal.get())},
                               {ZELT_TAG_DONE, 0}};
        return ZELT_AllocLUT(tags);
    }

    int channel = -1; // ramp channel of the palette in use, -1 for the demo ramps
    std::vector<Rgb> colours;
    std::vector<uint32_t> table;
    PalettePtr pal;
};

struct TableDeleter {
    void operator()(uint8_t* t) const { ZELT_FreeVec(t); }
};
using TablePtr = std::unique_ptr<uint8_t, TableDeleter>;

} // namespace

TEST_F(Tables, ShineTable) {
    for (int w = 0; w <= kRedRamp; ++w)
        for (int o : {0, 45, 128, 255}) {
            if (w != 0 && o != 45) continue; // the red ramp checks the arithmetic once
            Use(w);
            SCOPED_TRACE(testing::Message() << "palette " << w << " offset " << o);
            TablePtr t(ZELT_PrecalcShineLUT(pal.get(), o));
            ExpectTable(t.get(), ZELT_LUT_BYTES, [&](int k) {
                const int l = k >> 8, p = k & 255;
                return Pen(Clamp(l + colours[p][0] - o), Clamp(l + colours[p][1] - o),
                           Clamp(l + colours[p][2] - o));
            });
            // Row o is each pen's own colour.
            for (int p = 0; p < 256; ++p) EXPECT_EQ(t.get()[o * 256 + p], PenOf(p));
            for (int p = 0; p < 256; ++p) {
                if (o == 255) {
                    EXPECT_EQ(t.get()[p], Pen(0, 0, 0));
                }
                if (o == 0) {
                    EXPECT_EQ(t.get()[255 * 256 + p], Pen(255, 255, 255));
                }
            }
        }
}

TEST_F(Tables, MixAndAddTables) {
    for (int w = 0; w <= kRedRamp; ++w) {
        Use(w);
        SCOPED_TRACE(w);
        TablePtr mix(ZELT_PrecalcMixLUT(pal.get()));
        ExpectTable(mix.get(), ZELT_LUT_BYTES, [&](int k) {
            const Rgb &a = colours[k >> 8], &b = colours[k & 255];
            return Pen((a[0] * 100 + b[0] * 156) >> 8, (a[1] * 100 + b[1] * 156) >> 8,
                       (a[2] * 100 + b[2] * 156) >> 8);
        });
        TablePtr add(ZELT_PrecalcAddLUT(pal.get()));
        ExpectTable(add.get(), ZELT_LUT_BYTES, [&](int k) {
            const Rgb &a = colours[k >> 8], &b = colours[k & 255];
            return Pen(std::min(a[0] + b[0], 255), std::min(a[1] + b[1], 255),
                       std::min(a[2] + b[2], 255));
        });
        // Kind 2 at level 1.0 (the default level) is the add table.
        ZELT_TagItem tags[] = {{ZELT_LUT_KIND, ZELT_LUT_ADD},
                               {ZELT_LUT_PALETTE, ZELT_TagPtr(pal.get())},
                               {ZELT_TAG_DONE, 0}};
        ZELT_LUT* lut = ZELT_AllocLUT(tags);
        ASSERT_TRUE(lut);
        EXPECT_EQ(lut->Level, 0x10000);
        EXPECT_TRUE(std::equal(add.get(), add.get() + ZELT_LUT_BYTES, lut->Table));
        ZELT_FreeLUT(lut, nullptr);
    }
}

TEST_F(Tables, TransparencyTables) {
    struct Case {
        uint32_t color;
        uint32_t type;
    } cases[] = {{0x00C08040, 1}, {0xFFC08040, 1}, {0x80FF7F01, 1}, {0x3320E0A0, 1},
                 {0x00C08040, 3}, {0xFF102030, 7}, {0x80FF7F01, 3}, {0xC8FFFFFF, 7}};
    for (int w = 0; w < kPalettes; ++w)
        for (const Case& c : cases) {
            Use(w);
            SCOPED_TRACE(testing::Message()
                         << "palette " << w << " " << std::hex << c.color << " type " << c.type);
            ZELT_Entity e{};
            e.Type = ZELT_OBJECT;
            e.Color = c.color;
            e.RenderFlags = c.type | ZELT_RF_TWOSIDED;
            e.TransLUT = static_cast<uint8_t*>(ZELT_AllocVec(16, ZELT_MEMF_CLEAR)); // released
            const uint64_t live = ZELT_AllocLiveBlocks();
            uint8_t* t = ZELT_PrecalcTransLUT(&e, pal.get());
            EXPECT_EQ(t, e.TransLUT);
            EXPECT_EQ(ZELT_AllocLiveBlocks(), live); // old one out, new one in
            const int a = static_cast<int>(c.color >> 24), k = 255 - a;
            const int oc[3] = {int(c.color >> 16 & 255), int(c.color >> 8 & 255),
                               int(c.color & 255)};
            if (c.type == 1) {
                ExpectTable(t, ZELT_TINT_BYTES, [&](int d) {
                    int v[3];
                    for (int i = 0; i < 3; ++i) v[i] = colours[d][i] * a / 255 + oc[i] * k / 255;
                    return Pen(v[0], v[1], v[2]);
                });
                for (int d = 0; d < 256; ++d) {
                    if (a == 0) {
                        EXPECT_EQ(t[d], Pen(oc[0], oc[1], oc[2]));
                    }
                    if (a == 255) {
                        EXPECT_EQ(t[d], PenOf(d));
                    }
                }
            } else {
                ExpectTable(t, ZELT_LUT_BYTES, [&](int idx) {
                    const int s = idx >> 8, d = idx & 255;
                    int v[3];
                    for (int i = 0; i < 3; ++i)
                        v[i] = colours[s][i] * k / 255 + colours[d][i] * a / 255;
                    return Pen(v[0], v[1], v[2]);
                });
                for (int idx = 0; idx < 65536; idx += 97) {
                    if (a == 0) {
                        EXPECT_EQ(t[idx], PenOf(idx >> 8));
                    }
                    if (a == 255) {
                        EXPECT_EQ(t[idx], PenOf(idx & 255));
                    }
                }
            }
            ZELT_FreeVec(e.TransLUT);
        }
}

TEST_F(Tables, TransparencyOtherTypesAndFailure) {
    ZELT_Entity e{};
    e.Color = 0x80808080;
    const uint64_t live = ZELT_AllocLiveBlocks();
    for (uint32_t type : {0u, 2u, 4u, 6u, 14u}) {
        e.RenderFlags = type;
        e.TransLUT = static_cast<uint8_t*>(ZELT_AllocVec(256, ZELT_MEMF_ANY));
        EXPECT_EQ(ZELT_PrecalcTransLUT(&e, pal.get()), nullptr);
        EXPECT_EQ(e.TransLUT, nullptr);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
    // A failed allocation leaves the entity without a table.
    for (uint32_t type : {1u, 3u}) {
        e.RenderFlags = type;
        e.TransLUT = static_cast<uint8_t*>(ZELT_AllocVec(256, ZELT_MEMF_ANY));
        ZELT_AllocFailAfter(1);
        EXPECT_EQ(ZELT_PrecalcTransLUT(&e, pal.get()), nullptr);
        ZELT_AllocFailAfter(0);
        EXPECT_EQ(e.TransLUT, nullptr);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
    // A palette with fewer than 256 pens cannot be read as a table builder needs.
    PalettePtr small = MakePalette(MakeTable(RandomColours(16, 3)), false, true);
    e.RenderFlags = 1;
    EXPECT_EQ(ZELT_PrecalcTransLUT(&e, small.get()), nullptr);
    EXPECT_EQ(ZELT_PrecalcShineLUT(small.get(), 45), nullptr);
    EXPECT_EQ(ZELT_PrecalcMixLUT(small.get()), nullptr);
    EXPECT_EQ(ZELT_PrecalcAddLUT(nullptr), nullptr);
    EXPECT_EQ(Alloc(ZELT_LUT_ADD, 0x10000, nullptr, 0, small.get()), nullptr);
    small.reset();
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST_F(Tables, LightTables) {
    const struct {
        uint32_t kind;
        int32_t level;
    } cases[] = {{ZELT_LUT_ADD, 0x8000}, {ZELT_LUT_ADD, 0x18000},   {ZELT_LUT_SUB, 0x10000},
                 {ZELT_LUT_SUB, 0x4000}, {ZELT_LUT_BLEND, 0x10000}, {ZELT_LUT_BLEND, 0x6000},
                 {ZELT_LUT_BLEND, 0},    {ZELT_LUT_ADD, -0x8000}};
    for (int w = 0; w <= kRedRamp; ++w)
        for (const auto& c : cases) {
            Use(w);
            SCOPED_TRACE(testing::Message() << "palette " << w << " kind " << c.kind << " level "
                                            << std::hex << c.level);
            ZELT_LUT* lut = Alloc(c.kind, c.level, nullptr);
            ASSERT_TRUE(lut);
            EXPECT_EQ(lut->UseCount, 1);
            EXPECT_EQ(lut->Next, nullptr);
            ExpectTable(lut->Table, ZELT_LUT_BYTES,
                        [&](int k) { return Light(c.kind, c.level, k >> 8, k & 255); });
            ZELT_FreeLUT(lut, nullptr);
        }
    // Subtracting white (pen 31 of the ramps) at full strength leaves black everywhere.
    Use(0);
    ZELT_LUT* sub = Alloc(ZELT_LUT_SUB, 0x10000, nullptr);
    for (int j = 0; j < 256; ++j) EXPECT_EQ(sub->Table[31 * 256 + j], Pen(0, 0, 0));
    ZELT_FreeLUT(sub, nullptr);
}

TEST_F(Tables, BlendedLightIdentityRows) {
    // Pens 0, 32, 64 ... are black. Their rows, and every row at level 0, are the identity,
    // although the octree never answers the last pen and answers 224 for black.
    ASSERT_NE(PenOf(32), 32);
    ASSERT_NE(PenOf(255), 255);
    ZELT_LUT* lut = Alloc(ZELT_LUT_BLEND, 0xC000, nullptr);
    ZELT_LUT* off = Alloc(ZELT_LUT_BLEND, 0, nullptr);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            if (i % 32 == 0) {
                ASSERT_EQ(lut->Table[i * 256 + j], j) << i;
            }
            ASSERT_EQ(off->Table[i * 256 + j], j) << i;
        }
    ZELT_FreeLUT(lut, nullptr);
    ZELT_FreeLUT(off, nullptr);
    // Kinds without a table.
    for (uint32_t kind : {0u, 1u, 3u, 5u, 7u, 0xFFFFFFFFu}) {
        ZELT_LUT* none = Alloc(kind, 0x10000, nullptr);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->Table, nullptr);
        EXPECT_EQ(none->Kind, kind);
        ZELT_FreeLUT(none, nullptr);
    }
}

TEST_F(Tables, SharingInScene) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_Scene scene{};
    ZELT_LUT* a = Alloc(ZELT_LUT_ADD, 0x8000, &scene);
    ASSERT_TRUE(a);
    EXPECT_EQ(scene.LUTList, a);
    // Same kind, level and key: shared, whatever the palette.
    PalettePtr other = MakePalette(MakeTable(RandomColours(256, 9)), false, true);
    EXPECT_EQ(Alloc(ZELT_LUT_ADD, 0x8000, &scene, 0, other.get()), a);
    EXPECT_EQ(a->UseCount, 2);
    // Any difference makes a new record at the head of the list.
    ZELT_LUT* b = Alloc(ZELT_LUT_ADD, 0x8001, &scene);
    ZELT_LUT* c = Alloc(ZELT_LUT_SUB, 0x8000, &scene);
    ZELT_LUT* d = Alloc(ZELT_LUT_ADD, 0x8000, &scene, 7);
    ASSERT_TRUE(b && c && d);
    EXPECT_TRUE(a != b && a != c && a != d);
    EXPECT_EQ(scene.LUTList, d);
    EXPECT_EQ(d->Next, c);
    EXPECT_EQ(c->Next, b);
    EXPECT_EQ(b->Next, a);
    // Without a scene nothing is shared or linked.
    ZELT_LUT* loose = Alloc(ZELT_LUT_ADD, 0x8000, nullptr);
    EXPECT_NE(loose, a);
    EXPECT_EQ(loose->Next, nullptr);
    ZELT_FreeLUT(loose, nullptr);

    // One release of a shared record leaves it alive and listed; the second releases it and
    // unlinks it from the middle of the list.
    ZELT_TagItem fromScene[] = {{ZELT_LUTFREE_SCENE, ZELT_TagPtr(&scene)}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLUT(a, fromScene);
    EXPECT_EQ(a->UseCount, 1);
    EXPECT_EQ(b->Next, a);
    ZELT_FreeLUT(c, fromScene);
    EXPECT_EQ(d->Next, b);
    // A forced release goes whatever the count; unlinking the head moves the head.
    EXPECT_EQ(Alloc(ZELT_LUT_ADD, 0x8000, &scene, 7), d);
    ZELT_TagItem force[] = {
        {ZELT_LUTFREE_SCENE, ZELT_TagPtr(&scene)}, {ZELT_LUTFREE_FORCE, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLUT(d, force);
    EXPECT_EQ(scene.LUTList, b);
    // The scene's own release: every record forced, the list dropped whole.
    for (ZELT_LUT *l = scene.LUTList, *next; l; l = next) {
        next = l->Next;
        ZELT_FreeLUT(l, HardFreeTagList);
    }
    scene.LUTList = nullptr;
    other.reset();
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_FreeLUT(nullptr, force);
}

TEST_F(Tables, TagTemplates) {
    ZELT_Scene scene{};
    AllocLUTTagList[ZELT_ALT_KIND].ti_Data = ZELT_LUT_SUB;
    AllocLUTTagList[ZELT_ALT_LEVEL].ti_Data = ZELT_TagInt(0x9000);
    AllocLUTTagList[ZELT_ALT_SCENE].ti_Data = ZELT_TagPtr(&scene);
    AllocLUTTagList[ZELT_ALT_PALETTE].ti_Data = ZELT_TagPtr(pal.get());
    ZELT_LUT* lut = ZELT_AllocLUT(AllocLUTTagList);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->Kind, ZELT_LUT_SUB);
    EXPECT_EQ(lut->Level, 0x9000);
    EXPECT_EQ(scene.LUTList, lut);
    EXPECT_EQ(ZELT_AllocLUT(AllocLUTTagList), lut);
    EXPECT_EQ(lut->UseCount, 2);
    ZELT_FreeLUT(lut, HardFreeTagList);
    AllocLUTTagList[ZELT_ALT_PALETTE].ti_Data = 0; // the palette is required
    EXPECT_EQ(ZELT_AllocLUT(AllocLUTTagList), nullptr);
    AllocLUTTagList[ZELT_ALT_SCENE].ti_Data = 0;
}

TEST_F(Tables, EveryFailedAllocLUTLeavesNothing) {
    ZELT_Scene scene{};
    ZELT_LUT* first = Alloc(ZELT_LUT_BLEND, 0x4000, &scene);
    ASSERT_TRUE(first);
    const uint64_t live = ZELT_AllocLiveBlocks();
    const ZELT_TagItem fromScene[] = {{ZELT_LUTFREE_SCENE, ZELT_TagPtr(&scene)},
                                      {ZELT_TAG_DONE, 0}};
    for (uint32_t kind : {ZELT_LUT_ADD, 0u}) {
        for (uint32_t n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", failing allocation " << n);
            ZELT_AllocFailAfter(n);
            ZELT_LUT* lut = Alloc(kind, 0x8000, &scene);
            ZELT_AllocFailAfter(0);
            if (lut) {
                EXPECT_EQ(scene.LUTList, lut);
                EXPECT_EQ(lut->Next, first);
                ZELT_FreeLUT(lut, fromScene);
                EXPECT_GT(n, 1u);
                break;
            }
            EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
            EXPECT_EQ(scene.LUTList, first);
            EXPECT_EQ(first->Next, nullptr);
            ASSERT_LT(n, 10u);
        }
    }
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_FreeLUT(first, HardFreeTagList);
}
