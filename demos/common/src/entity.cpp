// Entity lookup by name and palette-key entries.
#include <cstring>

#include "zelt/demo.h"

// Finds entities and gives them morph sequences by walking a scene's Next links, fills palette-key
// entries the caller owns, and frees shine tables.
void FillPKeyEntry(PKeyEntry* entry, PKeyEntry* next, ZELT_Palette* palette, uint32_t time,
                   uint32_t flags) {
    entry->Next = next;
    entry->Time = time;
    entry->Palette = palette;
    entry->Flags = flags;
}

ZELT_Entity* FindEntity(ZELT_Entity* first, const char* name) {
    if (!name) return nullptr;
    // Unnamed entities are passed over, and of several with the same name the first wins.
    for (ZELT_Entity* e = first; e; e = e->Next)
        if (e->Name && std::strcmp(e->Name, name) == 0) return e;
    return nullptr;
}

void DemoSetMorph(ZELT_Entity* entity, uint32_t* table, uint32_t length, uint32_t step) {
    if (!entity || entity->Type != ZELT_MORPHOBJECT) return;
    entity->SeqTable = table;
    entity->SeqLength = length;
    entity->SeqStep = step;
    entity->MorphFrame = 0;
}

void DemoSetMorphAll(ZELT_Scene* scene, uint32_t* table, uint32_t length, uint32_t step) {
    if (!scene) return;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next)
        DemoSetMorph(e, table, length, step);
}

void DemoFreeShine(uint8_t*& table) {
    // Cleared before the free, or ZELT_ShineLUT would go on pointing at freed memory.
    if (ZELT_ShineLUT == table) ZELT_ShineLUT = nullptr;
    DemoFree(table);
}
