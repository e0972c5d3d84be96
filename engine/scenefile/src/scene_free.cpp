// Releasing a scene and everything it owns. Each list is walked by reading the successor before
// the current record goes.
#include "zelt/scenefile.h"

#include "zelt/colour.h"
#include "zelt/depth.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

namespace {

// Releases one entity and the arrays it owns, chosen by Type. A morph object's Vertices is left
// alone, since the reader stores its vertex sets only in MorphVertices. Maps, effects and the
// parent are references and stay.
void FreeEntityParts(ZELT_Entity* e) {
    for (ZELT_KeyFrame* key = e->KeyFrames; key;) {
        ZELT_KeyFrame* next = key->Next;
        ZELT_FreeVec(key);
        key = next;
    }
    if (e->Type == ZELT_OBJECT) {
        ZELT_FreeVec(e->Vertices);
        ZELT_FreeVec(e->Faces);
        ZELT_FreeVec(e->TransLUT);
    } else if (e->Type == ZELT_MORPHOBJECT) {
        ZELT_FreeVec(e->Faces);
        ZELT_FreeVec(e->TransLUT);
        if (e->MorphVertices) {
            // Runs to the declared count, so slots left empty by a file with fewer sets are passed
            // on too.
            for (uint32_t i = 0; i < e->MorphFrameCount; ++i) ZELT_FreeVec(e->MorphVertices[i]);
        }
        ZELT_FreeVec(e->MorphVertices);
        ZELT_FreeVec(e->FaceIndices);
    }
    ZELT_FreeVec(e->Name);
    ZELT_FreeVec(e);
}

} // namespace

void ZELT_FreeScene(ZELT_Scene* scene) {
    if (!scene) return;
    // The camera hangs off the scene, outside the FirstEntity list, and can be null when a load
    // failed early.
    if (scene->Camera) FreeEntityParts(scene->Camera);
    scene->Camera = nullptr;
    ZELT_FreeDeepBuffer(scene);
    for (ZELT_Entity* e = scene->FirstEntity; e;) {
        ZELT_Entity* next = e->Next;
        FreeEntityParts(e);
        e = next;
    }
    for (ZELT_LightEffect* fx = scene->LightEffects; fx;) {
        ZELT_LightEffect* next = fx->Next;
        ZELT_FreeLightEffect(fx, nullptr);
        fx = next;
    }
    // Maps go after the entities and effects that point to them.
    for (ZELT_Map* map = scene->MapList; map;) {
        ZELT_Map* next = map->Next;
        ZELT_FreeMap(map);
        map = next;
    }
    for (ZELT_LUT* lut = scene->LUTList; lut;) {
        ZELT_LUT* next = lut->Next;
        ZELT_FreeLUT(lut, HardFreeTagList);
        lut = next;
    }
    ZELT_FreeVec(scene);
}
