// Colour hash table: for each of the 4096 colour keys, the list of pens whose key matches it at
// the finest of four levels of precision that has any pen.
#include "colour_private.h"

namespace {
constexpr uint16_t kLevelMask[4] = {0xFFF, 0xEEE, 0xCCC, 0x888};

// Scratch of one construction: pens per key at each level, and each pen's key per level.
struct HashScratch {
    uint16_t Counter[4][ZELT_HASH_BUCKETS];
    uint16_t HOT[4][ZELT_PALETTE_MAXCOLORS];
};
} // namespace

ZELT_HashTable* ZELT_CreateHashTable(const uint32_t* table) {
    if (!table) return nullptr;
    const uint32_t count = ZELT_PaletteTableCount(table);
    if (count == 0 || count > ZELT_PALETTE_MAXCOLORS) return nullptr;

    auto* s = static_cast<HashScratch*>(ZELT_AllocVec(sizeof(HashScratch), ZELT_MEMF_CLEAR));
    if (!s) return nullptr;
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t k = ColourKey(TopByte(table[1 + 3 * p]), TopByte(table[2 + 3 * p]),
                                     TopByte(table[3 + 3 * p]));
        for (int level = 0; level < 4; ++level) {
            s->HOT[level][p] = static_cast<uint16_t>(k & kLevelMask[level]);
            ++s->Counter[level][s->HOT[level][p]];
        }
    }

    auto* hash =
        static_cast<ZELT_HashTable*>(ZELT_AllocVec(sizeof(ZELT_HashTable), ZELT_MEMF_CLEAR));
    if (!hash) {
        ZELT_FreeVec(s);
        return nullptr;
    }
    for (uint32_t j = 0; j < ZELT_HASH_BUCKETS; ++j) {
        int level = 0;
        while (level < 4 && s->Counter[level][j & kLevelMask[level]] == 0) ++level;
        uint8_t* list;
        if (level < 4) {
            const uint16_t want = static_cast<uint16_t>(j & kLevelMask[level]);
            const uint32_t n = s->Counter[level][want];
            list = static_cast<uint8_t*>(ZELT_AllocVec(n + 1, ZELT_MEMF_ANY));
            if (list) {
                list[0] = static_cast<uint8_t>(n - 1);
                uint32_t at = 1;
                for (uint32_t p = 0; p < count; ++p)
                    if (s->HOT[level][p] == want) list[at++] = static_cast<uint8_t>(p);
            }
            hash->List[j] = list;
        } else {
            // No pen shares even the top bit of every nibble: search every pen.
            if (hash->List[ZELT_HASH_ALLPENS]) continue;
            list = static_cast<uint8_t*>(ZELT_AllocVec(count + 1, ZELT_MEMF_ANY));
            if (list) {
                list[0] = static_cast<uint8_t>(count - 1);
                for (uint32_t p = 0; p < count; ++p) list[1 + p] = static_cast<uint8_t>(p);
            }
            hash->List[ZELT_HASH_ALLPENS] = list;
        }
        if (!list) {
            ZELT_FreeHashTable(hash);
            ZELT_FreeVec(s);
            return nullptr;
        }
    }
    ZELT_FreeVec(s);
    return hash;
}

void ZELT_FreeHashTable(ZELT_HashTable* hash) {
    if (!hash) return;
    for (uint8_t* list : hash->List) ZELT_FreeVec(list);
    ZELT_FreeVec(hash);
}
