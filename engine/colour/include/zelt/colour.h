// ZELT colour: palettes, nearest-colour search and the colour lookup tables that implement
// shading and transparency.
//
// Every colour the engine computes is turned back into a pen (an 8-bit palette index) by
// ZELT_FastFitBestPen. A palette can carry two search structures: a colour hash table (buckets
// of candidate pens keyed by the high nibbles of red, green and blue, searched by squared
// distance) and a colour octree (eight pointer loads, no colour arithmetic; its answer is its
// own and not always the Euclidean nearest). The lookup tables are byte arrays of pens filled
// with that search, so the span fillers do no colour arithmetic at draw time.
//
// Palette tables in memory are native 32-bit words in the display's LoadRGB32 layout:
//   word 0            count << 16 | first pen to load (the engine reads count only)
//   words 1 + 3i ..   red, green, blue of colour i, left-justified (the 8-bit value is the top
//                     byte; 0xFF000000 is full intensity)
//   word 1 + 3·count  0
// Palette files hold the same words big-endian; ZELT_ReadPaletteTable converts them.
#pragma once

#include "zelt/scene.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Palette tables and files.

constexpr uint32_t ZELT_PALETTE_MAXCOLORS = 256;
// Bytes of a palette table of `count` colours (3080 for 256).
constexpr size_t ZELT_PaletteTableBytes(uint32_t count) {
    return 4u * (3u * count + 2u);
}
// Number of colours of a palette table (upper 16 bits of word 0).
inline uint32_t ZELT_PaletteTableCount(const uint32_t* table) {
    return table[0] >> 16;
}

// Converts the big-endian image of a palette file (`size` bytes) into a new native table.
// Null when the image is null, shorter than its count says, or holds 0 or more than 256
// colours. Release the table with ZELT_FreeVec.
[[nodiscard]] uint32_t* ZELT_ReadPaletteTable(const uint8_t* image, size_t size);
// Writes `table` as a big-endian palette file image into `out` (room for `size` bytes).
// Returns the number of bytes written, 0 when the table is null or does not fit.
size_t ZELT_WritePaletteTable(const uint32_t* table, uint8_t* out, size_t size);

// Sets a scene's BackColorIndex to the pen of `palette` nearest to BackColor
// (ZELT_FastFitBestPen), masked to 8 bits; returns it.
int32_t ZELT_UpdateBackColorIndex(ZELT_Scene* scene, ZELT_Palette* palette);

// ---------------------------------------------------------------------------------------------
// Search structures.

// Buckets 0..4095 are indexed by the colour key (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
// entry 4096 is the list of all pens. A null bucket searches entry 4096. A candidate list is a
// byte array: byte 0 = number of candidates - 1, then the candidate pens in ascending order.
constexpr uint32_t ZELT_HASH_BUCKETS = 4096;
constexpr uint32_t ZELT_HASH_ALLPENS = 4096;
struct ZELT_HashTable {
    uint8_t* List[ZELT_HASH_BUCKETS + 1]; // each list owned by the table, or null
};

// Octree node. Child i covers the colours whose current bits are red = bit 2 of i, green =
// bit 1, blue = bit 0. After construction every non-leaf node has all 8 children set; a child
// whose bit in Flags is clear is borrowed from a sibling and not owned by this node.
constexpr uint16_t ZELT_OCT_LEAF = 0x100; // Flags: the node is a leaf (depth 8)
struct ZELT_Octree {
    uint16_t Pen;   // pen of a leaf
    uint16_t Flags; // bits 0..7: child i is owned; ZELT_OCT_LEAF
    ZELT_Octree* Children[8];
};

// Order in which an empty child slot borrows from its siblings: row = slot, columns 1..7
// (column 0 is the slot itself). Slots differing in one colour bit come first, then two, then
// three; ascending within a group.
extern const uint8_t BFOTable[8][8];

// ---------------------------------------------------------------------------------------------
// Palettes.

constexpr uint32_t ZELT_PAL_TABLE = ZELT_TAG_BASE + 0x800;     // palette table to copy: required
constexpr uint32_t ZELT_PAL_HASHTABLE = ZELT_TAG_BASE + 0x801; // build the hash table (low 16 bits)
constexpr uint32_t ZELT_PAL_OCTREE = ZELT_TAG_BASE + 0x802;    // build the octree (low 16 bits)

struct ZELT_Palette {
    uint32_t* RGB32;           // owned copy of the palette table (3·count + 2 words)
    int32_t* RGB8;             // owned: red, green, blue of each pen as 0..255 (3·count)
    ZELT_HashTable* HashTable; // owned, or null
    ZELT_Octree* Octree;       // owned root, or null
};

// A new palette copying the table of ZELT_PAL_TABLE (the caller keeps its own table), with
// the search structures the tags ask for. Null when the table tag is absent, the table holds
// 0 or more than 256 colours, or anything cannot be allocated (nothing stays allocated).
[[nodiscard]] ZELT_Palette* ZELT_AllocPalette(const ZELT_TagItem* tags);
// Releases a palette and its search structures; null is ignored.
void ZELT_FreePalette(ZELT_Palette* palette);

// Hash table of the colours of `table` (1..256 colours); null on allocation failure.
[[nodiscard]] ZELT_HashTable* ZELT_CreateHashTable(const uint32_t* table);
// Releases every list and the table; null is ignored.
void ZELT_FreeHashTable(ZELT_HashTable* hash);

// Octree of the colours of `table`. Every pen but the last is inserted (the last pen is never
// found); a one-colour table inserts its only pen. Null for a null or empty table, or on
// allocation failure.
[[nodiscard]] ZELT_Octree* ZELT_CreateOctree(const uint32_t* table);
// Releases a node and the children it owns; null is ignored.
void ZELT_FreeOctree(ZELT_Octree* node);
// Completion pass of ZELT_CreateOctree: fills every empty child slot below `node` with a
// borrowed sibling (BFOTable order). Every non-leaf node must own at least one child.
void CompleteChildrens(ZELT_Octree* node);

// Square table: ZELT_FFBPpower2[d] = d·d for d = -256..255. It is valid from start-up; the
// programs still call ZELT_InitFFBPpower2 once, which refills it.
extern const int32_t* ZELT_FFBPpower2;
void ZELT_InitFFBPpower2();

// Pen (0..255) nearest to the 8-bit colour (r, g, b). With an octree the answer is
// ZELT_FFBPOctree's; otherwise the hash table is searched (squared distance, lower pen on
// ties); a palette with neither structure is searched pen by pen with the same metric.
// r, g, b outside 0..255 are clamped. A null palette answers 0.
uint32_t ZELT_FastFitBestPen(const ZELT_Palette* palette, int32_t r, int32_t g, int32_t b);
// Pen reached by the octree descent for (r, g, b) (the low 8 bits of each are used); a null
// root answers 0.
uint32_t ZELT_FFBPOctree(const ZELT_Octree* root, int32_t r, int32_t g, int32_t b);

// ---------------------------------------------------------------------------------------------
// Colour lookup tables. Bare tables are byte arrays from ZELT_AllocVec owned by the caller
// (release with ZELT_FreeVec). Every builder reads 256 pens and answers null for a palette
// with fewer colours.

constexpr size_t ZELT_LUT_BYTES = 65536; // shine, blend, mix, add and light tables
constexpr size_t ZELT_TINT_BYTES = 256;  // tint table (render type 1), .TransLUT files

// Shine table in use by the environment fillers (level · 256 + pen). Set and released by the
// program; the engine only reads it.
extern uint8_t* ZELT_ShineLUT;

// Shine table: entry[l·256 + p] = pen nearest pen p's colour shifted by l - offset in every
// channel (row `offset` is each pen's own colour). Null on allocation failure.
[[nodiscard]] uint8_t* ZELT_PrecalcShineLUT(const ZELT_Palette* palette, int32_t offset);
// Builds the transparency table of an object from its Color (top byte = transparency) and
// render type: 256-byte tint table for type 1, 65536-byte blend table (source · 256 + dest)
// for types 3 and 7, none otherwise. The entity's old TransLUT is released first; the new one
// (or null, also on allocation failure) is stored in the entity and returned. A null entity
// or palette changes nothing and answers null.
uint8_t* ZELT_PrecalcTransLUT(ZELT_Entity* object, const ZELT_Palette* palette);
// Mix table: entry[i·256 + j] = pen nearest (100·pen i + 156·pen j) / 256. Null on failure.
[[nodiscard]] uint8_t* ZELT_PrecalcMixLUT(const ZELT_Palette* palette);
// Add table: entry[i·256 + j] = pen nearest the sum of pens i and j, clamped to 255.
[[nodiscard]] uint8_t* ZELT_PrecalcAddLUT(const ZELT_Palette* palette);

// Shared light tables.
constexpr uint32_t ZELT_LUT_KIND = ZELT_TAG_BASE + 0x900;      // kind, default 0
constexpr uint32_t ZELT_LUT_LEVEL = ZELT_TAG_BASE + 0x901;     // 16.16 strength, default 0x10000
constexpr uint32_t ZELT_LUT_KEY = ZELT_TAG_BASE + 0x902;       // matching key, default 0
constexpr uint32_t ZELT_LUT_SCENE = ZELT_TAG_BASE + 0x903;     // scene to share in, default none
constexpr uint32_t ZELT_LUT_PALETTE = ZELT_TAG_BASE + 0x904;   // palette: required
constexpr uint32_t ZELT_LUTFREE_SCENE = ZELT_TAG_BASE + 0x910; // unlink from this scene's list
constexpr uint32_t ZELT_LUTFREE_FORCE = ZELT_TAG_BASE + 0x911; // release whatever the use count

constexpr uint32_t ZELT_LUT_ADD = 2;   // additive light
constexpr uint32_t ZELT_LUT_SUB = 4;   // subtractive light
constexpr uint32_t ZELT_LUT_BLEND = 6; // blended light

struct ZELT_LUT {
    ZELT_LUT* Next;   // next record of the scene's LUTList
    int32_t UseCount; // number of holders
    uint32_t Kind;    // ZELT_LUT_ADD, _SUB, _BLEND; any other value has no table
    int32_t Level;    // 16.16 strength
    uintptr_t Key;    // opaque, only matched
    uint8_t* Table;   // owned 65536-byte light table (light pen · 256 + dest), or null
};

// A light table record. With a scene, a record of its LUTList with the same kind, level and key
// is shared (use count + 1); otherwise a new record is built and put at the head of the list.
// Null without a palette, or when an allocation fails (nothing stays allocated, the scene is
// unchanged).
[[nodiscard]] ZELT_LUT* ZELT_AllocLUT(const ZELT_TagItem* tags);
// Drops one holder; the record goes when none remain or ZELT_LUTFREE_FORCE is set, unlinked
// from the ZELT_LUTFREE_SCENE scene's list if given. Null is ignored.
void ZELT_FreeLUT(ZELT_LUT* lut, const ZELT_TagItem* tags);

// Tag-list templates. AllocLUTTagList holds kind, level, scene and palette in this order
// (indices below); callers fill the values before each ZELT_AllocLUT. HardFreeTagList is
// {ZELT_LUTFREE_FORCE = 1}: release a record whatever its use count.
constexpr int ZELT_ALT_KIND = 0, ZELT_ALT_LEVEL = 1, ZELT_ALT_SCENE = 2, ZELT_ALT_PALETTE = 3;
extern ZELT_TagItem AllocLUTTagList[5];
extern const ZELT_TagItem HardFreeTagList[2];
