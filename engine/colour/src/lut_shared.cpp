// Shared light tables: reference-counted records kept in a scene's LUTList, matched by kind,
// level and key, each with a 65536-byte table indexed by light pen and destination pen.
#include "colour_private.h"

ZELT_TagItem AllocLUTTagList[5] = {{ZELT_LUT_KIND, 0},
                                   {ZELT_LUT_LEVEL, 0x10000},
                                   {ZELT_LUT_SCENE, 0},
                                   {ZELT_LUT_PALETTE, 0},
                                   {ZELT_TAG_DONE, 0}};
const ZELT_TagItem HardFreeTagList[2] = {{ZELT_LUTFREE_FORCE, 1}, {ZELT_TAG_DONE, 0}};

namespace {
bool HasTable(uint32_t kind) {
    return kind == ZELT_LUT_ADD || kind == ZELT_LUT_SUB || kind == ZELT_LUT_BLEND;
}

// Fills the light table of `kind` at strength `level` (16.16). Products are taken in 64 bits so
// that any level a file holds stays defined; levels of 0..1.0 never need more than 32.
void FillLightTable(uint8_t* t, uint32_t kind, int32_t level, const ZELT_Palette* palette,
                    const PenComponents& pc) {
    const int64_t keep = 0x10000 - int64_t{level}; // destination weight of a blended light
    for (int i = 0; i < 256; ++i) {
        uint8_t* row = t + i * 256;
        int64_t lit[3]; // C[i] · level per channel
        for (int c = 0; c < 3; ++c) lit[c] = int64_t{pc.C[c][i]} * level;
        if (kind == ZELT_LUT_BLEND) {
            if (lit[0] == 0 && lit[1] == 0 && lit[2] == 0) {
                // No light: the destination stays as it is, without a search.
                for (int j = 0; j < 256; ++j) row[j] = static_cast<uint8_t>(j);
                continue;
            }
            for (int j = 0; j < 256; ++j) {
                int32_t v[3];
                for (int c = 0; c < 3; ++c) v[c] = Clamp255((lit[c] + pc.C[c][j] * keep) >> 16);
                row[j] = static_cast<uint8_t>(ZELT_FastFitBestPen(palette, v[0], v[1], v[2]));
            }
            continue;
        }
        int64_t L[3];
        for (int c = 0; c < 3; ++c) L[c] = kind == ZELT_LUT_ADD ? lit[c] >> 16 : -(lit[c] >> 16);
        for (int j = 0; j < 256; ++j)
            row[j] = static_cast<uint8_t>(ZELT_FastFitBestPen(palette, Clamp255(pc.C[0][j] + L[0]),
                                                              Clamp255(pc.C[1][j] + L[1]),
                                                              Clamp255(pc.C[2][j] + L[2])));
    }
}
} // namespace

ZELT_LUT* ZELT_AllocLUT(const ZELT_TagItem* tags) {
    const auto* palette =
        ZELT_TagToPtr<const ZELT_Palette>(ZELT_GetTagData(ZELT_LUT_PALETTE, 0, tags));
    if (!palette) return nullptr;
    const auto kind = static_cast<uint32_t>(ZELT_GetTagData(ZELT_LUT_KIND, 0, tags));
    const int32_t level = ZELT_TagToInt(ZELT_GetTagData(ZELT_LUT_LEVEL, 0x10000, tags));
    const uintptr_t key = ZELT_GetTagData(ZELT_LUT_KEY, 0, tags);
    auto* scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_LUT_SCENE, 0, tags));

    if (scene)
        for (ZELT_LUT* l = scene->LUTList; l; l = l->Next)
            if (l->Kind == kind && l->Level == level && l->Key == key) {
                ++l->UseCount;
                return l;
            }

    PenComponents pc;
    if (HasTable(kind) && !ReadPenComponents(palette, pc)) return nullptr;
    auto* lut = static_cast<ZELT_LUT*>(ZELT_AllocVec(sizeof(ZELT_LUT), ZELT_MEMF_CLEAR));
    if (!lut) return nullptr;
    lut->Kind = kind;
    lut->Level = level;
    lut->Key = key;
    if (HasTable(kind)) {
        lut->Table = static_cast<uint8_t*>(ZELT_AllocVec(ZELT_LUT_BYTES, ZELT_MEMF_ANY));
        if (!lut->Table) {
            ZELT_FreeVec(lut);
            return nullptr;
        }
        FillLightTable(lut->Table, kind, level, palette, pc);
    }
    if (scene) {
        lut->Next = scene->LUTList;
        scene->LUTList = lut;
    }
    ++lut->UseCount;
    return lut;
}

void ZELT_FreeLUT(ZELT_LUT* lut, const ZELT_TagItem* tags) {
    if (!lut) return;
    --lut->UseCount;
    const bool force = (ZELT_GetTagData(ZELT_LUTFREE_FORCE, 0, tags) & 0xFFFF) != 0;
    if (lut->UseCount > 0 && !force) return;
    if (auto* scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_LUTFREE_SCENE, 0, tags)))
        for (ZELT_LUT** link = &scene->LUTList; *link; link = &(*link)->Next)
            if (*link == lut) {
                *link = lut->Next;
                break;
            }
    ZELT_FreeVec(lut->Table);
    ZELT_FreeVec(lut);
}
