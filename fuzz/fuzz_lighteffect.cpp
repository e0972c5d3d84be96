// Light-effect files from a memory image with its length, with a palette (tables built) and a
// scene (maps looked up and added there).
#include "fuzz_common.h"

#include "zelt/lighteffect.h"
#include "zelt/scenefile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZELT_Palette* palette = fuzz::Palette();
    const uint64_t live = ZELT_AllocLiveBlocks();
    auto* scene = static_cast<ZELT_Scene*>(ZELT_AllocVec(sizeof(ZELT_Scene), ZELT_MEMF_CLEAR));
    if (!scene) return 0;
    int32_t status = 0;
    ZELT_TagItem tags[] = {{ZELT_LELOAD_IMAGE, ZELT_TagPtr(data)},
                           {ZELT_LELOAD_IMAGESIZE, size},
                           {ZELT_LELOAD_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_LELOAD_HOOK, ZELT_TagPtr(fuzz::FileHook())},
                           {ZELT_LELOAD_PALETTE, ZELT_TagPtr(palette)},
                           {ZELT_LELOAD_SCENE, ZELT_TagPtr(scene)},
                           {ZELT_TAG_DONE, 0}};
    ZELT_LightEffect* list = ZELT_LoadLightEffect(tags);
    if (list && status != 0) std::abort();
    // The effects read were appended to the scene, which releases them with its maps and tables.
    ZELT_FreeScene(scene);
    if (ZELT_AllocLiveBlocks() != live) std::abort();
    return 0;
}
