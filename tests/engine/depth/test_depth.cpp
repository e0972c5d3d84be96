// Deep buffer: sizing, which faces and lights enter it, their keys, and the sort.
#include "zelt/depth.h"

#include "shell_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Corner {
    int32_t x, y, z;
    uint8_t outcode;
};

// An object of independent triangles: every face has three vertices of its own.
struct Object {
    std::vector<ZELT_Vertex> verts;
    std::vector<ZELT_Face> faces;
    ZELT_Entity entity{};

    explicit Object(const std::vector<std::array<Corner, 3>>& tris, uint32_t renderFlags = 0) {
        verts.resize(tris.size() * 3);
        faces.resize(tris.size());
        for (size_t f = 0; f < tris.size(); ++f) {
            for (int i = 0; i < 3; ++i) {
                ZELT_Vertex& v = verts[f * 3 + i];
                v.ScreenX = tris[f][i].x;
                v.ScreenY = tris[f][i].y;
                v.ViewZ = tris[f][i].z;
                v.Outcode = tris[f][i].outcode;
                faces[f].Corner[i] = &v;
            }
            faces[f].Owner = &entity;
        }
        entity.Type = ZELT_OBJECT;
        entity.EntityFlags = ZELT_EF_ACTIVE;
        entity.RenderFlags = renderFlags;
        entity.VertexCount = static_cast<uint32_t>(verts.size());
        entity.Vertices = verts.data();
        entity.FaceCount = static_cast<uint32_t>(faces.size());
        entity.Faces = faces.data();
    }
};

// A triangle that runs counter-clockwise on the screen (x right, y down) at depth z.
std::array<Corner, 3> Front(int32_t z, uint8_t o0 = 0, uint8_t o1 = 0, uint8_t o2 = 0) {
    return {Corner{10, 10, z, o0}, Corner{10, 50, z, o1}, Corner{50, 50, z, o2}};
}

ZELT_Entity Light(int32_t depth, uint32_t flags) {
    ZELT_Entity l{};
    l.Type = ZELT_LIGHT;
    l.EntityFlags = ZELT_EF_ACTIVE;
    l.Depth = depth;
    l.LightFlags = flags;
    return l;
}

void Link(ZELT_Scene* scene, std::initializer_list<ZELT_Entity*> list) {
    ZELT_Entity* prev = nullptr;
    for (ZELT_Entity* e : list) {
        e->Next = nullptr;
        (prev ? prev->Next : scene->FirstEntity) = e;
        prev = e;
    }
}

// Fills, then compares the entries with the expected (kind, key, item) triples.
struct Want {
    uint16_t kind;
    int16_t key;
    const void* item;
};
void ExpectEntries(const ZELT_Scene& scene, const std::vector<Want>& want) {
    ASSERT_EQ(scene.DeepCount, static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(scene.DeepBuffer[i].Kind, want[i].kind);
        EXPECT_EQ(scene.DeepBuffer[i].Key, want[i].key);
        EXPECT_EQ(scene.DeepBuffer[i].Item, want[i].item);
    }
}

// A key drawn from `values` keys starting at lo.
int16_t Pick(std::mt19937& rng, int32_t lo, int32_t values) {
    return static_cast<int16_t>(lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(values)));
}

// Sorts entries with the given keys, tagged by their original position; returns the positions.
std::vector<int> SortedOrder(const std::vector<int16_t>& keys) {
    std::vector<ZELT_DeepEntry> buf(keys.size() + 2);
    static int tags[64];
    for (size_t i = 0; i < keys.size(); ++i) buf[i] = {ZELT_DE_FACE, keys[i], &tags[i]};
    ZELT_Scene scene{};
    scene.DeepBuffer = buf.data();
    scene.DeepCapacity = static_cast<int32_t>(keys.size());
    scene.DeepCount = static_cast<int32_t>(keys.size());
    ZELT_SortDeepBuffer(&scene);
    std::vector<int> order;
    for (size_t i = 0; i < keys.size(); ++i) order.push_back(static_cast<int>(static_cast<int*>(buf[i].Item) - tags));
    return order;
}

} // namespace

TEST(DeepBuffer, SizingCountsEveryEntityAndFailsCleanly) {
    Object sparkly({Front(1), Front(2), Front(3)}, ZELT_RF_SPARKLES); // 3 faces, 9 vertices
    Object plain({Front(4), Front(5)});                               // 2 faces, 6 vertices
    plain.entity.Type = ZELT_MORPHOBJECT;
    plain.entity.EntityFlags = 0; // inactive entities count too
    ZELT_Entity light = Light(10, 0);
    ZELT_Entity other{};
    other.Type = 0;
    ZELT_Scene scene{};
    Link(&scene, {&sparkly.entity, &plain.entity, &light, &other});

    const uint64_t live = ZELT_AllocLiveBlocks();
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    EXPECT_EQ(scene.DeepCapacity, 3 + 2 + 1);
    EXPECT_EQ(scene.FlareCapacity, 9 + 1);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live + 2);
    // Sizing again replaces the buffers.
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live + 2);

    // The first allocation failing leaves nothing; the second leaves the deep buffer.
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_AllocDeepBuffer(&scene), 0);
    EXPECT_EQ(scene.DeepBuffer, nullptr);
    EXPECT_EQ(scene.FlareBuffer, nullptr);
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 0); // nothing is written without a buffer
    ZELT_AllocFailAfter(2);
    EXPECT_EQ(ZELT_AllocDeepBuffer(&scene), 0);
    EXPECT_NE(scene.DeepBuffer, nullptr);
    EXPECT_EQ(scene.FlareBuffer, nullptr);
    EXPECT_EQ(scene.FlareCapacity, 0);
    ZELT_AllocFailAfter(0);

    ZELT_FreeDeepBuffer(&scene);
    EXPECT_EQ(scene.DeepBuffer, nullptr);
    EXPECT_EQ(scene.DeepCapacity, 0);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_FreeDeepBuffer(nullptr);
    EXPECT_EQ(ZELT_AllocDeepBuffer(nullptr), 0);

    // An empty scene gets buffers with room for nothing and fills none.
    ZELT_Scene empty{};
    ASSERT_EQ(ZELT_AllocDeepBuffer(&empty), 1);
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&empty), 0);
    ZELT_SortDeepBuffer(&empty);
    ZELT_FreeDeepBuffer(&empty);
}

TEST(DeepBuffer, RejectionAndClipFlagByOutcodes) {
    constexpr uint8_t L = ZELT_OC_LEFT, R = ZELT_OC_RIGHT, T = ZELT_OC_TOP, N = ZELT_OC_NEAR,
                      F = ZELT_OC_FAR;
    struct Case {
        const char* name;
        uint8_t o0, o1, o2;
        bool entered, clip;
    };
    const Case cases[] = {
        {"inside", 0, 0, 0, true, false},
        {"all left", L, L, L, false, false},
        {"left and right", L, R, 0, true, true},
        {"left, right, right", L, R, R, true, true},
        {"all nearer than the near plane", N, N, N, false, false},
        {"one corner near", N, 0, 0, true, true},
        {"all far", F, F, F, false, false},
        {"near and far", N, F, 0, true, true},
        {"left on each, one also near", L | N, L, L | T, false, false},
        {"top and left corners", T, L, T | L, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object obj({Front(40, c.o0, c.o1, c.o2)});
        // Rejected faces keep their flags; entered ones get bit 31 set or cleared.
        obj.faces[0].FaceFlags = c.clip ? 0x5u : (0x5u | ZELT_FF_CLIP);
        const uint32_t before = obj.faces[0].FaceFlags;
        ZELT_Scene scene{};
        Link(&scene, {&obj.entity});
        ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
        EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), c.entered ? 1 : 0);
        if (c.entered) {
            EXPECT_EQ(obj.faces[0].FaceFlags, c.clip ? (0x5u | ZELT_FF_CLIP) : 0x5u);
            EXPECT_EQ(obj.faces[0].DepthKey, 30);
        } else {
            EXPECT_EQ(obj.faces[0].FaceFlags, before);
            EXPECT_EQ(obj.faces[0].DepthKey, 0);
        }
        ZELT_FreeDeepBuffer(&scene);
    }
}

TEST(DeepBuffer, CullingKeysAndLights) {
    // Face 0 counter-clockwise (kept), face 1 clockwise (culled, but keeps its DepthKey),
    // face 2 of zero area (kept), face 3 with a sum whose 32-bit product wraps: 50000 * 50000
    // is negative in 32 bits, so the clockwise test fails and the face stays.
    Object one({Front(100),
                {Corner{10, 10, 200, 0}, Corner{50, 50, 200, 0}, Corner{10, 50, 200, 0}},
                {Corner{0, 0, 40, 0}, Corner{5, 5, 40, 0}, Corner{10, 10, 40, 0}},
                {Corner{0, 50000, -10, 0}, Corner{0, 0, -10, 0}, Corner{50000, 0, -9, 0}}});
    // Two-sided: the clockwise face stays. Its key, beyond 16 bits, is held at 0x7FFE.
    Object two({{Corner{10, 10, 60000, 0}, Corner{50, 50, 60000, 0}, Corner{10, 50, 60000, 0}}},
               ZELT_RF_TWOSIDED);
    // Always farthest: key 0x7FFF whatever the depth.
    Object back({Front(5)}, ZELT_RF_FARTHEST);
    Object inactive({Front(7)});
    inactive.entity.EntityFlags = 0;
    ZELT_Entity lightOn = Light(1000, 0x03FFFFFF); // the low bits do not matter
    ZELT_Entity lightFar = Light(50000, 0);
    std::vector<ZELT_Entity> lightsOff;
    for (uint32_t bit = 0x04000000u; bit != 0; bit <<= 1) lightsOff.push_back(Light(10, bit));
    ZELT_Entity camera{};
    camera.Type = ZELT_CAMERA;
    camera.EntityFlags = ZELT_EF_ACTIVE;

    ZELT_Scene scene{};
    Link(&scene, {&one.entity, &lightOn, &lightsOff[0], &lightsOff[1], &lightsOff[2],
                  &lightsOff[3], &lightsOff[4], &lightsOff[5], &two.entity, &camera,
                  &inactive.entity, &back.entity, &lightFar});
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 7);
    ExpectEntries(scene, {{ZELT_DE_FACE, 75, &one.faces[0]},
                          {ZELT_DE_FACE, 30, &one.faces[2]},
                          {ZELT_DE_FACE, -8, &one.faces[3]}, // -29 >> 2
                          {ZELT_DE_FLARE, 750, &lightOn},
                          {ZELT_DE_FACE, 0x7FFE, &two.faces[0]}, // 45000 held
                          {ZELT_DE_FACE, 0x7FFF, &back.faces[0]},
                          {ZELT_DE_FLARE, 0x7FFE, &lightFar}}); // 37500 held
    EXPECT_EQ(one.faces[1].DepthKey, 150);
    EXPECT_EQ(two.faces[0].DepthKey, 45000);
    EXPECT_EQ(back.faces[0].DepthKey, 0x7FFF);
    EXPECT_EQ(inactive.faces[0].DepthKey, 0);

    // The far face and light sort behind everything but the always-farthest face; between the
    // two equal keys the order is the sort's (worked through its gaps 3 and 1).
    ZELT_SortDeepBuffer(&scene);
    ExpectEntries(scene, {{ZELT_DE_FACE, 0x7FFF, &back.faces[0]},
                          {ZELT_DE_FACE, 0x7FFE, &two.faces[0]},
                          {ZELT_DE_FLARE, 0x7FFE, &lightFar},
                          {ZELT_DE_FLARE, 750, &lightOn},
                          {ZELT_DE_FACE, 75, &one.faces[0]},
                          {ZELT_DE_FACE, 30, &one.faces[2]},
                          {ZELT_DE_FACE, -8, &one.faces[3]}});
    ZELT_FreeDeepBuffer(&scene);
}

// DeepArea sums twice the screen area of the faces entered whose corners are all in view: a
// face with a clip code counts nothing, a culled one nothing, a two-sided one facing away its
// area all the same.
TEST(DeepBuffer, AreaOfTheFacesInView) {
    const auto twice = [](const std::array<Corner, 3>& t) {
        const int64_t cross = int64_t{t[1].x - t[0].x} * (t[2].y - t[0].y) -
                              int64_t{t[2].x - t[0].x} * (t[1].y - t[0].y);
        return cross < 0 ? -cross : cross;
    };
    const std::array<Corner, 3> big = Front(100);
    const std::array<Corner, 3> small{Corner{300, 200, 90, 0}, Corner{300, 207, 90, 0},
                                      Corner{313, 201, 90, 0}};
    const std::array<Corner, 3> away{big[0], big[2], big[1]};
    Object one({big, small, away, Front(100, 0, ZELT_OC_RIGHT, 0)});
    Object two({away}, ZELT_RF_TWOSIDED);
    ZELT_Scene scene{};
    Link(&scene, {&one.entity, &two.entity});
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 4); // the one-sided face facing away is culled
    EXPECT_EQ(scene.DeepArea, twice(big) + twice(small) + twice(away));
    EXPECT_EQ(twice(big), 40 * 40);
    // Every update starts again; freeing the buffers clears it.
    Link(&scene, {&two.entity});
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 1);
    EXPECT_EQ(scene.DeepArea, twice(away));
    ZELT_FreeDeepBuffer(&scene);
    EXPECT_EQ(scene.DeepArea, 0);
}

TEST(DeepBuffer, KeysBeyondSixteenBitsAreHeldNotWrapped) {
    // Face keys are (z0 + z1 + z2) >> 2 and light keys (3 * depth) >> 2. Every key inside
    // -32768 .. 32766 is kept; beyond it the key is held at the end of the range, where
    // cutting it to 16 bits would have made a far face the nearest (or a face reaching far
    // behind the viewer the farthest). 0x7FFF stays the always-farthest key.
    struct Case {
        int32_t z0, z1, z2; // a face's corner depths; a light at depth z0 when z1 = z2 = 0
        bool light;
        int32_t key;     // the 32-bit key
        int16_t sortKey; // the entry's key
    };
    const Case cases[] = {
        {43688, 43688, 43688, false, 32766, 32766},
        {43689, 43689, 43690, false, 32767, 0x7FFE},
        {43690, 43691, 43691, false, 32768, 0x7FFE},
        {60000, 64000, 70000, false, 48500, 0x7FFE}, // straddles the far plane 64000
        {87386, 87386, 87392, false, 65541, 0x7FFE}, // used to wrap to 5
        {-10, -10, -9, false, -8, -8},
        {-43690, -43690, -43692, false, -32768, -32768},
        {-43690, -43690, -43696, false, -32769, -32768}, // used to wrap to 32767
        {43688, 0, 0, true, 32766, 32766},
        {43690, 0, 0, true, 32767, 0x7FFE},
        {63999, 0, 0, true, 47999, 0x7FFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.z0 << " " << c.z1 << " " << c.z2);
        Object obj({{Corner{10, 10, c.z0, 0}, Corner{10, 50, c.z1, 0}, Corner{50, 50, c.z2, 0}}});
        ZELT_Entity light = Light(c.z0, 0);
        ZELT_Scene scene{};
        Link(&scene, {c.light ? &light : &obj.entity});
        ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
        ASSERT_EQ(ZELT_UpdateDeepBuffer(&scene), 1);
        EXPECT_EQ(scene.DeepBuffer[0].Key, c.sortKey);
        if (!c.light) {
            EXPECT_EQ(obj.faces[0].DepthKey, c.key);
        }
        ZELT_FreeDeepBuffer(&scene);
    }
}

TEST(DeepBuffer, FacesAddedAfterSizingNeverOverrunTheBuffer) {
    Object obj({Front(1), Front(2), Front(3)});
    obj.entity.FaceCount = 1;
    ZELT_Scene scene{};
    Link(&scene, {&obj.entity});
    ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
    obj.entity.FaceCount = 3;
    EXPECT_EQ(ZELT_UpdateDeepBuffer(&scene), 1);
    EXPECT_EQ(scene.DeepBuffer[0].Item, &obj.faces[0]);
    ZELT_FreeDeepBuffer(&scene);
}

TEST(DeepSort, OrderIncludingEqualKeys) {
    struct Case {
        std::vector<int16_t> keys;
        std::vector<int> order; // original positions, front to back of the sorted buffer
    };
    // Worked by hand through the gap sequence; equal keys swap whenever they meet.
    const Case cases[] = {
        {{5, 3, 9}, {2, 0, 1}},
        {{1, 1}, {1, 0}},
        {{2, 2, 2}, {2, 1, 0}},
        {{5, 5, 3, 5}, {1, 3, 0, 2}},
        {{1, 2, 1, 2, 1}, {1, 3, 0, 2, 4}},
        {{-1, 32767, -32768, 0}, {1, 3, 0, 2}},
        {{7}, {0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        EXPECT_EQ(SortedOrder(c.keys), c.order);
    }
}

TEST(DeepSort, LargeInputsAreOrderedPermutations) {
    std::mt19937 rng(11);
    for (int n : {2, 3, 17, 50, 64}) {
        std::vector<int16_t> keys(n);
        for (auto& k : keys) k = static_cast<int16_t>(static_cast<int>(rng() % 21) - 10);
        const std::vector<int> order = SortedOrder(keys);
        std::vector<int16_t> got;
        for (int i : order) got.push_back(keys[i]);
        std::vector<int16_t> want = keys;
        std::sort(want.begin(), want.end(), std::greater<>());
        EXPECT_EQ(got, want);
        std::vector<int> seen = order;
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], i);
    }
}

// The sort against the exchanging Shell sort it must reproduce, entry for entry, over random
// keys drawn from few values (many equal keys), in a buffer sized by ZELT_AllocDeepBuffer (which
// carries the sort's scratch) and in one the caller made.
TEST(DeepSort, MatchesTheExchangingShellSortOnManyEqualKeys) {
    auto reference = [](std::vector<ZELT_DeepEntry> d) {
        const int32_t n = static_cast<int32_t>(d.size());
        for (int32_t gap = n >> 1; gap > 0; gap >>= 1)
            for (int32_t i = gap; i < n; ++i)
                for (int32_t j = i; j >= gap && d[j - gap].Key <= d[j].Key; j -= gap)
                    std::swap(d[j - gap], d[j]);
        return d;
    };
    std::mt19937 rng(23);
    for (int n : {2, 5, 64, 1000, 10012}) {
        for (int values : {2, 40, 65536}) {
            SCOPED_TRACE(testing::Message() << n << " entries, " << values << " key values");
            std::vector<ZELT_Face> faces(static_cast<size_t>(n));
            ZELT_Entity obj{};
            obj.Type = ZELT_OBJECT;
            obj.FaceCount = static_cast<uint32_t>(n);
            obj.Faces = faces.data();
            ZELT_Scene scene{};
            scene.FirstEntity = &obj;
            ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
            ASSERT_NE(scene.DeepOrder, nullptr);
            std::vector<ZELT_DeepEntry> input(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                input[i] = {ZELT_DE_FACE,
                            static_cast<int16_t>(static_cast<int>(rng() % values) - values / 2),
                            &faces[static_cast<size_t>(i)]};
            const std::vector<ZELT_DeepEntry> want = reference(input);

            std::copy(input.begin(), input.end(), scene.DeepBuffer);
            scene.DeepCount = n;
            ZELT_SortDeepBuffer(&scene);
            std::vector<ZELT_DeepEntry> own = input;
            ZELT_Scene bare{};
            bare.DeepBuffer = own.data();
            bare.DeepCapacity = bare.DeepCount = n;
            ZELT_SortDeepBuffer(&bare);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(scene.DeepBuffer[i].Item, want[i].Item) << "allocated, at " << i;
                ASSERT_EQ(own[i].Item, want[i].Item) << "caller's buffer, at " << i;
            }
            ZELT_FreeDeepBuffer(&scene);
        }
    }
}

// The sort against the plain shifting Shell sort over a table of key patterns and sizes: the
// sizes around the powers of two, odd ones, the frame's usual counts and beyond 65536 entries
// (where the sort's words widen); the keys random over the whole range, from few values, all
// equal, rising, falling, the two extreme keys alone, and a narrow band as a frame makes. Each
// buffer comes from ZELT_AllocDeepBuffer with room for a few entries more than are filled.
TEST(DeepSort, MatchesTheShiftingShellSortOverATableOfInputs) {
    using Keys = int16_t (*)(std::mt19937&, int32_t i, int32_t n);
    struct Pattern {
        const char* name;
        Keys key;
        int32_t maxSize; // the reference's work grows with the square of long runs of equal keys
    };
    const Pattern patterns[] = {
        {"random", [](std::mt19937& r, int32_t, int32_t) { return Pick(r, -32768, 65536); },
         1 << 30},
        {"two values", [](std::mt19937& r, int32_t, int32_t) { return Pick(r, 7, 2); }, 5000},
        {"40 values", [](std::mt19937& r, int32_t, int32_t) { return Pick(r, -20, 40); }, 20000},
        {"2000 values", [](std::mt19937& r, int32_t, int32_t) { return Pick(r, -1000, 2000); },
         1 << 30},
        {"all equal", [](std::mt19937&, int32_t, int32_t) { return int16_t{-5}; }, 5000},
        {"rising",
         [](std::mt19937&, int32_t i, int32_t n) {
             return static_cast<int16_t>(-32768 + int64_t{i} * 65535 / (n > 1 ? n - 1 : 1));
         },
         1 << 30},
        {"falling",
         [](std::mt19937&, int32_t i, int32_t n) {
             return static_cast<int16_t>(32767 - int64_t{i} * 65535 / (n > 1 ? n - 1 : 1));
         },
         1 << 30},
        {"extremes",
         [](std::mt19937& r, int32_t, int32_t) {
             return static_cast<int16_t>(r() & 1 ? 0x7FFF : -32768);
         },
         5000},
        {"narrow band", [](std::mt19937& r, int32_t, int32_t) { return Pick(r, 900, 1400); },
         1 << 30},
    };
    const int32_t sizes[] = {0,    1,    2,    3,     4,     5,     7,     8,     9,    16,
                             31,   32,   33,   64,    100,   127,   128,   1000,  1023, 1024,
                             4096, 4097, 5583, 10012, 65535, 65536, 65537, 100000};
    std::mt19937 rng(31);
    for (const Pattern& pattern : patterns) {
        for (int32_t n : sizes) {
            if (n > pattern.maxSize) continue;
            SCOPED_TRACE(testing::Message() << pattern.name << ", " << n << " entries");
            std::vector<ZELT_Face> faces(static_cast<size_t>(n) + 3);
            ZELT_Entity obj{};
            obj.Type = ZELT_OBJECT;
            obj.FaceCount = static_cast<uint32_t>(faces.size());
            obj.Faces = faces.data();
            ZELT_Scene scene{};
            scene.FirstEntity = &obj;
            ASSERT_EQ(ZELT_AllocDeepBuffer(&scene), 1);
            std::vector<ZELT_DeepEntry> input(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                input[i] = {ZELT_DE_FACE, pattern.key(rng, i, n), &faces[static_cast<size_t>(i)]};
            const std::vector<ZELT_DeepEntry> want = ShellReference(input);
            std::copy(input.begin(), input.end(), scene.DeepBuffer);
            scene.DeepCount = n;
            ZELT_SortDeepBuffer(&scene);
            int32_t first = 0;
            while (first < n && scene.DeepBuffer[first].Item == want[first].Item &&
                   scene.DeepBuffer[first].Key == want[first].Key)
                ++first;
            EXPECT_EQ(first, n) << "the first entry out of place";
            ZELT_FreeDeepBuffer(&scene);
        }
    }
}
