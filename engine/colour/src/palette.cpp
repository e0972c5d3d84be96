// Palette records: copies of a palette table with their 8-bit components and optional search
// structures; conversion of palette files to and from native tables.
#include "colour_private.h"
#include "zelt/bytes.h"

#include <cstring>

namespace {
using zelt_io::GetBE32;
using zelt_io::PutBE32;

// Only the low 16 bits of the tag's value count, so 0x10000 reads as off; an absent tag takes the
// default 0 and is off too.
bool TagFlag(uint32_t tag, const ZELT_TagItem* tags) {
    return (ZELT_GetTagData(tag, 0, tags) & 0xFFFF) != 0;
}
} // namespace

uint32_t* ZELT_ReadPaletteTable(const uint8_t* image, size_t size) {
    if (!image || size < 4) return nullptr;
    // The count sits in the upper half of the big-endian first word: bytes 01 00 00 00 give 256.
    const uint32_t count = GetBE32(image) >> 16;
    if (count == 0 || count > ZELT_PALETTE_MAXCOLORS) return nullptr;
    // The terminator is written here, so a file that lacks it is still accepted.
    const size_t words = 3u * count + 1u;
    // Two colours need 3 * 2 + 1 = 7 words, so an image under 28 bytes is refused before anything
    // is allocated.
    if (size < 4 * words) return nullptr;
    auto* table =
        static_cast<uint32_t*>(ZELT_AllocVec(ZELT_PaletteTableBytes(count), ZELT_MEMF_ANY));
    if (!table) return nullptr;
    for (size_t i = 0; i < words; ++i) table[i] = GetBE32(image + 4 * i);
    // This lands one word past those copied, so the allocation has to cover 3 * count + 2 words.
    table[words] = 0;
    return table;
}

// Returns the bytes written, or 0 with `out` untouched when it is too small for the whole table.
size_t ZELT_WritePaletteTable(const uint32_t* table, uint8_t* out, size_t size) {
    if (!table || !out) return 0;
    const size_t bytes = ZELT_PaletteTableBytes(ZELT_PaletteTableCount(table));
    if (size < bytes) return 0;
    for (size_t i = 0; i < bytes / 4; ++i) PutBE32(out + 4 * i, table[i]);
    return bytes;
}

ZELT_Palette* ZELT_AllocPalette(const ZELT_TagItem* tags) {
    const auto* table = ZELT_TagToPtr<const uint32_t>(ZELT_GetTagData(ZELT_PAL_TABLE, 0, tags));
    if (!table) return nullptr;
    // Pens, candidate lists and the octree's pens are 8-bit: at most 256 colours.
    const uint32_t count = ZELT_PaletteTableCount(table);
    if (count == 0 || count > ZELT_PALETTE_MAXCOLORS) return nullptr;

    // Cleared, so that members not yet set are null when a failure path hands the half-built
    // record to ZELT_FreePalette.
    auto* palette =
        static_cast<ZELT_Palette*>(ZELT_AllocVec(sizeof(ZELT_Palette), ZELT_MEMF_CLEAR));
    if (!palette) return nullptr;
    palette->RGB32 =
        static_cast<uint32_t*>(ZELT_AllocVec(ZELT_PaletteTableBytes(count), ZELT_MEMF_ANY));
    palette->RGB8 =
        static_cast<int32_t*>(ZELT_AllocVec(3u * count * sizeof(int32_t), ZELT_MEMF_ANY));
    if (!palette->RGB32 || !palette->RGB8) {
        ZELT_FreePalette(palette);
        return nullptr;
    }
    std::memcpy(palette->RGB32, table, ZELT_PaletteTableBytes(count));
    // Skipping the header word puts pen p's components at 3 * p to 3 * p + 2, where Distance looks
    // for them.
    for (uint32_t i = 0; i < 3u * count; ++i) palette->RGB8[i] = TopByte(table[1 + i]);

    // ZELT_FastFitBestPen tries the octree first, so with both tags set it never consults the hash
    // table.
    if (TagFlag(ZELT_PAL_OCTREE, tags)) {
        palette->Octree = ZELT_CreateOctree(palette->RGB32);
        if (!palette->Octree) {
            ZELT_FreePalette(palette);
            return nullptr;
        }
    }
    if (TagFlag(ZELT_PAL_HASHTABLE, tags)) {
        palette->HashTable = ZELT_CreateHashTable(palette->RGB32);
        if (!palette->HashTable) {
            ZELT_FreePalette(palette);
            return nullptr;
        }
    }
    return palette;
}

void ZELT_FreePalette(ZELT_Palette* palette) {
    if (!palette) return;
    ZELT_FreeVec(palette->RGB32);
    ZELT_FreeVec(palette->RGB8);
    ZELT_FreeHashTable(palette->HashTable);
    ZELT_FreeOctree(palette->Octree);
    // The record goes last because the calls above read their pointers from it.
    ZELT_FreeVec(palette);
}
