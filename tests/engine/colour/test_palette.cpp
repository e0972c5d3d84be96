// Palettes and nearest-colour search, checked against brute-force references written from the
// search rules: the hash table's bucket choice, and the octree's descent with borrowed slots.
#include "colour_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

namespace {

uint32_t ColourKeyOf(int r, int g, int b) {
    return static_cast<uint32_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

// Hash search reference: the candidates are the pens whose key matches the request's at the
// finest of the four levels where any pen does, else every pen; the nearest candidate wins,
// the lower pen on ties.
std::vector<uint32_t> KeysOf(const std::vector<Rgb>& pal) {
    std::vector<uint32_t> k;
    for (const Rgb& c : pal) k.push_back(ColourKeyOf(c[0], c[1], c[2]));
    return k;
}

uint32_t RefHash(const std::vector<Rgb>& pal, const std::vector<uint32_t>& keys, int r, int g,
                 int b) {
    static const uint32_t mask[4] = {0xFFF, 0xEEE, 0xCCC, 0x888};
    const uint32_t key = ColourKeyOf(r, g, b);
    uint32_t cand[256];
    size_t n = 0;
    for (uint32_t m : mask) {
        for (uint32_t p = 0; p < pal.size(); ++p)
            if ((keys[p] & m) == (key & m)) cand[n++] = p;
        if (n) break;
    }
    if (!n)
        for (uint32_t p = 0; p < pal.size(); ++p) cand[n++] = p;
    uint32_t best = cand[0];
    for (size_t i = 1; i < n; ++i)
        if (Dist(pal[cand[i]], r, g, b) < Dist(pal[best], r, g, b)) best = cand[i];
    return best;
}

// Exact nearest over every pen, lower pen on ties.
uint32_t RefNearest(const std::vector<Rgb>& pal, int r, int g, int b) {
    uint32_t best = 0;
    for (uint32_t p = 1; p < pal.size(); ++p)
        if (Dist(pal[p], r, g, b) < Dist(pal[best], r, g, b)) best = p;
    return best;
}

// Borrow order derived from its rule: siblings that differ in one colour bit, then two, then
// three, ascending within a group.
std::array<std::array<int, 8>, 8> DeriveBorrowOrder() {
    std::array<std::array<int, 8>, 8> t{};
    for (int i = 0; i < 8; ++i) {
        std::vector<int> s = {0, 1, 2, 3, 4, 5, 6, 7};
        std::stable_sort(s.begin(), s.end(), [i](int a, int b) {
            return std::popcount(unsigned(a ^ i)) < std::popcount(unsigned(b ^ i));
        });
        std::copy(s.begin(), s.end(), t[i].begin());
    }
    return t;
}

int SlotOf(const Rgb& c, int level) {
    const int s = 7 - level;
    return ((c[0] >> s) & 1) << 2 | ((c[1] >> s) & 1) << 1 | ((c[2] >> s) & 1);
}

// Octree reference on sets of pens: a node is the set of inserted pens sharing its bit prefix;
// an empty slot takes the set of the first sibling in borrow order that is non-empty or was
// filled earlier in ascending slot order; a leaf answers its highest pen.
using PenSlots = std::vector<std::array<uint8_t, 8>>; // slot of each pen at each level

PenSlots SlotsOf(const std::vector<Rgb>& pal) {
    PenSlots s(pal.size());
    for (size_t p = 0; p < pal.size(); ++p)
        for (int l = 0; l < 8; ++l) s[p][l] = static_cast<uint8_t>(SlotOf(pal[p], l));
    return s;
}

uint32_t RefOctree(const PenSlots& slots, int r, int g, int b) {
    static const auto order = DeriveBorrowOrder();
    const uint32_t inserted =
        static_cast<uint32_t>(slots.size() >= 2 ? slots.size() - 1 : slots.size());
    uint8_t set[256];
    uint32_t n = 0;
    for (uint32_t p = 0; p < inserted; ++p) set[n++] = static_cast<uint8_t>(p);
    const Rgb q = {r, g, b};
    for (int level = 0; level < 8; ++level) {
        uint8_t part[8][256];
        uint32_t size[8] = {};
        for (uint32_t i = 0; i < n; ++i) {
            const int s = slots[set[i]][level];
            part[s][size[s]++] = set[i];
        }
        int from[8];
        for (int i = 0; i < 8; ++i) from[i] = size[i] ? i : -1;
        for (int i = 0; i < 8; ++i)
            for (int c = 1; c < 8 && from[i] < 0; ++c) from[i] = from[order[i][c]];
        const int s = from[SlotOf(q, level)];
        n = size[s];
        std::copy(part[s], part[s] + n, set);
    }
    return *std::max_element(set, set + n);
}

// Requests: every palette colour, black, white and a random sample.
std::vector<Rgb> Requests(const std::vector<Rgb>& pal, uint32_t seed) {
    std::vector<Rgb> q = pal;
    q.push_back({0, 0, 0});
    q.push_back({255, 255, 255});
    const auto random = RandomColours(10000, seed);
    q.insert(q.end(), random.begin(), random.end());
    return q;
}

struct PaletteCase {
    const char* name;
    std::vector<Rgb> colours;
};

std::vector<PaletteCase> Palettes() {
    std::vector<PaletteCase> c;
    c.push_back({"random256", RandomColours(256, 1)});
    c.push_back({"ramps256", RampColours()});
    // Duplicates spread through the palette, the last pen among them.
    auto dup = RandomColours(256, 2);
    for (int i = 0; i < 256; i += 5) dup[i] = dup[255];
    c.push_back({"duplicates", dup});
    // All colours in the dark corner: bright requests find no bucket and search every pen.
    auto dark = RandomColours(64, 3);
    for (Rgb& x : dark)
        for (int& v : x) v /= 2;
    c.push_back({"darkcorner64", dark});
    c.push_back({"two", {{10, 200, 30}, {250, 5, 5}}});
    return c;
}

} // namespace

TEST(PaletteSearch, HashSearchMatchesBucketReference) {
    for (const PaletteCase& pc : Palettes()) {
        SCOPED_TRACE(pc.name);
        const auto table = MakeTable(pc.colours);
        PalettePtr pal = MakePalette(table, true, false);
        ASSERT_TRUE(pal);
        ASSERT_TRUE(pal->HashTable);
        const auto keys = KeysOf(pc.colours);
        int mismatches = 0;
        for (const Rgb& q : Requests(pc.colours, 11)) {
            const uint32_t got = ZELT_FastFitBestPen(pal.get(), q[0], q[1], q[2]);
            const uint32_t want = RefHash(pc.colours, keys, q[0], q[1], q[2]);
            if (got != want && ++mismatches <= 5)
                ADD_FAILURE() << "request " << q[0] << "," << q[1] << "," << q[2] << ": got " << got
                              << ", want " << want;
        }
        EXPECT_EQ(mismatches, 0);
        // An exact colour of the palette finds the lowest pen of that colour.
        for (uint32_t p = 0; p < pc.colours.size(); ++p) {
            const Rgb& c = pc.colours[p];
            const uint32_t first =
                std::find(pc.colours.begin(), pc.colours.end(), c) - pc.colours.begin();
            EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), c[0], c[1], c[2]), first) << "pen " << p;
        }
    }
}

TEST(PaletteSearch, HashBucketsAndFallbackList) {
    // Colours with every combination of nibble top bits: each bucket finds candidates at level
    // 3 at the latest, so there is no list of all pens.
    std::vector<Rgb> full;
    for (int i = 0; i < 8; ++i)
        full.push_back({(i & 4) ? 200 : 20, (i & 2) ? 200 : 20, (i & 1) ? 200 : 20});
    const auto t1 = MakeTable(full);
    ZELT_HashTable* h = ZELT_CreateHashTable(t1.data());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->List[ZELT_HASH_ALLPENS], nullptr);
    for (uint32_t j = 0; j < ZELT_HASH_BUCKETS; ++j) {
        ASSERT_TRUE(h->List[j]) << j;
        const uint8_t* l = h->List[j];
        for (int i = 1; i <= l[0]; ++i) EXPECT_LT(l[i], l[i + 1]);
    }
    ZELT_FreeHashTable(h);

    // Dark colours only: a bright request's bucket is empty and all pens are searched, so the
    // answer is the exact nearest.
    std::vector<Rgb> dark = {{10, 10, 10}, {100, 20, 0}, {0, 120, 60}, {90, 90, 127}};
    const auto t2 = MakeTable(dark);
    h = ZELT_CreateHashTable(t2.data());
    ASSERT_TRUE(h);
    const uint8_t* all = h->List[ZELT_HASH_ALLPENS];
    ASSERT_TRUE(all);
    ASSERT_EQ(all[0], 3);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(all[1 + p], p);
    EXPECT_EQ(h->List[ColourKeyOf(200, 200, 200)], nullptr);
    ZELT_FreeHashTable(h);
    PalettePtr pal = MakePalette(t2, true, false);
    for (const Rgb& q :
         std::vector<Rgb>{{255, 255, 255}, {130, 0, 0}, {128, 200, 0}, {200, 50, 100}})
        EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), q[0], q[1], q[2]),
                  RefNearest(dark, q[0], q[1], q[2]));
}

TEST(PaletteSearch, HashSingleCandidateAndTies) {
    // Pen 1 alone in bucket 0x100: it is returned although pen 0 is nearer to (16, 0, 0).
    std::vector<Rgb> c = {{15, 0, 0}, {31, 0, 0}, {0, 200, 0}};
    PalettePtr pal = MakePalette(MakeTable(c), true, false);
    EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), 16, 0, 0), 1u);
    EXPECT_EQ(RefNearest(c, 16, 0, 0), 0u);

    // Pens 2 and 5 at equal distance from the request, same bucket: the lower pen.
    std::vector<Rgb> t = {{0, 0, 0},   {255, 0, 0}, {0x24, 0x20, 0x20},
                          {0, 255, 0}, {0, 0, 255}, {0x20, 0x20, 0x20}};
    pal = MakePalette(MakeTable(t), true, false);
    EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), 0x22, 0x20, 0x20), 2u);
}

TEST(PaletteSearch, OctreeMatchesDescentReference) {
    for (const PaletteCase& pc : Palettes()) {
        SCOPED_TRACE(pc.name);
        const auto table = MakeTable(pc.colours);
        PalettePtr pal = MakePalette(table, true, true);
        ASSERT_TRUE(pal);
        ASSERT_TRUE(pal->Octree);
        const uint32_t last = static_cast<uint32_t>(pc.colours.size() - 1);
        const PenSlots slots = SlotsOf(pc.colours);
        int mismatches = 0;
        for (const Rgb& q : Requests(pc.colours, 12)) {
            // With an octree the palette answers through it, hash table or not.
            const uint32_t got = ZELT_FastFitBestPen(pal.get(), q[0], q[1], q[2]);
            const uint32_t want = RefOctree(slots, q[0], q[1], q[2]);
            const bool ok =
                got == want && got != last && got == ZELT_FFBPOctree(pal->Octree, q[0], q[1], q[2]);
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << "request " << q[0] << "," << q[1] << "," << q[2] << ": got " << got
                              << ", want " << want << " (last pen " << last << ")";
        }
        EXPECT_EQ(mismatches, 0);
        // Inserted colours are found exactly, the highest pen of identical colours winning.
        for (uint32_t p = 0; p < last; ++p) {
            const Rgb& c = pc.colours[p];
            uint32_t highest = p;
            for (uint32_t o = 0; o < last; ++o)
                if (pc.colours[o] == c) highest = std::max(highest, o);
            EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), c[0], c[1], c[2]), highest) << "pen " << p;
        }
    }
}

TEST(PaletteSearch, OctreeStructure) {
    EXPECT_EQ(DeriveBorrowOrder()[5][3], BFOTable[5][3]);
    const auto order = DeriveBorrowOrder();
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(BFOTable[i][c], order[i][c]) << i << "," << c;

    const auto colours = RandomColours(256, 4);
    const auto table = MakeTable(colours);
    ZELT_Octree* root = ZELT_CreateOctree(table.data());
    ASSERT_TRUE(root);
    // Every non-leaf node owns at least one child and has all 8 slots set; leaves are at depth
    // 8 and own nothing; the owned nodes are exactly the prefixes of the inserted colours.
    size_t owned = 0;
    auto walk = [&](auto&& self, const ZELT_Octree* n, int depth) -> void {
        ++owned;
        if (depth == 8) {
            EXPECT_TRUE(n->Flags & ZELT_OCT_LEAF);
            return;
        }
        EXPECT_FALSE(n->Flags & ZELT_OCT_LEAF);
        EXPECT_NE(n->Flags & 0xFF, 0);
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(n->Children[i]);
            if (n->Flags & (1u << i)) self(self, n->Children[i], depth + 1);
        }
    };
    walk(walk, root, 0);
    std::vector<std::string> prefixes;
    for (size_t p = 0; p + 1 < colours.size(); ++p)
        for (int d = 0; d <= 8; ++d) {
            std::string s;
            for (int l = 0; l < d; ++l) s += char('0' + SlotOf(colours[p], l));
            prefixes.push_back(s);
        }
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    EXPECT_EQ(owned, prefixes.size());
    ZELT_FreeOctree(root);
}

TEST(PaletteSearch, OctreeIsNotEuclidean) {
    // Pen 0 is just below the red midpoint, pen 1 far above it: a request just above the
    // midpoint descends into pen 1's branch.
    std::vector<Rgb> c = {{127, 0, 0}, {255, 0, 0}, {0, 0, 0}};
    PalettePtr pal = MakePalette(MakeTable(c), false, true);
    EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), 128, 0, 0), 1u);
    EXPECT_EQ(RefNearest(c, 128, 0, 0), 0u);
    // The last pen is left out even for its own colour.
    EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), 0, 0, 0), 0u);
}

TEST(PaletteSearch, WithoutStructuresSearchesEveryPen) {
    const auto colours = RandomColours(256, 5);
    PalettePtr pal = MakePalette(MakeTable(colours), false, false);
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->HashTable, nullptr);
    EXPECT_EQ(pal->Octree, nullptr);
    int mismatches = 0;
    for (const Rgb& q : Requests(colours, 13))
        if (ZELT_FastFitBestPen(pal.get(), q[0], q[1], q[2]) !=
            RefNearest(colours, q[0], q[1], q[2]))
            ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // Out-of-range requests are clamped.
    EXPECT_EQ(ZELT_FastFitBestPen(pal.get(), -40, 300, 1000), RefNearest(colours, 0, 255, 255));
    EXPECT_EQ(ZELT_FastFitBestPen(nullptr, 1, 2, 3), 0u);
}

TEST(PaletteSearch, SmallPalettes) {
    // One colour: every structure answers pen 0.
    PalettePtr one = MakePalette(MakeTable({{40, 50, 60}}), true, true);
    ASSERT_TRUE(one);
    EXPECT_EQ(ZELT_FastFitBestPen(one.get(), 255, 255, 255), 0u);
    EXPECT_EQ(ZELT_FFBPOctree(one->Octree, 0, 0, 0), 0u);
    one = MakePalette(MakeTable({{40, 50, 60}}), true, false);
    EXPECT_EQ(ZELT_FastFitBestPen(one.get(), 255, 0, 0), 0u);
    // Two colours: the octree holds only pen 0.
    PalettePtr two = MakePalette(MakeTable({{0, 0, 0}, {255, 255, 255}}), false, true);
    EXPECT_EQ(ZELT_FastFitBestPen(two.get(), 255, 255, 255), 0u);
}

TEST(Palette, AllocCopiesAndValidates) {
    auto colours = RandomColours(256, 6);
    auto table = MakeTable(colours);
    table[0] |= 7; // first pen to load: kept, not read
    PalettePtr pal = MakePalette(table, false, false);
    ASSERT_TRUE(pal);
    ASSERT_NE(pal->RGB32, table.data());
    EXPECT_TRUE(std::equal(table.begin(), table.end(), pal->RGB32));
    for (size_t i = 0; i < 768; ++i) EXPECT_EQ(pal->RGB8[i], colours[i / 3][i % 3]);
    table[1] = 0; // the caller's table is its own
    EXPECT_EQ(pal->RGB8[0], colours[0][0]);

    // Flags are read from the low 16 bits of the value.
    ZELT_TagItem high[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table.data())},
                           {ZELT_PAL_OCTREE, 0x10000},
                           {ZELT_PAL_HASHTABLE, 0x10001},
                           {ZELT_TAG_DONE, 0}};
    pal.reset(ZELT_AllocPalette(high));
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->Octree, nullptr);
    EXPECT_NE(pal->HashTable, nullptr);

    ZELT_TagItem none[] = {{ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_AllocPalette(none), nullptr);
    EXPECT_EQ(ZELT_AllocPalette(nullptr), nullptr);
    std::vector<uint32_t> empty = {0, 0};
    EXPECT_FALSE(MakePalette(empty, true, true));
    auto big = MakeTable(RandomColours(257, 7));
    EXPECT_FALSE(MakePalette(big, true, true));
    ZELT_FreePalette(nullptr);
}

TEST(Palette, EveryFailedAllocationReleasesEverything) {
    const auto table = MakeTable(RandomColours(256, 8));
    const uint64_t live = ZELT_AllocLiveBlocks();
    const uint64_t before = ZELT_AllocCalls();
    MakePalette(table, true, true).reset();
    const uint32_t calls = static_cast<uint32_t>(ZELT_AllocCalls() - before);
    ASSERT_GT(calls, 4000u);
    ASSERT_EQ(ZELT_AllocLiveBlocks(), live);
    // The record and tables, the octree nodes and the hash lists: first, last and a spread.
    std::vector<uint32_t> fail;
    for (uint32_t n = 1; n <= 40; ++n) fail.push_back(n);
    for (uint32_t n = 41; n < calls - 40; n += 53) fail.push_back(n);
    for (uint32_t n = calls - 40; n <= calls; ++n) fail.push_back(n);
    for (uint32_t n : fail) {
        ZELT_AllocFailAfter(n);
        PalettePtr pal = MakePalette(table, true, true);
        ZELT_AllocFailAfter(0);
        EXPECT_FALSE(pal) << "failing allocation " << n;
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live) << "failing allocation " << n;
    }
    EXPECT_TRUE(MakePalette(table, true, true));
}

TEST(Palette, FileImageRoundTrip) {
    const auto table = MakeTable(RandomColours(256, 9));
    std::vector<uint8_t> image(3080);
    ASSERT_EQ(ZELT_WritePaletteTable(table.data(), image.data(), image.size()), 3080u);
    // Big-endian words: count 256 in the upper half of the first word.
    EXPECT_EQ(image[0], 0x01);
    EXPECT_EQ(image[1], 0x00);
    EXPECT_EQ(image[4], table[1] >> 24);
    uint32_t* back = ZELT_ReadPaletteTable(image.data(), image.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), back));
    ZELT_FreeVec(back);
    EXPECT_EQ(ZELT_WritePaletteTable(table.data(), image.data(), 3079), 0u);

    // Short images and impossible counts are refused.
    EXPECT_EQ(ZELT_ReadPaletteTable(image.data(), 3075), nullptr);
    back = ZELT_ReadPaletteTable(image.data(), 3076); // no terminator: supplied
    ASSERT_TRUE(back);
    EXPECT_EQ(back[769], 0u);
    ZELT_FreeVec(back);
    image[0] = 0x01;
    image[1] = 0x01; // 257 colours
    EXPECT_EQ(ZELT_ReadPaletteTable(image.data(), image.size()), nullptr);
    image[0] = image[1] = 0;
    EXPECT_EQ(ZELT_ReadPaletteTable(image.data(), image.size()), nullptr);
    EXPECT_EQ(ZELT_ReadPaletteTable(nullptr, 3080), nullptr);
}

TEST(Palette, BackColorIndex) {
    std::vector<Rgb> c = {{0, 0, 0}, {0, 0, 250}, {0, 250, 0}, {250, 0, 0}, {255, 255, 255}};
    PalettePtr pal = MakePalette(MakeTable(c), false, true);
    ZELT_Scene scene{};
    const struct {
        uint32_t back;
        int32_t pen;
    } cases[] = {{0x00FF0000, 3}, {0x0000FF00, 2}, {0x000000FF, 1}, {0xFF000000, 0}};
    for (const auto& k : cases) {
        scene.BackColor = k.back;
        EXPECT_EQ(ZELT_UpdateBackColorIndex(&scene, pal.get()), k.pen) << std::hex << k.back;
        EXPECT_EQ(scene.BackColorIndex, k.pen);
    }
    // Without a palette the pen is kept.
    EXPECT_EQ(ZELT_UpdateBackColorIndex(&scene, nullptr), 0);
    EXPECT_EQ(ZELT_UpdateBackColorIndex(nullptr, pal.get()), 0);
}
