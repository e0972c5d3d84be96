// Loading a 256 x 256 map from an 8-plane ByteRun1 ILBM image in memory.
#include "datagen.h"
#include "zelt/bytes.h"
#include "zelt/texture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) { zelt_io::AppendBE32(b, v); }

// A picture with flat areas and detail, as a texture has.
Bytes MakeIlbm() {
    const int w = 256, h = 256, rb = w / 8;
    Bytes body;
    uint8_t plane[rb];
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < 8; ++p) {
            for (int c = 0; c < rb; ++c) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = 8 * c + k;
                    // Squares of 32 x 32 pixels alternate between the flat pen 0x40 and the
                    // pattern x ^ y: pixel (0, 0) gets 0x40, pixel (40, 3) gets 43.
                    const int pen = ((x / 32 + y / 32) & 1) ? (x ^ y) & 0xFF : 0x40;
                    // The leftmost of eight pixels takes the top bit: x = 0 lands in bit 7, x = 7
                    // in bit 0.
                    byte |= static_cast<uint8_t>(((pen >> p) & 1) << (7 - k));
                }
                plane[c] = byte;
            }
            // Each plane's row is packed by itself, planes 0 to 7 of one line before the next
            // line, the order in which ILBM stores them.
            dg::PackByteRun1Row(plane, rb, body);
        }
    Bytes bmhd = {1, 0, 1, 0, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 10, 11, 1, 0x40, 1, 0};
    Bytes f = {'F', 'O', 'R', 'M'};
    // The FORM length counts what follows it, pad byte included: a body of 1001 bytes gives 40 +
    // 1001 + 1 = 1042. The BODY length leaves the pad out.
    Put32(f, static_cast<uint32_t>(4 + 8 + 20 + 8 + body.size() + (body.size() & 1)));
    f.insert(f.end(), {'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D'});
    Put32(f, 20);
    f.insert(f.end(), bmhd.begin(), bmhd.end());
    f.insert(f.end(), {'B', 'O', 'D', 'Y'});
    Put32(f, static_cast<uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    if (body.size() & 1) f.push_back(0);
    return f;
}

// Each pass needs its own copy of the image, so the measured time includes the allocation, the
// copy and the release of the map.
void BM_LoadMapByteRun1(benchmark::State& state) {
    const Bytes file = MakeIlbm();
    const int32_t type = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The loader takes the image over, as it does from a file hook.
        auto* data = static_cast<uint8_t*>(ZELT_AllocVec(file.size(), 0));
        std::memcpy(data, file.data(), file.size());
        ZELT_TagItem tags[] = {{ZELT_MAP_DATA, ZELT_TagPtr(data)},
                               {ZELT_MAP_DATASIZE, file.size()},
                               {ZELT_MAP_TYPE, ZELT_TagInt(type)},
                               {ZELT_TAG_DONE, 0}};
        ZELT_Map* map = ZELT_LoadMap(tags);
        if (!map) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(map);
        ZELT_FreeMap(map);
    }
    state.counters["image_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadMapByteRun1)
    ->Arg(ZELT_MAP_COLOR)
    ->Arg(ZELT_MAP_BUMP)
    ->Unit(benchmark::kMicrosecond);

void BM_LoadMapIFF(benchmark::State& state) {
    const Bytes file = MakeIlbm();
    for (auto _ : state) {
        int32_t w = 0, h = 0;
        // The image is only lent here, so one file serves every pass; the returned picture is the
        // caller's to free.
        uint8_t* pic = ZELT_LoadMapIFF(nullptr, file.data(), &w, &h, file.size());
        benchmark::DoNotOptimize(pic);
        ZELT_FreeVec(pic);
    }
}
BENCHMARK(BM_LoadMapIFF)->Unit(benchmark::kMicrosecond);

} // namespace
