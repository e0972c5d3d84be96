// Posing a 200-entity scene: spline and linear key tracks, morph sequences and the camera.
#include "zelt/animation.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kEntities = 200;
constexpr uint32_t kKeys = 12;
constexpr uint32_t kSpan = 709379;  // one second between keys
constexpr uint32_t kMorphEvery = 8; // one entity in eight is a morph object

// Every record lives in vectors sized up front, so the pointers between them stay valid.
struct BenchScene {
    // One record more than the objects: index 200 is the camera, which also gets its own 12 keys.
    std::vector<ZELT_Entity> entities = std::vector<ZELT_Entity>(kEntities + 1);
    std::vector<ZELT_KeyFrame> keys = std::vector<ZELT_KeyFrame>((kEntities + 1) * kKeys);
    // Sized as if every entity could be a morph object, so that e itself gives the offset; the
    // shares of the other entities stay unused.
    std::vector<ZELT_Vertex> vertices = std::vector<ZELT_Vertex>(kEntities * 4 * 16);
    std::vector<ZELT_Vertex*> sets = std::vector<ZELT_Vertex*>(kEntities * 4);
    std::vector<ZELT_Face> faces = std::vector<ZELT_Face>(kEntities * 8);
    std::vector<uint32_t> indices = std::vector<uint32_t>(kEntities * 8 * 3);
    // Entries name vertex sets, so each stays below the 4 of MorphFrameCount. The morph objects
    // point straight at this member, so a BenchScene must not be copied or moved once built.
    uint32_t sequence[6] = {0, 1, 2, 3, 2, 1};
    ZELT_Scene scene{};

    BenchScene() {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int32_t> value(-100000, 100000);
        std::uniform_real_distribution<float> param(-0.5f, 0.5f);
        for (uint32_t e = 0; e <= kEntities; ++e) {
            ZELT_Entity& ent = entities[e];
            ent.Type = e == kEntities ? ZELT_CAMERA : ZELT_OBJECT;
            for (uint32_t k = 0; k < kKeys; ++k) {
                ZELT_KeyFrame& key = keys[e * kKeys + k];
                key.Time = k * kSpan;
                key.Position[0] = value(rng);
                key.Position[1] = value(rng);
                key.Position[2] = value(rng);
                key.Heading = value(rng) * 30;
                key.Pitch = value(rng) * 30;
                key.Bank = value(rng) * 30;
                key.Tension = param(rng);
                key.Continuity = param(rng);
                key.Bias = param(rng);
                // One key in five is linear, shifted by one from entity to entity: entity 0 has
                // keys 0, 5 and 10, entity 1 has 4 and 9.
                key.KeyFlags = (e + k) % 5 == 0 ? ZELT_KF_LINEAR : 0;
                // The last key ends the chain; &key + 1 would lead into the next entity's keys.
                key.Next = k + 1 < kKeys ? &key + 1 : nullptr;
            }
            ent.KeyFrames = &keys[e * kKeys];
            ent.KeyFrameCount = kKeys;
            // Entity 199 ends the list. The camera stays out of it and is reached through
            // scene.Camera.
            if (e < kEntities) ent.Next = e + 1 < kEntities ? &entities[e + 1] : nullptr;
            if (e < kEntities && e % kMorphEvery == 0) MakeMorph(ent, e);
        }
        scene.FirstEntity = &entities[0];
        scene.EntityCount = kEntities;
        scene.Camera = &entities[kEntities];
    }

    // Four vertex sets of 16 vertices and 8 faces.
    void MakeMorph(ZELT_Entity& ent, uint32_t e) {
        ent.Type = ZELT_MORPHOBJECT;
        ent.MorphFrameCount = 4;
        ent.MorphVertices = &sets[e * 4];
        for (uint32_t f = 0; f < 4; ++f) sets[e * 4 + f] = &vertices[(e * 4 + f) * 16];
        ent.VertexCount = 16;
        ent.FaceCount = 8;
        ent.Faces = &faces[e * 8];
        ent.FaceIndices = &indices[e * 24];
        // Steps of 5 through 16 vertices give 0, 5, 10, then 15, 4, 9: in range, with three
        // different corners in each face.
        for (uint32_t i = 0; i < 24; ++i) ent.FaceIndices[i] = (i * 5) % 16;
        ent.SeqTable = sequence;
        ent.SeqLength = 6;
        ent.SeqStep = 75000;
    }
};

void BM_SetSceneFrame(benchmark::State& state) {
    BenchScene b;
    uint32_t t = 0;
    for (auto _ : state) {
        ZELT_SetSceneFrame(&b.scene, t);
        benchmark::DoNotOptimize(b.entities[kEntities / 2].Position[0]);
        // Wraps after 12 s, while the last key lies at 11 s, so about a twelfth of the frames
        // falls past the end of the tracks.
        t = (t + 14187) % (kKeys * kSpan); // about 50 frames a second
    }
    // The 200 objects and the camera make 201 items a frame.
    state.SetItemsProcessed(state.iterations() * (kEntities + 1));
}
BENCHMARK(BM_SetSceneFrame);

} // namespace
