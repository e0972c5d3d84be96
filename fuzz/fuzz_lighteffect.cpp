// Light-effect files from a memory image with its length, with a scene (maps looked up and added
// there) and, for some inputs, a palette (tables built).
#include "fuzz_common.h"

#include "zelt/lighteffect.h"
#include "zelt/scenefile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The colour tables of the elements take most of the time of an input and follow only the
    // level and mode of each element, so one input in four (picked by its length) is loaded
    // with a palette; the others exercise the reader at full speed.
    ZELT_Palette* palette = size % 4 == 0 ? fuzz::Palette() : nullptr;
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
