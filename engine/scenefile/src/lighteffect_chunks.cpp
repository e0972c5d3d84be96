// Reading and writing the light-effect chunks.
#include "lighteffect_chunks.h"

#include "zelt/colour.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

#include <cstring>

namespace zelt_lighteffect {

using zelt_io::GetBE32;
using zelt_io::Id;

namespace {

// The string of a chunk of `size` bytes: it must hold its NUL. Null when it does not, on a read
// failure or when memory runs out.
char* ReadString(zelt_io::Source& src, uint32_t size) {
    if (size == 0) return nullptr;
    auto* s = static_cast<char*>(ZELT_AllocVec(size, ZELT_MEMF_ANY));
    if (!s) return nullptr;
    // size counts the pad byte, so "glow" comes as 6 bytes and the string ends at the first NUL.
    if (!src.Read(s, size) || !std::memchr(s, 0, size)) {
        ZELT_FreeVec(s);
        return nullptr;
    }
    return s;
}

// Takes over s and releases the former string, so a repeated LENM or LEEN leaves the last name in
// place.
void Replace(char*& field, char* s) {
    ZELT_FreeVec(field);
    field = s;
}

} // namespace

bool IsEffectChunk(uint32_t id) {
    return id == Id("LTEF") || id == Id("LENM") || id == Id("LEEL") || id == Id("LEEN") ||
           id == Id("LEEM");
}

// Works as a small state machine: LTEF sets c.effect, LEEL sets c.element, and the name and map
// chunks apply to the one set last. Call it only for ids that IsEffectChunk accepts, because an id
// not tested for is handled as LEEM.
bool ReadEffectChunk(EffectChunks& c, zelt_io::Source& src, uint32_t id, uint32_t size) {
    if (id == Id("LTEF")) {
        uint8_t b[4];
        if (size < 4 || !src.Read(b, 4)) return false;
        ZELT_LightEffect* e = ZELT_AllocLightEffect(nullptr);
        if (!e) return false;
        e->EffectValue = GetBE32(b);
        if (c.prepend) {
            e->Next = *c.list;
            *c.list = e;
        } else {
            ZELT_LightEffect** link = c.list;
            while (*link) link = &(*link)->Next;
            *link = e;
        }
        c.effect = e;
        // Otherwise a LEEN or LEEM ahead of the new effect's first LEEL would change an element of
        // the previous effect.
        c.element = nullptr;
        return true;
    }
    if (id == Id("LEEL")) {
        uint8_t b[16];
        if (!c.effect || size < 16 || !src.Read(b, 16)) return false;
        ZELT_LEffectElement* el = ZELT_AllocLEffectElement(nullptr);
        if (!el) return false;
        // The cast brings back the sign: 0xFFFF0000 reads as -65536, which is -1.0 in 16.16.
        el->Position = static_cast<int32_t>(GetBE32(b));
        el->Scale = static_cast<int32_t>(GetBE32(b + 4));
        el->Level = static_cast<int32_t>(GetBE32(b + 8));
        el->Mode = GetBE32(b + 12);
        el->Next = c.effect->Elements;
        c.effect->Elements = c.element = el;
        return true;
    }
    if (id == Id("LENM") ? !c.effect : !c.element) return false;
    char* s = ReadString(src, size);
    if (!s) return false;
    if (id == Id("LENM")) {
        Replace(c.effect->Name, s);
    } else if (id == Id("LEEN")) {
        Replace(c.element->Name, s);
    } else {
        ZELT_Map* map = c.loadMap(c.context, s);
        // The name is released right after the call, so loadMap must not keep the pointer.
        ZELT_FreeVec(s);
        if (!map) return false;
        // When loadMap returns the map the element already holds, releasing it would leave the
        // element with a dead pointer.
        if (c.ownsMaps && c.element->Map != map) ZELT_FreeMap(c.element->Map);
        c.element->Map = map;
    }
    return true;
}

bool MakeEffectTables(ZELT_LightEffect* list, const ZELT_Palette* palette, ZELT_Scene* scene) {
    for (ZELT_LightEffect* fx = list; fx; fx = fx->Next) {
        for (ZELT_LEffectElement* el = fx->Elements; el; el = el->Next) {
            // Mode 3 has no light-table kind: such an element gets no table and the flare
            // renderer skips it.
            const uint32_t kind = ZELT_LEffectLUTKind(el->Mode);
            if (!kind) continue;
            // The template is shared, so these four entries are set anew for each table, the scene
            // even when it is null; no value of an earlier use carries over in them.
            AllocLUTTagList[ZELT_ALT_KIND].ti_Data = kind;
            AllocLUTTagList[ZELT_ALT_LEVEL].ti_Data = ZELT_TagInt(el->Level);
            AllocLUTTagList[ZELT_ALT_SCENE].ti_Data = ZELT_TagPtr(scene);
            AllocLUTTagList[ZELT_ALT_PALETTE].ti_Data = ZELT_TagPtr(palette);
            el->LUT = ZELT_AllocLUT(AllocLUTTagList);
            if (!el->LUT) return false;
        }
    }
    return true;
}

// The order is what ReadEffectChunk needs: LTEF ahead of LENM and LEEL, and each LEEL ahead of its
// LEEN and LEEM.
void PutEffectChunks(zelt_io::Sink& s, const ZELT_LightEffect* fx) {
    zelt_io::PutChunkHeader(s, Id("LTEF"), 4);
    zelt_io::Put32(s, fx->EffectValue);
    if (fx->Name) zelt_io::PutStringChunk(s, Id("LENM"), fx->Name);
    for (const ZELT_LEffectElement* el = fx->Elements; el; el = el->Next) {
        zelt_io::PutChunkHeader(s, Id("LEEL"), 16);
        zelt_io::Put32(s, static_cast<uint32_t>(el->Position));
        zelt_io::Put32(s, static_cast<uint32_t>(el->Scale));
        zelt_io::Put32(s, static_cast<uint32_t>(el->Level));
        zelt_io::Put32(s, el->Mode);
        if (el->Name) zelt_io::PutStringChunk(s, Id("LEEN"), el->Name);
        // Just the file name is stored, not the picture; an element whose map has no name comes
        // back without a map.
        if (el->Map && el->Map->Name) zelt_io::PutStringChunk(s, Id("LEEM"), el->Map->Name);
    }
}

} // namespace zelt_lighteffect
