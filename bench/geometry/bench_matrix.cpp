// Per-frame matrices of a scene of 1000 entities in a shuffled tree.
#include "zelt/matrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// Times the matrix pass over a tree of entities linked in shuffled order. Random poses are set on
// entities held in one vector, whose parent pointers build the tree while a shuffled pointer list
// supplies the Next links. The vector must not be resized afterwards, since Parent, Next and
// FirstEntity all point into it.
static void BM_CalcTransMatrices(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<ZELT_Entity> ents(n);
    std::mt19937 rng(3);
    for (int i = 0; i < n; ++i) {
        ZELT_Entity& e = ents[i];
        e.Position[0] = static_cast<int32_t>(rng() % 2000) - 1000;
        e.Position[2] = static_cast<int32_t>(rng() % 2000);
        e.Heading = static_cast<int32_t>(rng() % (360 << 16));
        e.Pitch = static_cast<int32_t>(rng() % (360 << 16));
        e.Bank = static_cast<int32_t>(rng() % (360 << 16));
        // Entity 0 is the root; entity 5, for example, hangs under (5 - 1) / 2 = 2.
        e.Parent = i > 0 ? &ents[(i - 1) / 2] : nullptr; // a binary tree
    }
    std::vector<ZELT_Entity*> order;
    for (auto& e : ents) order.push_back(&e);
    std::shuffle(order.begin(), order.end(), rng); // parents before and after children
    ZELT_Scene scene{};
    scene.FirstEntity = order[0];
    // Stops one short, so the last entity's Next keeps its initial value.
    for (int i = 0; i + 1 < n; ++i) order[i]->Next = order[i + 1];
    ZELT_Entity camera{};
    camera.Position[2] = -500;
    camera.Heading = 10 << 16;
    for (auto _ : state) {
        ZELT_CalcTransMatrices(&scene, &camera);
        benchmark::DoNotOptimize(ents[n - 1].Matrix);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CalcTransMatrices)->Arg(1000);
