// Light-effect file reader.
#include "lighteffect_io.h"
#include "zelt/colour.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

#include <cstring>

using namespace zelt_lighteffect;

namespace {

// Parses a FORM file of type ZELT, from disk or memory, into a list of light effects.
// ZELT_LoadLightEffect fills a Reader, and ReadFile walks the chunks and hands each to ReadChunk,
// which hangs names, elements and maps on the effect and element opened last, so chunk order
// matters. Colour tables are made after parsing, and only when a palette was given. A failure at
// either stage goes through ReleaseAll; on success the elements are sorted and the effects join
// the scene, if there is one.
constexpr uint32_t kNoLength = UINT32_MAX; // the file hook stored no length

struct Reader {
    Source src;
    ZELT_Scene* scene = nullptr;
    ZELT_Hook* hook = nullptr;
    const ZELT_Palette* palette = nullptr;
    ZELT_LightEffect* list = nullptr; // reverse file order
    ZELT_LightEffect* effect = nullptr;
    ZELT_LEffectElement* element = nullptr;
};

// The string of a chunk of `size` bytes: it must hold its NUL. Null when it does not, on a read
// failure or when memory runs out.
char* ReadString(Source& src, uint32_t size) {
    if (size == 0) return nullptr;
    auto* s = static_cast<char*>(ZELT_AllocVec(size, 0));
    if (!s) return nullptr;
    // The NUL may sit anywhere in the chunk; bytes after it stay in the allocation unused. Since
    // the buffer is exactly `size` bytes, a string without one would be read past its end.
    if (!src.Read(s, size) || !std::memchr(s, 0, size)) {
        ZELT_FreeVec(s);
        return nullptr;
    }
    return s;
}

// The element's map: the scene's map of that name, or a new sprite map loaded by name or from
// what the file hook returns for it.
ZELT_Map* ElementMap(Reader& r, const char* name) {
    if (ZELT_Map* shared = ZELT_GetMap(r.scene, name, nullptr)) return shared;
    // Preset so that a hook that stores nothing can be told from one that stores a length; in the
    // first case no ZELT_MAP_DATASIZE tag is passed.
    uint32_t length = kNoLength;
    uintptr_t data = 0;
    if (r.hook) {
        // The hook's refusal is final: the map is never opened by name behind its back.
        data = ZELT_CallHook(r.hook, const_cast<char*>(name), &length);
        if (!data) return nullptr;
    }
    // Six slots are exactly enough for the longest list: name, data, data size, scene, type and
    // the terminator. Another tag needs a larger array.
    ZELT_TagItem tags[6];
    int n = 0;
    tags[n++] = {ZELT_MAP_NAME, ZELT_TagPtr(name)};
    if (data) {
        tags[n++] = {ZELT_MAP_DATA, data};
        if (length != kNoLength) tags[n++] = {ZELT_MAP_DATASIZE, length};
    }
    if (r.scene) tags[n++] = {ZELT_MAP_SCENE, ZELT_TagPtr(r.scene)};
    tags[n++] = {ZELT_MAP_TYPE, ZELT_TagInt(ZELT_MAP_SPRITE)};
    tags[n] = {ZELT_TAG_DONE, 0};
    return ZELT_LoadMap(tags);
}

// On success exactly `size` bytes of the source have been consumed, which ReadFile relies on to
// find the next chunk header. Fixed records may be longer than the fields known here; the rest is
// skipped.
bool ReadChunk(Reader& r, uint32_t id, uint32_t size) {
    Source& src = r.src;
    if (id == Id("LTEF")) {
        uint8_t b[4];
        if (size < 4 || !src.Read(b, 4) || !src.Skip(size - 4)) return false;
        ZELT_LightEffect* e = ZELT_AllocLightEffect(nullptr);
        if (!e) return false;
        e->EffectValue = GetBE32(b);
        e->Next = r.list;
        r.list = r.effect = e;
        // Without this reset, a LEEN or LEEM that follows a new LTEF before its first LEEL would
        // alter an element of the previous effect; now it fails the load.
        r.element = nullptr;
        return true;
    }
    if (id == Id("LEEL")) {
        uint8_t b[16];
        if (!r.effect || size < 16 || !src.Read(b, 16) || !src.Skip(size - 16)) return false;
        ZELT_LEffectElement* el = ZELT_AllocLEffectElement(nullptr);
        if (!el) return false;
        el->Position = static_cast<int32_t>(GetBE32(b));
        el->Scale = static_cast<int32_t>(GetBE32(b + 4));
        el->Level = static_cast<int32_t>(GetBE32(b + 8));
        el->Mode = GetBE32(b + 12);
        el->Next = r.effect->Elements;
        r.effect->Elements = r.element = el;
        return true;
    }
    if (id == Id("LENM") || id == Id("LEEN") || id == Id("LEEM")) {
        if (id == Id("LENM") ? !r.effect : !r.element) return false;
        char* s = ReadString(src, size);
        if (!s) return false;
        if (id == Id("LENM")) {
            // A repeated name chunk replaces the earlier string. The new one now belongs to the
            // effect, so it is not freed here.
            ZELT_FreeVec(r.effect->Name);
            r.effect->Name = s;
        } else if (id == Id("LEEN")) {
            ZELT_FreeVec(r.element->Name);
            r.element->Name = s;
        } else {
            ZELT_Map* map = ElementMap(r, s);
            ZELT_FreeVec(s);
            if (!map) return false;
            // Without a scene the element is the map's holder, so a replaced map is released here,
            // unless the same map came back. With a scene, the map is left to the scene.
            if (!r.scene && r.element->Map != map) ZELT_FreeMap(r.element->Map); // a second LEEM
            r.element->Map = map;
        }
        return true;
    }
    // Unknown chunk ids are stepped over, not treated as errors.
    return src.Skip(size);
}

// Gives every element of Mode 0-2 its colour table; false when one cannot be made.
bool MakeTables(Reader& r) {
    for (ZELT_LightEffect* e = r.list; e; e = e->Next)
        for (ZELT_LEffectElement* el = e->Elements; el; el = el->Next) {
            const uint32_t kind = ZELT_LEffectLUTKind(el->Mode);
            // Kind 0 means the mode takes no table; the element is kept and loading goes on.
            if (kind == 0) continue;
            // With no scene the fourth tag becomes ZELT_TAG_DONE and ends the list early.
            ZELT_TagItem tags[] = {{ZELT_LUT_KIND, kind},
                                   {ZELT_LUT_LEVEL, ZELT_TagInt(el->Level)},
                                   {ZELT_LUT_PALETTE, ZELT_TagPtr(r.palette)},
                                   {r.scene ? ZELT_LUT_SCENE : ZELT_TAG_DONE, ZELT_TagPtr(r.scene)},
                                   {ZELT_TAG_DONE, 0}};
            if (!(el->LUT = ZELT_AllocLUT(tags))) return false;
        }
    return true;
}

// Releases everything read: the tables taken (unlinked from the scene when no other holder
// remains), the maps loaded for no scene, and the effects with their elements.
void ReleaseAll(Reader& r) {
    ZELT_TagItem unlink[] = {{ZELT_LUTFREE_SCENE, ZELT_TagPtr(r.scene)}, {ZELT_TAG_DONE, 0}};
    for (ZELT_LightEffect* e = r.list; e; e = e->Next)
        for (ZELT_LEffectElement* el = e->Elements; el; el = el->Next) {
            ZELT_FreeLUT(el->LUT, r.scene ? unlink : nullptr);
            // Both pointers are cleared so that the final ZELT_FreeLightEffect finds no table or
            // map still attached.
            el->LUT = nullptr;
            if (!r.scene) ZELT_FreeMap(el->Map);
            el->Map = nullptr;
        }
    const ZELT_TagItem all[] = {{ZELT_LEFREE_ALL, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_FreeLightEffect(r.list, all);
    r.list = nullptr;
}

bool ReadFile(Reader& r) {
    uint8_t head[12];
    if (!r.src.Read(head, 12) || GetBE32(head) != Id("FORM") || GetBE32(head + 8) != Id("ZELT"))
        return false;
    const uint32_t formSize = GetBE32(head + 4);
    if (formSize < 4) return false;
    // The FORM size counts the 4-byte type already read. Size 30 leaves 26: an LTEF of 4 bytes
    // takes 8 + 4, leaving 14, and a LENM of 5 takes 8 + 5 + 1 pad, leaving 0.
    uint32_t remaining = formSize - 4;
    while (remaining != 0) {
        uint8_t ch[8];
        if (remaining < 8 || !r.src.Read(ch, 8)) return false;
        remaining -= 8;
        const uint32_t size = GetBE32(ch + 4);
        // Checked against both the FORM and the source before subtracting, as `remaining` is
        // unsigned and would wrap.
        if (size > remaining || size > r.src.Left()) return false;
        remaining -= size;
        if (!ReadChunk(r, GetBE32(ch), size)) return false;
        // The pad byte of an odd chunk, unless the FORM ends without it.
        if ((size & 1) && remaining != 0) {
            if (!r.src.Skip(1)) return false;
            remaining -= 1;
        }
    }
    return true;
}

} // namespace

ZELT_LightEffect* ZELT_LoadLightEffect(const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_LELOAD_STATUS, 0, tags));
    Reader r;
    r.palette = ZELT_TagToPtr<const ZELT_Palette>(ZELT_GetTagData(ZELT_LELOAD_PALETTE, 0, tags));
    r.hook = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_LELOAD_HOOK, 0, tags));
    r.scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_LELOAD_SCENE, 0, tags));
    const auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LELOAD_NAME, 0, tags));
    const auto* image = ZELT_TagToPtr<const uint8_t>(ZELT_GetTagData(ZELT_LELOAD_IMAGE, 0, tags));
    const ZELT_TagItem* sizeTag = ZELT_FindTagItem(ZELT_LELOAD_IMAGESIZE, tags);

    bool ok = false;
    // A name takes precedence: if its file cannot be opened or read, the image is not tried.
    if (name) {
        r.src.file = zelt_io::OpenRegularFile(name);
        // Stays -1 unless the file opened and the seek to its end worked, so ReadFile runs only
        // with a known length.
        long len = -1;
        if (r.src.file && std::fseek(r.src.file, 0, SEEK_END) == 0) len = std::ftell(r.src.file);
        if (len >= 0 && std::fseek(r.src.file, 0, SEEK_SET) == 0) {
            r.src.size = static_cast<uint64_t>(len);
            ok = ReadFile(r);
        }
        if (r.src.file) std::fclose(r.src.file);
    } else if (image) {
        r.src.mem = image;
        r.src.size = sizeTag ? static_cast<uint64_t>(sizeTag->ti_Data) : UINT64_MAX;
        ok = ReadFile(r);
    }
    if (ok && r.palette) ok = MakeTables(r);
    if (!ok) {
        ReleaseAll(r);
        if (status) *status = -1;
        return nullptr;
    }
    // Needed because ReadChunk pushes elements at the head, leaving them in reverse file order.
    for (ZELT_LightEffect* e = r.list; e; e = e->Next) ZELT_SortLEffectElements(e);
    if (r.scene) {
        // Appended at the tail, so effects already in the scene keep their places. With A, B
        // present and C, D in the file, the list becomes A, B, D, C and D is returned.
        ZELT_LightEffect** link = &r.scene->LightEffects;
        while (*link) link = &(*link)->Next;
        *link = r.list;
    }
    // A FORM without effects loads successfully and returns null, so only the status tells it from
    // a failure.
    if (status) *status = 0;
    return r.list;
}
