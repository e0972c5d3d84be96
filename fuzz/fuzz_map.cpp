// Maps from memory (ILBM or raw) with their length, as the file hook hands them over; the first
// byte picks the map type.
#include "fuzz_common.h"

#include "zelt/texture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t type = data[0] & 3;
    ++data, --size;
    const uint64_t live = ZELT_AllocLiveBlocks();
    // The loader takes the image over, so it gets a copy from the engine allocator, in a block
    // of the file's length and 512 zero bytes as the programs' loader gives it.
    auto* image = static_cast<uint8_t*>(ZELT_AllocVec(size + 512, ZELT_MEMF_CLEAR));
    if (!image) return 0;
    if (size) std::memcpy(image, data, size);
    ZELT_TagItem tags[] = {{ZELT_MAP_NAME, ZELT_TagPtr("fuzz.map")},
                           {ZELT_MAP_DATA, ZELT_TagPtr(image)},
                           {ZELT_MAP_DATASIZE, size},
                           {ZELT_MAP_TYPE, ZELT_TagInt(type)},
                           {ZELT_TAG_DONE, 0}};
    ZELT_Map* map = ZELT_LoadMap(tags);
    if (map && type != ZELT_MAP_TRANS && !map->Texels) std::abort();
    ZELT_FreeMap(map);
    if (ZELT_AllocLiveBlocks() != live) std::abort();
    return 0;
}
