// Tag lists, hooks, the engine allocator and morph-frame selection.
#include "zelt/scene.h"

#include <gtest/gtest.h>
#include <vector>

// These tests pin down the basic services that scene code builds on: tag lookup, hook calls,
// counted allocation and the switching of morph frames. Each test builds its own data on the stack
// or in vectors. The allocator's block count and its failure switch are global, so the allocation
// test measures against a starting count and gives back what it took.
TEST(TagList, FirstPairWinsAndAbsentTakesDefault) {
    const uint32_t A = ZELT_TAG_BASE + 1, B = ZELT_TAG_BASE + 2;
    ZELT_TagItem tags[] = {{A, 10}, {B, 20}, {A, 30}, {ZELT_TAG_DONE, 0}, {B, 99}};
    EXPECT_EQ(ZELT_FindTagItem(A, tags), &tags[0]);
    EXPECT_EQ(ZELT_GetTagData(B, 0, tags), 20u);
    // Pairs after the terminator are not part of the list.
    EXPECT_EQ(ZELT_GetTagData(ZELT_TAG_BASE + 3, 7, tags), 7u);
    EXPECT_EQ(ZELT_FindTagItem(A, nullptr), nullptr);
    // Signed values travel as their 32-bit pattern; pointers keep every bit.
    int x = 0;
    ZELT_TagItem more[] = {{A, ZELT_TagInt(-5)}, {B, ZELT_TagPtr(&x)}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_TagToInt(ZELT_GetTagData(A, 0, more)), -5);
    EXPECT_EQ(ZELT_TagToPtr<int>(ZELT_GetTagData(B, 0, more)), &x);
}

// The sum shows which arguments arrived: h_Data 7 plus 100 for an object plus 1000 for a message
// gives 1107.
static uintptr_t Echo(ZELT_Hook* hook, void* object, void* message) {
    return reinterpret_cast<uintptr_t>(hook->h_Data) + (object ? 100u : 0u) +
           (message ? 1000u : 0u);
}

TEST(Hook, CallPassesArgumentsAndNullAnswersZero) {
    ZELT_Hook h{Echo, reinterpret_cast<void*>(uintptr_t{7})};
    int o = 0;
    EXPECT_EQ(ZELT_CallHook(&h, &o, &o), 1107u);
    EXPECT_EQ(ZELT_CallHook(&h, nullptr, nullptr), 7u);
    EXPECT_EQ(ZELT_CallHook(nullptr, &o, &o), 0u);
}

TEST(Alloc, ClearsCountsAndFailsTheNthCall) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    auto* p = static_cast<unsigned char*>(ZELT_AllocVec(64, ZELT_MEMF_CLEAR));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live + 1);

    ZELT_AllocFailAfter(2);
    void* a = ZELT_AllocVec(8, 0);
    void* b = ZELT_AllocVec(8, 0); // the second call from the switch fails
    void* c = ZELT_AllocVec(8, 0); // and only that one
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    // A request for zero bytes yields null and adds no live block, so there is nothing to free for
    // it.
    EXPECT_EQ(ZELT_AllocVec(0, 0), nullptr);
    ZELT_FreeVec(a);
    ZELT_FreeVec(c);
    ZELT_FreeVec(p);
    ZELT_FreeVec(nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST(Morph, SelectingAFrameRepointsEveryCorner) {
    constexpr uint32_t kFrames = 3, kVerts = 4;
    std::vector<std::vector<ZELT_Vertex>> sets(kFrames, std::vector<ZELT_Vertex>(kVerts));
    std::vector<ZELT_Vertex*> table;
    for (auto& s : sets) table.push_back(s.data());
    // Three indices per face, in face order: face 1 uses entries 3 to 5, so its first corner is
    // vertex 3 of the selected set.
    uint32_t indices[] = {0, 1, 2, 3, 2, 1};
    ZELT_Face faces[2] = {};
    ZELT_Entity m = {};
    m.Type = ZELT_MORPHOBJECT;
    m.VertexCount = kVerts;
    m.FaceCount = 2;
    m.Faces = faces;
    m.MorphFrameCount = kFrames;
    m.MorphVertices = table.data();
    m.FaceIndices = indices;

    ZELT_SetMorphObjectSequence(&m, 2);
    EXPECT_EQ(m.Vertices, table[2]);
    EXPECT_EQ(m.MorphFrame, 2u);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(faces[f].Corner[k], table[2] + indices[3 * f + k]) << f << "," << k;

    // Out of range or missing sets keep the current frame.
    ZELT_SetMorphObjectSequence(&m, kFrames);
    // Frame 0 is within range but now has no vertex set, so selecting it must leave both the frame
    // number and the corner pointers on frame 2.
    table[0] = nullptr;
    ZELT_SetMorphObjectSequence(&m, 0);
    EXPECT_EQ(m.MorphFrame, 2u);
    EXPECT_EQ(faces[0].Corner[0], table[2] + indices[0]);
}
