// What the fuzz targets share: a 256-colour palette with an octree, and a file hook that answers
// the names a fuzzed file holds as a real file system would: with whole files, an empty one,
// one byte, files cut short, longer ones, small pictures, or no file at all.
#pragma once

#include "zelt/colour.h"
#include "zelt/scene.h"

#include <cstring>
#include <vector>

namespace fuzz {

inline ZELT_Palette* Palette() {
    static ZELT_Palette* palette = [] {
        std::vector<uint32_t> table(3 * 256 + 2);
        table[0] = 256u << 16;
        for (uint32_t i = 0; i < 256; ++i) {
            table[1 + 3 * i] = ((i * 37) & 255) * 0x01010101u;
            table[2 + 3 * i] = ((i * 91) & 255) * 0x01010101u;
            table[3 + 3 * i] = i * 0x01010101u;
        }
        ZELT_TagItem tags[] = {{ZELT_PAL_TABLE, ZELT_TagPtr(table.data())},
                               {ZELT_PAL_OCTREE, 1},
                               {ZELT_TAG_DONE, 0}};
        return ZELT_AllocPalette(tags);
    }();
    return palette;
}

// The bytes of a small uncompressed ILBM of w x h pixels and `planes` planes, pen = x ^ y.
inline std::vector<uint8_t> Ilbm(uint16_t w, uint16_t h, uint8_t planes) {
    std::vector<uint8_t> b;
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    };
    auto tag = [&](const char* id) { b.insert(b.end(), id, id + 4); };
    const uint32_t rowBytes = ((w + 15u) >> 4) * 2u;
    const uint32_t body = rowBytes * planes * h;
    tag("FORM"), be32(4 + 28 + 8 + body), tag("ILBM");
    tag("BMHD"), be32(20);
    b.insert(b.end(), {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 8),
                       static_cast<uint8_t>(h), 0, 0, 0, 0, planes, 0, 0, 0, 0, 0, 1, 1,
                       static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 8),
                       static_cast<uint8_t>(h)});
    tag("BODY"), be32(body);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t p = 0; p < planes; ++p)
            for (uint32_t c = 0; c < rowBytes; ++c) {
                uint8_t byte = 0;
                for (uint32_t k = 0; k < 8; ++k) {
                    const uint32_t x = c * 8 + k;
                    if (((x ^ y) >> p) & 1) byte |= static_cast<uint8_t>(0x80 >> k);
                }
                b.push_back(byte);
            }
    return b;
}

// The file a name stands for, chosen by its last character so that a fuzzer can reach each
// kind: '0' none (the hook fails), '1' empty, '2' one byte, '3' 100 bytes, '4' one byte short
// of a raw map, '5' a raw map and 7 bytes more, '6' a 16 x 8 picture of 5 planes, '7' a 300 x 20
// picture of 8 planes; any other name a whole 256 x 256 raw map. Null when there is no file;
// otherwise the bytes and their count (all made once, so the hook costs a copy).
inline const uint8_t* FileFor(const char* name, size_t* size) {
    static const std::vector<uint8_t> raw = [] {
        std::vector<uint8_t> r(65536 + 7);
        for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i ^ (i >> 8) * 3);
        return r;
    }();
    static const std::vector<uint8_t> small = Ilbm(16, 8, 5), wide = Ilbm(300, 20, 8);
    const size_t n = name ? std::strlen(name) : 0;
    const char last = n ? name[n - 1] : 0;
    size_t rawSize = 65536;
    switch (last) {
    case '0': return nullptr;
    case '1': rawSize = 0; break;
    case '2': rawSize = 1; break;
    case '3': rawSize = 100; break;
    case '4': rawSize = 65535; break;
    case '5': rawSize = 65536 + 7; break;
    case '6': *size = small.size(); return small.data();
    case '7': *size = wide.size(); return wide.data();
    default: break;
    }
    *size = rawSize;
    return raw.data();
}

// The programs' loader hands over the file in a block of its length plus 512 zero bytes and
// stores the length, 0 for an empty file and for one that does not load.
inline uintptr_t FileEntry(ZELT_Hook*, void* name, void* size) {
    if (size) *static_cast<uint32_t*>(size) = 0;
    size_t length = 0;
    const uint8_t* file = FileFor(static_cast<const char*>(name), &length);
    if (!file) return 0;
    auto* data = static_cast<uint8_t*>(ZELT_AllocVec(length + 512, ZELT_MEMF_CLEAR));
    if (!data) return 0;
    std::memcpy(data, file, length);
    if (size) *static_cast<uint32_t*>(size) = static_cast<uint32_t>(length);
    return reinterpret_cast<uintptr_t>(data);
}

inline ZELT_Hook* FileHook() {
    static ZELT_Hook hook{FileEntry, nullptr};
    return &hook;
}

} // namespace fuzz
