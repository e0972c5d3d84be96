// Scene files from a memory image with its length: the loader must refuse or load any input
// without reading or writing outside what it has, and leave nothing allocated.
#include "fuzz_common.h"

#include "zelt/scenefile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Building colour tables takes milliseconds per table, so only one input in eight (picked
    // by its length) loads with a palette; the others exercise the parser at full speed.
    ZELT_Palette* palette = size % 8 == 0 ? fuzz::Palette() : nullptr;
    const uint64_t live = ZELT_AllocLiveBlocks();
    int32_t status = 0;
    ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(data)},
                           {ZELT_LS_LENGTH, size},
                           {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_LS_FILEHOOK, ZELT_TagPtr(fuzz::FileHook())},
                           {ZELT_LS_PALETTE, ZELT_TagPtr(palette)},
                           {ZELT_TAG_DONE, 0}};
    ZELT_Scene* scene = ZELT_LoadScene(tags);
    if ((scene != nullptr) != (status == 0)) std::abort();
    ZELT_FreeScene(scene);
    if (ZELT_AllocLiveBlocks() != live) std::abort(); // a leak through the engine allocator
    return 0;
}
