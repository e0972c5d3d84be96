// Light effects and their elements: allocation, release and element order.
#include "zelt/lighteffect.h"

#include "zelt/colour.h"

#include <cstring>

const ZELT_TagItem FreeLightEffectTags[2] = {{ZELT_LEEFREE_ALL, 1}, {ZELT_TAG_DONE, 0}};

namespace {

// Copy of `name` (null stays null); false when memory runs out.
bool CopyName(const char* name, char** out) {
    *out = nullptr;
    if (!name) return true;
    // The NUL is counted, so "sun" takes 4 bytes.
    const size_t n = std::strlen(name) + 1;
    auto* c = static_cast<char*>(ZELT_AllocVec(n, 0));
    if (!c) return false;
    std::memcpy(c, name, n);
    *out = c;
    return true;
}

// An absent tag gives 0 and so false; only the low 16 bits count, so 0x10000 is false as well.
bool Flag(uint32_t tag, const ZELT_TagItem* tags) {
    return (ZELT_GetTagData(tag, 0, tags) & 0xFFFF) != 0;
}

} // namespace

ZELT_LightEffect* ZELT_AllocLightEffect(const ZELT_TagItem* tags) {
    auto* e =
        static_cast<ZELT_LightEffect*>(ZELT_AllocVec(sizeof(ZELT_LightEffect), ZELT_MEMF_CLEAR));
    if (!e) return nullptr;
    // The name is the last step that can fail, so the effect is linked into the scene only once it
    // is complete.
    if (!CopyName(ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LE_NAME, 0, tags)), &e->Name)) {
        ZELT_FreeVec(e);
        return nullptr;
    }
    if (auto* scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_LE_SCENE, 0, tags))) {
        // Walking the links rather than the effects lets an empty list and a filled one end in the
        // same store; the cleared Next already ends the list.
        ZELT_LightEffect** link = &scene->LightEffects;
        while (*link) link = &(*link)->Next;
        *link = e;
    }
    return e;
}

// Does not take the effect out of a scene's LightEffects; whoever holds a link to it must drop
// that link.
void ZELT_FreeLightEffect(ZELT_LightEffect* effect, const ZELT_TagItem* tags) {
    const bool chain = Flag(ZELT_LEFREE_ALL, tags);
    while (effect) {
        // Read before the effect is released, since its memory may not be touched afterwards.
        ZELT_LightEffect* next = effect->Next;
        ZELT_FreeLEffectElement(effect->Elements, FreeLightEffectTags);
        ZELT_FreeVec(effect->Name);
        ZELT_FreeVec(effect);
        if (!chain) break;
        effect = next;
    }
}

ZELT_LEffectElement* ZELT_AllocLEffectElement(const ZELT_TagItem* tags) {
    auto* el = static_cast<ZELT_LEffectElement*>(
        ZELT_AllocVec(sizeof(ZELT_LEffectElement), ZELT_MEMF_CLEAR));
    if (!el) return nullptr;
    if (!CopyName(ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LEE_NAME, 0, tags)), &el->Name)) {
        ZELT_FreeVec(el);
        return nullptr;
    }
    el->Map = ZELT_TagToPtr<ZELT_Map>(ZELT_GetTagData(ZELT_LEE_MAP, 0, tags));
    // 16.16 numbers: 0x10000 is 1.0 and 0x18000 is 1.5.
    el->Position = ZELT_TagToInt(ZELT_GetTagData(ZELT_LEE_POSITION, 0x10000, tags));
    el->Scale = ZELT_TagToInt(ZELT_GetTagData(ZELT_LEE_SCALE, 0x10000, tags));
    el->Level = ZELT_TagToInt(ZELT_GetTagData(ZELT_LEE_LEVEL, 0x10000, tags));
    el->Mode = static_cast<uint32_t>(ZELT_GetTagData(ZELT_LEE_MODE, 0, tags));
    // Joins at the end whatever its Position; the descending order needs ZELT_SortLEffectElements
    // afterwards.
    if (auto* effect = ZELT_TagToPtr<ZELT_LightEffect>(ZELT_GetTagData(ZELT_LEE_EFFECT, 0, tags))) {
        ZELT_LEffectElement** link = &effect->Elements;
        while (*link) link = &(*link)->Next;
        *link = el;
    }
    return el;
}

void ZELT_FreeLEffectElement(ZELT_LEffectElement* element, const ZELT_TagItem* tags) {
    const bool chain = Flag(ZELT_LEEFREE_ALL, tags);
    while (element) {
        ZELT_LEffectElement* next = element->Next;
        ZELT_FreeVec(element->Name);
        ZELT_FreeVec(element);
        if (!chain) break;
        element = next;
    }
}

// Bubble sort over the links: a pass swaps neighbours whose first has the smaller Position,
// until a pass swaps nothing. Stable, and element addresses do not change.
void ZELT_SortLEffectElements(ZELT_LightEffect* effect) {
    if (!effect) return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (ZELT_LEffectElement** link = &effect->Elements; *link && (*link)->Next;
             link = &(*link)->Next) {
            ZELT_LEffectElement* a = *link;
            ZELT_LEffectElement* b = a->Next;
            // Strictly smaller: swapping equal positions would lose their order and keep the
            // passes going for ever.
            if (a->Position < b->Position) {
                // a takes over b's tail before b is pointed at a, or the rest would be lost. link
                // then moves on to b's Next, which holds a, so a small element sinks through the
                // list in one pass: 1, 3, 2 becomes 3, 1, 2 and then 3, 2, 1.
                a->Next = b->Next;
                b->Next = a;
                *link = b;
                swapped = true;
            }
        }
    }
}

uint32_t ZELT_LEffectLUTKind(uint32_t mode) {
    // Higher bits do not matter: mode 5 has low bits 01 and gives ZELT_LUT_SUB.
    switch (mode & 3) {
    case 0:
        return ZELT_LUT_ADD;
    case 1:
        return ZELT_LUT_SUB;
    case 2:
        return ZELT_LUT_BLEND;
    default:
        return 0; // no mixing rule: no table
    }
}
