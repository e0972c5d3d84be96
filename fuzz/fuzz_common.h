// What the fuzz targets share: a 256-colour palette with an octree, and a file hook that
// answers every name with a raw 256 x 256 map, so map chunks of fuzzed files load.
#pragma once

#include "zelt/colour.h"
#include "zelt/scene.h"

#include <cstring>
#include <vector>

namespace fuzz {

inline ZELT_Palette* Palette() {
    static ZELT_Palette* palette = [] {
        std::vector<uint32_t> table(3 * 256 + 2);
        table[0] = 256u << 16;
        for (uint32_t i = 0; i < 256; ++i) {
            table[1 + 3 * i] = ((i * 37) & 255) * 0x01010101u;
            table[2 + 3 * i] = ((i * 91) & 255) * 0x01010101u;
            table[3 + 3 * i] = i * 0x01010101u;
        }
        ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table.data())},
                               {ZELT_PAL_OCTREE, 1},
                               {ZELT_TAG_DONE, 0}};
        return ZELT_AllocPalette(tags);
    }();
    return palette;
}

inline uintptr_t RawMapEntry(ZELT_Hook*, void* name, void* size) {
    auto* data = static_cast<uint8_t*>(ZELT_AllocVec(65536, 0));
    if (!data) return 0;
    // Every row is the same 256 bytes: pen x XOR the first byte of the name.
    const char* n = static_cast<const char*>(name);
    uint8_t row[256];
    for (int x = 0; x < 256; ++x) row[x] = static_cast<uint8_t>(x ^ (n ? n[0] : 0));
    for (int y = 0; y < 256; ++y) std::memcpy(data + 256 * y, row, 256);
    if (size) *static_cast<uint32_t*>(size) = 65536;
    return reinterpret_cast<uintptr_t>(data);
}

inline ZELT_Hook* FileHook() {
    static ZELT_Hook hook{RawMapEntry, nullptr};
    return &hook;
}

} // namespace fuzz
