// Map loading and the per-scene map registry: a picture (ILBM or raw 256 x 256 pens) becomes
// 16-bit texels in the layout of its map type.
#include "texture_private.h"

#include <cstdio>
#include <cstring>

using namespace zelt_texture;

namespace {

constexpr int32_t kSide = 256; // types 0 and 1 are 256 x 256

// A chunky picture of w x h pens. `owned` is false when it is the caller's raw image.
struct Picture {
    const uint8_t* pens = nullptr;
    int32_t w = 0, h = 0;
    bool owned = false;
};

// Pen at (y, x) of the picture scaled to 256 x 256 (nearest pen); coordinates wrap, as maps
// tile.
inline uint32_t PenAt(const Picture& p, int32_t y, int32_t x) {
    const size_t sy = static_cast<size_t>(y & 0xFF) * static_cast<size_t>(p.h) >> 8;
    const size_t sx = static_cast<size_t>(x & 0xFF) * static_cast<size_t>(p.w) >> 8;
    return p.pens[sy * static_cast<size_t>(p.w) + sx];
}

// Builds the texels of `map` from the picture; false when memory runs out.
bool BuildTexels(ZELT_Map* map, const Picture& p, int32_t type) {
    if (type == ZELT_MAP_COLOR || type == ZELT_MAP_BUMP) {
        // A colour map's block holds its pens after the texels.
        const size_t bytes = static_cast<size_t>(kSide) * kSide * (sizeof(uint16_t) + (type == ZELT_MAP_COLOR ? 1 : 0));
        auto* t = static_cast<uint16_t*>(ZELT_AllocVec(bytes, 0));
        if (!t) return false;
        for (int32_t y = 0; y < kSide; ++y) {
            uint16_t* row = t + ((y ^ 0x80) << 8); // texel i lives at i ^ 0x8000
            if (type == ZELT_MAP_COLOR && p.w == kSide && p.h == kSide) {
                const uint8_t* src = p.pens + y * kSide;
                for (int32_t x = 0; x < kSide; ++x) row[x] = static_cast<uint16_t>(src[x] * 257);
                continue;
            }
            for (int32_t x = 0; x < kSide; ++x) {
                if (type == ZELT_MAP_COLOR) {
                    row[x] = static_cast<uint16_t>(PenAt(p, y, x) * 257);
                } else {
                    const int32_t dy = (static_cast<int32_t>(PenAt(p, y - 1, x)) -
                                        static_cast<int32_t>(PenAt(p, y + 1, x))) >>
                                       1;
                    const int32_t dx = (static_cast<int32_t>(PenAt(p, y, x - 1)) -
                                        static_cast<int32_t>(PenAt(p, y, x + 1))) >>
                                       1;
                    // A 16-bit index displacement: a negative dx borrows from the row byte.
                    row[x] = static_cast<uint16_t>(static_cast<uint32_t>(dy * 256 + dx));
                }
            }
        }
        map->Texels = t;
        map->Origin = t + 0x8000;
        map->Width = map->Height = kSide;
        if (type == ZELT_MAP_COLOR) {
            map->Pens = reinterpret_cast<uint8_t*>(t + kSide * kSide);
            for (size_t k = 0; k < static_cast<size_t>(kSide) * kSide; ++k) map->Pens[k] = static_cast<uint8_t>(t[k]);
        }
        return true;
    }
    map->Width = p.w;
    map->Height = p.h;
    if (type != ZELT_MAP_SPRITE) return true; // type 2 and unknown types: no texels

    const size_t n = static_cast<size_t>(p.w) * static_cast<size_t>(p.h);
    auto* t = static_cast<uint16_t*>(ZELT_AllocVec(n * sizeof(uint16_t), 0));
    auto** rows = static_cast<uint16_t**>(ZELT_AllocVec(p.h * sizeof(uint16_t*), 0));
    if (!t || !rows) {
        ZELT_FreeVec(t);
        ZELT_FreeVec(rows);
        return false;
    }
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<uint16_t>(p.pens[i] * 257);
    for (int32_t y = 0; y < p.h; ++y) rows[y] = t + static_cast<size_t>(y) * p.w;
    map->Texels = t;
    map->Origin = t;
    map->Rows = rows;
    return true;
}

// Reads the first 65536 bytes of a file as a raw map; null when it is missing or shorter.
uint8_t* ReadRawFile(const char* name) {
    auto* pens = static_cast<uint8_t*>(ZELT_AllocVec(ZELT_RAWMAP_BYTES, 0));
    if (!pens) return nullptr;
    std::FILE* f = zelt_io::OpenRegularFile(name);
    const bool ok = f && std::fread(pens, 1, ZELT_RAWMAP_BYTES, f) == ZELT_RAWMAP_BYTES;
    if (f) std::fclose(f);
    if (!ok) {
        ZELT_FreeVec(pens);
        return nullptr;
    }
    return pens;
}

char* CopyString(const char* s) {
    const size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(ZELT_AllocVec(n, 0));
    if (c) std::memcpy(c, s, n);
    return c;
}

} // namespace

ZELT_Map* ZELT_LoadMap(const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_MAP_STATUS, 0, tags));
    const int32_t type = ZELT_TagToInt(ZELT_GetTagData(ZELT_MAP_TYPE, 0, tags));
    const auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_MAP_NAME, 0, tags));
    auto* data = ZELT_TagToPtr<uint8_t>(ZELT_GetTagData(ZELT_MAP_DATA, 0, tags));
    auto* scene = ZELT_TagToPtr<ZELT_Scene>(ZELT_GetTagData(ZELT_MAP_SCENE, 0, tags));
    const ZELT_TagItem* sizeTag = ZELT_FindTagItem(ZELT_MAP_DATASIZE, tags);
    const size_t dataSize = sizeTag ? static_cast<size_t>(sizeTag->ti_Data) : ZELT_SIZE_UNKNOWN;

    Picture pic;
    auto fail = [&](ZELT_Map* m) -> ZELT_Map* {
        if (pic.owned) ZELT_FreeVec(const_cast<uint8_t*>(pic.pens));
        ZELT_FreeVec(data);
        ZELT_FreeMap(m);
        if (status) *status = -1;
        return nullptr;
    };

    auto* map = static_cast<ZELT_Map*>(ZELT_AllocVec(sizeof(ZELT_Map), ZELT_MEMF_CLEAR));
    if (!map) return fail(nullptr);
    if (name && !(map->Name = CopyString(name))) return fail(map);

    uint8_t* ilbm = nullptr;
    IffResult r = IffResult::NotAccepted;
    if (data) {
        Source src;
        src.mem = data;
        src.size = dataSize == ZELT_SIZE_UNKNOWN ? UINT64_MAX : dataSize;
        r = ReadILBM(src, &ilbm, &pic.w, &pic.h);
    } else if (name) {
        Source src;
        if (OpenFileSource(src, name)) {
            r = ReadILBM(src, &ilbm, &pic.w, &pic.h);
            CloseSource(src);
        }
    } else {
        return fail(map);
    }
    if (r == IffResult::NoMemory) return fail(map);
    if (r == IffResult::Picture) {
        pic.pens = ilbm;
        pic.owned = true;
    } else if (data) {
        if (dataSize < ZELT_RAWMAP_BYTES) return fail(map);
        pic.pens = data;
        pic.w = pic.h = kSide;
    } else {
        uint8_t* raw = ReadRawFile(name);
        if (!raw) return fail(map);
        pic.pens = raw;
        pic.owned = true;
        pic.w = pic.h = kSide;
    }

    if (!BuildTexels(map, pic, type)) return fail(map);
    if (pic.owned) ZELT_FreeVec(const_cast<uint8_t*>(pic.pens));
    ZELT_FreeVec(data);
    map->MapType = type;

    if (scene) {
        ZELT_Map** link = &scene->MapList;
        while (*link) link = &(*link)->Next;
        *link = map;
    }
    if (status) *status = 0;
    return map;
}

ZELT_Map* ZELT_GetMap(ZELT_Scene* scene, const char* name, const ZELT_TagItem* /*tags*/) {
    if (!scene || !name) return nullptr;
    for (ZELT_Map* m = scene->MapList; m; m = m->Next)
        if (m->Name && std::strcmp(m->Name, name) == 0) return m;
    return nullptr;
}

void ZELT_FreeMap(ZELT_Map* map) {
    if (!map) return;
    ZELT_FreeVec(map->Name);
    ZELT_FreeVec(map->Texels);
    ZELT_FreeVec(map->Rows);
    ZELT_FreeVec(map);
}
