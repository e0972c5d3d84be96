// Background pen of a scene.
#include "zelt/colour.h"
#include "zelt/scene.h"

int32_t ZELT_UpdateBackColorIndex(ZELT_Scene* scene, ZELT_Palette* palette) {
    if (!scene) return 0;
    // Without a palette there is nothing to match: the pen stays as it is.
    if (!palette) return scene->BackColorIndex;
    const uint32_t c = scene->BackColor;
    const uint32_t pen =
        ZELT_FastFitBestPen(palette, static_cast<int32_t>((c >> 16) & 0xFF),
                            static_cast<int32_t>((c >> 8) & 0xFF), static_cast<int32_t>(c & 0xFF));
    scene->BackColorIndex = static_cast<int32_t>(pen & 0xFF);
    return scene->BackColorIndex;
}
