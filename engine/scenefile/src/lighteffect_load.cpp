// Light-effect file reader.
#include "lighteffect_chunks.h"
#include "zelt/colour.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

#include <cstring>

using namespace zelt_lighteffect;
using zelt_io::Id;
using zelt_io::Source;

namespace {

constexpr uint32_t kNoLength = UINT32_MAX; // the file hook stored no length

// State of one load. Once ReadFile has run, chunks points back into the same Reader (list and
// context), so a Reader must not be copied or moved from then on.
struct Reader {
    Source src;
    ZELT_Scene* scene = nullptr;
    ZELT_Hook* hook = nullptr;
    const ZELT_Palette* palette = nullptr;
    ZELT_LightEffect* list = nullptr; // reverse file order
    EffectChunks chunks;
};

// The element's map: the scene's map of that name, or a new sprite map loaded by name or from
// what the file hook returns for it.
ZELT_Map* ElementMap(void* context, const char* name) {
    Reader& r = *static_cast<Reader*>(context);
    if (ZELT_Map* shared = ZELT_GetMap(r.scene, name, nullptr)) return shared;
    uint32_t length = kNoLength;
    uintptr_t data = 0;
    if (r.hook) {
        // The hook's refusal is final: the map is never opened by name behind its back.
        data = ZELT_CallHook(r.hook, const_cast<char*>(name), &length);
        if (!data) return nullptr;
    }
    // Six entries are the most that can be needed: name, data, size, scene, type and the end mark.
    ZELT_TagItem tags[6];
    int n = 0;
    tags[n++] = {ZELT_MAP_NAME, ZELT_TagPtr(name)};
    if (data) {
        tags[n++] = {ZELT_MAP_DATA, data};
        // A stored length of 0 is passed on; the tag is left out just for a hook that stored
        // nothing.
        if (length != kNoLength) tags[n++] = {ZELT_MAP_DATASIZE, length};
    }
    if (r.scene) tags[n++] = {ZELT_MAP_SCENE, ZELT_TagPtr(r.scene)};
    tags[n++] = {ZELT_MAP_TYPE, ZELT_TagInt(ZELT_MAP_SPRITE)};
    tags[n] = {ZELT_TAG_DONE, 0};
    return ZELT_LoadMap(tags);
}

// Releases everything read: the tables taken (unlinked from the scene when no other holder
// remains), the maps loaded for no scene, and the effects with their elements.
void ReleaseAll(Reader& r) {
    ZELT_TagItem unlink[] = {{ZELT_LUTFREE_SCENE, ZELT_TagPtr(r.scene)}, {ZELT_TAG_DONE, 0}};
    for (ZELT_LightEffect* e = r.list; e; e = e->Next)
        for (ZELT_LEffectElement* el = e->Elements; el; el = el->Next) {
            ZELT_FreeLUT(el->LUT, r.scene ? unlink : nullptr);
            el->LUT = nullptr;
            // With a scene the map belongs to its MapList, where other elements may share it, and
            // stays there.
            if (!r.scene) ZELT_FreeMap(el->Map);
            el->Map = nullptr;
        }
    const ZELT_TagItem all[] = {{ZELT_LEFREE_ALL, 1}, {ZELT_TAG_DONE, 0}};
    // Comes after the loop, because the elements are the way to the tables and maps, and
    // ZELT_FreeLightEffect releases neither.
    ZELT_FreeLightEffect(r.list, all);
    r.list = nullptr;
}

bool ReadFile(Reader& r) {
    r.chunks.list = &r.list;
    r.chunks.prepend = true;
    r.chunks.ownsMaps = !r.scene;
    r.chunks.loadMap = ElementMap;
    r.chunks.context = &r;
    zelt_io::IffWalker w;
    if (!zelt_io::IffOpen(w, r.src, Id("ZELT"))) return false;
    for (;;) {
        const zelt_io::IffStep step = zelt_io::IffNext(w);
        // Anything but a chunk ends the walk: End is success, every other step a failure.
        if (step != zelt_io::IffStep::Chunk) return step == zelt_io::IffStep::End;
        // The id is tested first, since ReadEffectChunk would take a foreign one for LEEM; other
        // chunks are passed over.
        if (IsEffectChunk(w.id) && !ReadEffectChunk(r.chunks, r.src, w.id, w.size)) return false;
    }
}

} // namespace

// Reads the chunks, makes the colour tables, sorts, and links to the scene last, so a failure
// before that leaves LightEffects untouched. A form without any LTEF succeeds with an empty list:
// null comes back with status 0, so only the status tells it from a failure.
ZELT_LightEffect* ZELT_LoadLightEffect(const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_LELOAD_STATUS, 0, tags));
    Reader r;
    r.palette = ZELT_TagToPtr<const ZELT_Palette>(ZELT_GetTagData(ZELT_LELOAD_PALETTE, 0, tags));
    r.hook = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_LELOAD_HOOK, 0, tags));
    r.scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_LELOAD_SCENE, 0, tags));
    const auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LELOAD_NAME, 0, tags));
    const auto* image = ZELT_TagToPtr<const uint8_t>(ZELT_GetTagData(ZELT_LELOAD_IMAGE, 0, tags));
    // Looked up as an item so that a size of 0 differs from no size tag, which lifts the limit.
    const ZELT_TagItem* sizeTag = ZELT_FindTagItem(ZELT_LELOAD_IMAGESIZE, tags);

    bool ok = false;
    // A name wins over an image: when the file cannot be read, the image is not tried.
    if (name) {
        r.src.file = zelt_io::OpenRegularFile(name);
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
    if (ok && r.palette) ok = MakeEffectTables(r.list, r.palette, r.scene);
    if (!ok) {
        ReleaseAll(r);
        if (status) *status = -1;
        return nullptr;
    }
    // ReadEffectChunk puts elements in front, so positions 1, 3, 2 in the file arrive here as 2,
    // 3, 1 and leave as 3, 2, 1.
    for (ZELT_LightEffect* e = r.list; e; e = e->Next) ZELT_SortLEffectElements(e);
    if (r.scene) {
        ZELT_LightEffect** link = &r.scene->LightEffects;
        while (*link) link = &(*link)->Next;
        *link = r.list;
    }
    if (status) *status = 0;
    return r.list;
}
