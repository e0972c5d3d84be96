// Scene file reader: one pass over the chunks with a little current state, then a resolution
// pass that turns names into pointers and builds what a scene derives at load time (normals,
// colour tables, depth buffers, pens).
//
// Scene files are outside input. Besides what the format itself makes a failure, the reader
// refuses, failing the whole load:
// - a chunk whose size runs past the FORM or past the image (never read outside the input);
// - a fixed-size chunk smaller than its layout (a larger one is read for its layout and the rest
//   skipped, so the chunk stream stays in step);
// - a record chunk (VRTX, FACE, KEYF, FKEY, KEY2) whose size is not a whole number of records;
// - a string chunk without a NUL inside the chunk;
// - face corner indices at or above the vertex count (a corner must point into its array);
// - VRTX in a morph object before its MOBJ or beyond its declared frame count, a morph frame
//   with another vertex count than frame 0 (the faces are re-pointed into every frame), a second
//   VRTX or FACE in an object, a second MOBJ (each would orphan or invalidate arrays in use);
// - VRTX, FACE or SPRE in an entity that is neither an object nor a morph object;
// - a MOBJ frame count above ZELT_MORPH_MAXFRAMES, so no table is sized by an absurd number
//   (fewer vertex sets than declared are allowed, as the writer stores them);
// - with a file hook, a map the hook does not deliver: the hook's refusal is final, the map is
//   never opened by name behind its back;
// - depth buffers that cannot be made: the scene could not be drawn.
#include "zelt/scenefile.h"

#include "zelt/colour.h"
#include "zelt/depth.h"
#include "zelt/lighteffect.h"
#include "zelt/normals.h"
#include "zelt/texture.h"

#include "lighteffect_chunks.h"
#include "scenefile_private.h"

#include <cstdio>
#include <cstring>

using namespace scenefile;

namespace {

// A name read now and resolved after the last chunk.
enum PendingKind { kParent, kSparkle, kFlare };
struct Pending {
    Pending* next;
    ZELT_Entity* entity;
    PendingKind kind;
    char* name;
};

struct Loader {
    ZELT_Scene* scene = nullptr;
    ZELT_Hook* hook = nullptr;
    ZELT_Palette* palette = nullptr;

    const uint8_t* data = nullptr; // the whole input
    size_t limit = 0;              // bytes of it that may be read

    ZELT_Entity* current = nullptr;
    ZELT_Entity* last = nullptr;
    ZELT_Entity* vertexOwner = nullptr; // object whose VRTX the next FACE indexes
    zelt_lighteffect::EffectChunks effects; // the light-effect chunks, in file order
    Pending* pending = nullptr;
};

constexpr uint32_t kNoLength = UINT32_MAX; // the file hook stored no length

bool IsMesh(const ZELT_Entity* e) { return e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT; }

// A copy of the NUL-terminated string of a chunk, or null when the chunk holds no NUL or the
// copy cannot be made.
char* CopyString(const uint8_t* p, uint32_t size) {
    const void* nul = std::memchr(p, 0, size);
    if (!nul) return nullptr;
    size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
    auto* s = static_cast<char*>(ZELT_AllocVec(len + 1, ZELT_MEMF_ANY));
    if (s) std::memcpy(s, p, len + 1);
    return s;
}

void FreeKeys(ZELT_KeyFrame* key) {
    while (key) {
        ZELT_KeyFrame* next = key->Next;
        ZELT_FreeVec(key);
        key = next;
    }
}

bool AddPending(Loader& L, PendingKind kind, const uint8_t* p, uint32_t size) {
    // A second chunk of the same kind replaces the first name.
    for (Pending* q = L.pending; q; q = q->next) {
        if (q->entity == L.current && q->kind == kind) {
            char* s = CopyString(p, size);
            if (!s) return false;
            ZELT_FreeVec(q->name);
            q->name = s;
            return true;
        }
    }
    auto* q = static_cast<Pending*>(ZELT_AllocVec(sizeof(Pending), ZELT_MEMF_CLEAR));
    if (!q) return false;
    q->name = CopyString(p, size);
    if (!q->name) {
        ZELT_FreeVec(q);
        return false;
    }
    q->entity = L.current;
    q->kind = kind;
    q->next = L.pending;
    L.pending = q;
    return true;
}

void FreePending(Loader& L) {
    while (L.pending) {
        Pending* next = L.pending->next;
        ZELT_FreeVec(L.pending->name);
        ZELT_FreeVec(L.pending);
        L.pending = next;
    }
}

// Finds a map of the scene by name or loads it (through the file hook when there is one).
ZELT_Map* LoadNamedMap(Loader& L, const char* name, int32_t type) {
    ZELT_Map* map = ZELT_GetMap(L.scene, name, nullptr);
    if (!map) {
        ZELT_TagItem tags[6];
        int n = 0;
        tags[n++] = {ZELT_MAP_NAME, ZELT_TagPtr(name)};
        if (L.hook) {
            // A hook that stores a length stores 0 for an empty file too: only a length it
            // left untouched is unknown.
            uint32_t length = kNoLength;
            uintptr_t image = ZELT_CallHook(L.hook, const_cast<char*>(name), &length);
            if (!image) return nullptr;
            tags[n++] = {ZELT_MAP_DATA, image};
            if (length != kNoLength) tags[n++] = {ZELT_MAP_DATASIZE, length};
        }
        tags[n++] = {ZELT_MAP_SCENE, ZELT_TagPtr(L.scene)};
        tags[n++] = {ZELT_MAP_TYPE, ZELT_TagInt(type)};
        tags[n] = {ZELT_TAG_DONE, 0};
        map = ZELT_LoadMap(tags);
    }
    return map;
}

// A map chunk: the map of the file name it holds.
ZELT_Map* LoadMapChunk(Loader& L, const uint8_t* p, uint32_t size, int32_t type) {
    char* name = CopyString(p, size);
    if (!name) return nullptr;
    ZELT_Map* map = LoadNamedMap(L, name, type);
    ZELT_FreeVec(name);
    return map;
}

ZELT_Map* EffectMap(void* context, const char* name) {
    return LoadNamedMap(*static_cast<Loader*>(context), name, ZELT_MAP_SPRITE);
}

bool StartEntity(Loader& L, const uint8_t* p) {
    uint32_t kind = GetBE32(p);
    uint32_t flags = GetBE32(p + 4);
    if (kind == ZELT_CAMERA) {
        L.scene->Camera->Type = kind;
        L.scene->Camera->EntityFlags = flags;
        L.current = L.scene->Camera;
        return true;
    }
    auto* e = static_cast<ZELT_Entity*>(ZELT_AllocVec(sizeof(ZELT_Entity), ZELT_MEMF_CLEAR));
    if (!e) return false;
    e->Type = kind;
    e->EntityFlags = flags;
    if (L.last)
        L.last->Next = e;
    else
        L.scene->FirstEntity = e;
    L.last = e;
    L.scene->EntityCount++;
    L.current = e;
    if (IsMesh(e)) L.vertexOwner = nullptr;
    return true;
}

// KEY2 (form 2), FKEY (form 1), KEYF (form 0): the keys replace the entity's list.
bool ReadKeys(Loader& L, const uint8_t* p, uint32_t size, int form) {
    const uint32_t rec = form == 0 ? 32 : 44;
    if (size % rec != 0) return false;
    const uint32_t k = size / rec;
    ZELT_KeyFrame* head = nullptr;
    ZELT_KeyFrame** tail = &head;
    for (uint32_t i = 0; i < k; ++i, p += rec) {
        auto* key = static_cast<ZELT_KeyFrame*>(ZELT_AllocVec(sizeof(ZELT_KeyFrame), ZELT_MEMF_CLEAR));
        if (!key) {
            FreeKeys(head);
            return false;
        }
        key->Time = GetBE32(p);
        for (int c = 0; c < 3; ++c) key->Position[c] = GetBES32(p + 4 + 4 * c);
        // Whole degrees become 16.16 degrees; the product wraps like the 32-bit original.
        const uint32_t scale = form == 2 ? 1u : 65536u;
        key->Heading = static_cast<int32_t>(GetBE32(p + 16) * scale);
        key->Pitch = static_cast<int32_t>(GetBE32(p + 20) * scale);
        key->Bank = static_cast<int32_t>(GetBE32(p + 24) * scale);
        if (form == 0) {
            key->KeyFlags = GetBE32(p + 28) | ZELT_KF_LINEAR;
        } else {
            key->Tension = GetBEFloat(p + 28);
            key->Continuity = GetBEFloat(p + 32);
            key->Bias = GetBEFloat(p + 36);
            key->KeyFlags = GetBE32(p + 40);
        }
        *tail = key;
        tail = &key->Next;
    }
    FreeKeys(L.current->KeyFrames);
    L.current->KeyFrames = head;
    L.current->KeyFrameCount = k;
    return true;
}

ZELT_Vertex* ReadVertices(const uint8_t* p, uint32_t k) {
    // An empty VRTX still yields an array, so that a morph frame slot is filled.
    auto* v = static_cast<ZELT_Vertex*>(
        ZELT_AllocVec(sizeof(ZELT_Vertex) * (k ? k : 1), ZELT_MEMF_CLEAR));
    if (!v) return nullptr;
    for (uint32_t i = 0; i < k; ++i, p += 16) {
        v[i].ObjX = GetBES32(p);
        v[i].ObjY = GetBES32(p + 4);
        v[i].ObjZ = GetBES32(p + 8);
        v[i].SparkleBits = static_cast<uint16_t>(GetBE32(p + 12));
    }
    return v;
}

bool ReadVRTX(Loader& L, const uint8_t* p, uint32_t size) {
    ZELT_Entity* e = L.current;
    if (!IsMesh(e) || size % 16 != 0) return false;
    const uint32_t k = size / 16;
    if (e->Type == ZELT_OBJECT) {
        if (e->Vertices) return false;
        e->Vertices = ReadVertices(p, k);
        if (!e->Vertices) return false;
        e->VertexCount = k;
        L.vertexOwner = e;
        return true;
    }
    if (!e->MorphVertices) return false; // before MOBJ
    uint32_t slot = 0;
    while (slot < e->MorphFrameCount && e->MorphVertices[slot]) ++slot;
    if (slot == e->MorphFrameCount) return false; // more sets than declared
    if (slot > 0 && k != e->VertexCount) return false;
    e->MorphVertices[slot] = ReadVertices(p, k);
    if (!e->MorphVertices[slot]) return false;
    e->VertexCount = k;
    return true;
}

bool ReadFACE(Loader& L, const uint8_t* p, uint32_t size) {
    ZELT_Entity* e = L.current;
    if (!IsMesh(e) || size % 40 != 0 || e->Faces) return false;
    const bool morph = e->Type == ZELT_MORPHOBJECT;
    ZELT_Vertex* base;
    if (morph)
        base = e->MorphVertices ? e->MorphVertices[0] : nullptr;
    else
        base = L.vertexOwner == e ? e->Vertices : nullptr;
    if (!base) return false;
    const uint32_t k = size / 40;
    if (k == 0) return true;
    auto* faces = static_cast<ZELT_Face*>(ZELT_AllocVec(sizeof(ZELT_Face) * k, ZELT_MEMF_CLEAR));
    if (!faces) return false;
    uint32_t* indices = nullptr;
    if (morph) {
        indices = static_cast<uint32_t*>(ZELT_AllocVec(sizeof(uint32_t) * 3 * size_t{k}, ZELT_MEMF_CLEAR));
        if (!indices) {
            ZELT_FreeVec(faces);
            return false;
        }
    }
    for (uint32_t i = 0; i < k; ++i, p += 40) {
        ZELT_Face& f = faces[i];
        for (int c = 0; c < 3; ++c) {
            uint32_t index = GetBE32(p + 4 * c);
            if (index >= e->VertexCount) {
                ZELT_FreeVec(indices);
                ZELT_FreeVec(faces);
                return false;
            }
            f.Corner[c] = base + index;
            if (indices) indices[3 * i + c] = index;
        }
        for (int c = 0; c < 6; ++c) f.CornerUV[c] = GetBES32(p + 12 + 4 * c);
        f.FaceFlags = GetBE32(p + 36);
        f.Owner = e;
    }
    e->Faces = faces;
    e->FaceCount = k;
    e->FaceIndices = indices;
    return true;
}

bool ReadMOBJ(Loader& L, const uint8_t* p) {
    ZELT_Entity* e = L.current;
    if (e->Type != ZELT_MORPHOBJECT || e->MorphVertices) return false;
    const uint32_t count = GetBE32(p + 4);
    if (count > ZELT_MORPH_MAXFRAMES) return false;
    e->RenderFlags = GetBE32(p);
    e->MorphVertices = static_cast<ZELT_Vertex**>(
        ZELT_AllocVec(sizeof(ZELT_Vertex*) * (count ? count : 1), ZELT_MEMF_CLEAR));
    if (!e->MorphVertices) return false;
    e->MorphFrameCount = count;
    return true;
}

bool SetString(char*& field, const uint8_t* p, uint32_t size) {
    char* s = CopyString(p, size);
    if (!s) return false;
    ZELT_FreeVec(field);
    field = s;
    return true;
}

// Handles one chunk; false fails the load.
bool Chunk(Loader& L, uint32_t id, const uint8_t* p, uint32_t size) {
    // Fixed layouts: the chunk must be at least this large.
    auto fixed = [&](uint32_t n) { return size >= n; };
    ZELT_Entity* e = L.current;
    switch (id) {
    case Id("BACK"):
        if (!fixed(12)) return false;
        L.scene->SceneFlags = (L.scene->SceneFlags & ~ZELT_SF_BACKMASK) |
                              ((GetBE32(p) << ZELT_SF_BACKSHIFT) & ZELT_SF_BACKMASK);
        L.scene->BackColor = GetBE32(p + 4);
        L.scene->BackMapRepeat = GetBES32(p + 8);
        return true;
    case Id("BMAP"):
        L.scene->BackMap = LoadMapChunk(L, p, size, 0);
        return L.scene->BackMap != nullptr;
    case Id("ENTY"):
        return fixed(8) && StartEntity(L, p);
    default:
        break;
    }

    // Every other known chunk belongs to the current entity.
    switch (id) {
    case Id("NAME"): case Id("PIVT"): case Id("POSN"): case Id("ROT2"): case Id("ROTN"):
    case Id("KEY2"): case Id("FKEY"): case Id("KEYF"): case Id("PRNT"): case Id("OBJT"):
    case Id("MOBJ"): case Id("VRTX"): case Id("FACE"): case Id("COLR"): case Id("ENVR"):
    case Id("TXTR"): case Id("BUMP"): case Id("TRNS"): case Id("SPRE"): case Id("SPTR"):
    case Id("LGHT"): case Id("LGTE"): case Id("CMRA"):
        if (!e) return false;
        break;
    default:
        return true; // unknown: skipped
    }

    switch (id) {
    case Id("NAME"):
        return SetString(e->Name, p, size);
    case Id("PIVT"):
        if (!fixed(12)) return false;
        for (int c = 0; c < 3; ++c) e->Pivot[c] = GetBES32(p + 4 * c);
        return true;
    case Id("POSN"):
        if (!fixed(12)) return false;
        for (int c = 0; c < 3; ++c) e->Position[c] = GetBES32(p + 4 * c);
        return true;
    case Id("ROT2"):
    case Id("ROTN"): {
        if (!fixed(12)) return false;
        const uint32_t scale = id == Id("ROT2") ? 1u : 65536u;
        e->Heading = static_cast<int32_t>(GetBE32(p) * scale);
        e->Pitch = static_cast<int32_t>(GetBE32(p + 4) * scale);
        e->Bank = static_cast<int32_t>(GetBE32(p + 8) * scale);
        return true;
    }
    case Id("KEY2"):
        return ReadKeys(L, p, size, 2);
    case Id("FKEY"):
        return ReadKeys(L, p, size, 1);
    case Id("KEYF"):
        return ReadKeys(L, p, size, 0);
    case Id("PRNT"):
        // The camera never has a parent: its PRNT is read and has no effect.
        if (e == L.scene->Camera) return std::memchr(p, 0, size) != nullptr;
        return AddPending(L, kParent, p, size);
    case Id("OBJT"):
        if (!fixed(4) || e->Type != ZELT_OBJECT) return false;
        e->RenderFlags = GetBE32(p);
        return true;
    case Id("MOBJ"):
        return fixed(8) && ReadMOBJ(L, p);
    case Id("VRTX"):
        return ReadVRTX(L, p, size);
    case Id("FACE"):
        return ReadFACE(L, p, size);
    case Id("COLR"):
        if (!fixed(4)) return false;
        if (IsMesh(e)) e->Color = GetBE32(p);
        return true;
    case Id("ENVR"):
        if (!IsMesh(e)) return false;
        e->EnvMap = LoadMapChunk(L, p, size, 0);
        return e->EnvMap != nullptr;
    case Id("TXTR"):
        if (!IsMesh(e)) return false;
        e->TextureMap = LoadMapChunk(L, p, size, 0);
        return e->TextureMap != nullptr;
    case Id("BUMP"):
        if (!IsMesh(e)) return false;
        e->BumpMap = LoadMapChunk(L, p, size, 1);
        return e->BumpMap != nullptr;
    case Id("TRNS"):
        if (!IsMesh(e)) return false;
        e->TransMap = LoadMapChunk(L, p, size, 2);
        return e->TransMap != nullptr;
    case Id("SPRE"):
        return IsMesh(e) && AddPending(L, kSparkle, p, size);
    case Id("SPTR"):
        if (!fixed(4)) return false;
        if (IsMesh(e)) e->SparkleAngle = GetBES32(p);
        return true;
    case Id("LGHT"):
        if (!fixed(4) || e->Type != ZELT_LIGHT) return false;
        e->LightFlags = GetBE32(p);
        return true;
    case Id("LGTE"):
        return e->Type == ZELT_LIGHT && AddPending(L, kFlare, p, size);
    case Id("CMRA"):
        if (!fixed(4) || e->Type != ZELT_CAMERA) return false;
        e->CameraValue = GetBE32(p);
        return true;
    }
    return true;
}

bool ReadChunks(Loader& L) {
    zelt_io::Source src;
    src.mem = L.data;
    src.size = L.limit;
    L.effects.list = &L.scene->LightEffects;
    L.effects.loadMap = EffectMap;
    L.effects.context = &L;
    zelt_io::IffWalker w;
    if (!zelt_io::IffOpen(w, src, Id("ZELT"))) return false;
    for (;;) {
        const zelt_io::IffStep step = zelt_io::IffNext(w);
        if (step != zelt_io::IffStep::Chunk) return step == zelt_io::IffStep::End;
        const bool ok = zelt_lighteffect::IsEffectChunk(w.id)
                            ? zelt_lighteffect::ReadEffectChunk(L.effects, src, w.id, w.size)
                            : Chunk(L, w.id, L.data + w.offset, w.size);
        if (!ok) return false;
    }
}

ZELT_LightEffect* FindEffect(ZELT_Scene* scene, const char* name) {
    for (ZELT_LightEffect* fx = scene->LightEffects; fx; fx = fx->Next)
        if (fx->Name && std::strcmp(fx->Name, name) == 0) return fx;
    return nullptr;
}

const char* PendingName(const Loader& L, const ZELT_Entity* e, PendingKind kind) {
    for (const Pending* q = L.pending; q; q = q->next)
        if (q->entity == e && q->kind == kind) return q->name;
    return nullptr;
}

bool Resolve(Loader& L) {
    ZELT_Scene* s = L.scene;
    for (ZELT_Entity* e = s->FirstEntity; e; e = e->Next) {
        if (const char* name = PendingName(L, e, kParent)) {
            ZELT_Entity* parent = s->FirstEntity;
            while (parent && !(parent->Name && std::strcmp(parent->Name, name) == 0))
                parent = parent->Next;
            if (!parent) return false;
            e->Parent = parent;
        }
        if (e->Type == ZELT_MORPHOBJECT) ZELT_SetMorphObjectSequence(e, 0);
        if (IsMesh(e)) {
            ZELT_CalcFacesNormal(e);
            if ((e->RenderFlags & ZELT_RF_TRANSPARENT) && L.palette) {
                ZELT_PrecalcTransLUT(e, L.palette);
                const uint32_t type = e->RenderFlags & ZELT_RF_TYPEMASK;
                const bool wantsTable = type == 1 || type == 3 || type == 7;
                if (wantsTable && !e->TransLUT) return false;
            }
            if (const char* name = PendingName(L, e, kSparkle)) {
                e->SparkleEffect = FindEffect(s, name);
                if (!e->SparkleEffect) return false;
            }
        }
        if (e->Type == ZELT_LIGHT) {
            if (const char* name = PendingName(L, e, kFlare)) {
                e->FlareEffect = FindEffect(s, name);
                if (!e->FlareEffect) return false;
            }
        }
    }
    FreePending(L);

    if (L.palette && !zelt_lighteffect::MakeEffectTables(s->LightEffects, L.palette, s))
        return false;
    for (ZELT_LightEffect* fx = s->LightEffects; fx; fx = fx->Next) ZELT_SortLEffectElements(fx);

    // Without a palette there is nothing to fit: the background pen stays 0 and the fill and
    // wire pens keep the values of the last scene loaded with one.
    if (L.palette) {
        ZELT_UpdateBackColorIndex(s, L.palette);
        ZELT_FillColor = static_cast<int32_t>(ZELT_FastFitBestPen(L.palette, 255, 0, 0) & 0xFF);
        ZELT_WireColor = static_cast<int32_t>(ZELT_FastFitBestPen(L.palette, 255, 255, 255) & 0xFF);
    }
    return ZELT_AllocDeepBuffer(s) != 0;
}

// The whole file in one block, or null.
uint8_t* ReadFile(const char* name, size_t* size) {
    FILE* f = zelt_io::OpenRegularFile(name);
    if (!f) return nullptr;
    uint8_t* data = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<uint8_t*>(ZELT_AllocVec(static_cast<size_t>(length), ZELT_MEMF_ANY));
        if (data && std::fread(data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            ZELT_FreeVec(data);
            data = nullptr;
        }
    }
    std::fclose(f);
    *size = data ? static_cast<size_t>(length) : 0;
    return data;
}

} // namespace

int32_t ZELT_IsZELT(const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_ISZ_STATUS, 0, tags));
    auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_ISZ_NAME, 0, tags));
    auto* memory = ZELT_TagToPtr<const uint8_t>(ZELT_GetTagData(ZELT_ISZ_MEMORY, 0, tags));
    uint8_t head[12];
    if (name) {
        FILE* f = zelt_io::OpenRegularFile(name);
        size_t got = f ? std::fread(head, 1, sizeof head, f) : 0;
        if (f) std::fclose(f);
        if (got != sizeof head) {
            if (status) *status = -1;
            return 0;
        }
    } else if (memory) {
        std::memcpy(head, memory, sizeof head);
    } else {
        if (status) *status = -1;
        return 0;
    }
    if (status) *status = 0;
    return GetBE32(head) == Id("FORM") && GetBE32(head + 8) == Id("ZELT");
}

ZELT_Scene* ZELT_LoadScene(const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_LS_STATUS, 0, tags));
    if (status) *status = -1;
    auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LS_NAME, 0, tags));
    auto* memory = ZELT_TagToPtr<const uint8_t>(ZELT_GetTagData(ZELT_LS_MEMORY, 0, tags));
    const ZELT_TagItem* length = ZELT_FindTagItem(ZELT_LS_LENGTH, tags);

    Loader L;
    L.hook = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_LS_FILEHOOK, 0, tags));
    L.palette = ZELT_TagToPtr<ZELT_Palette>(ZELT_GetTagData(ZELT_LS_PALETTE, 0, tags));

    uint8_t* fileData = nullptr;
    if (name) {
        fileData = ReadFile(name, &L.limit);
        if (!fileData) return nullptr;
        L.data = fileData;
    } else if (memory) {
        L.data = memory;
        if (length) {
            L.limit = length->ti_Data;
        } else {
            // Trusted image: it holds its header and as much as its FORM size says.
            L.limit = 8 + size_t{GetBE32(memory + 4)};
        }
    } else {
        return nullptr;
    }

    L.scene = static_cast<ZELT_Scene*>(ZELT_AllocVec(sizeof(ZELT_Scene), ZELT_MEMF_CLEAR));
    if (L.scene) {
        L.scene->Camera = static_cast<ZELT_Entity*>(ZELT_AllocVec(sizeof(ZELT_Entity), ZELT_MEMF_CLEAR));
        if (L.scene->Camera) L.scene->Camera->Type = ZELT_CAMERA;
    }
    bool ok = L.scene && L.scene->Camera && ReadChunks(L);
    ZELT_FreeVec(fileData);
    ok = ok && Resolve(L);
    FreePending(L);
    if (!ok) {
        ZELT_FreeScene(L.scene);
        return nullptr;
    }
    if (status) *status = 0;
    return L.scene;
}
