// Colour octree: one level per bit of red, green and blue, leaves at depth 8. Empty child slots
// borrow a sibling so that every descent reaches a leaf.
#include "colour_private.h"

const uint8_t BFOTable[8][8] = {
    {0, 1, 2, 4, 3, 5, 6, 7}, {1, 0, 3, 5, 2, 4, 7, 6}, {2, 0, 3, 6, 1, 4, 7, 5},
    {3, 1, 2, 7, 0, 5, 6, 4}, {4, 0, 5, 6, 1, 2, 7, 3}, {5, 1, 4, 7, 0, 3, 6, 2},
    {6, 2, 4, 7, 0, 3, 5, 1}, {7, 3, 5, 6, 1, 2, 4, 0},
};

namespace {
// Child slot of (r, g, b) at level l: bit 7-l of red, green and blue.
inline uint32_t Slot(uint32_t r, uint32_t g, uint32_t b, int level) {
    const int shift = 7 - level;
    return ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
}
} // namespace

ZELT_Octree* ZELT_CreateOctree(const uint32_t* table) {
    if (!table) return nullptr;
    const uint32_t count = ZELT_PaletteTableCount(table);
    if (count == 0 || count > ZELT_PALETTE_MAXCOLORS) return nullptr;
    // The last pen is left out; a one-colour palette keeps its only pen so the tree has a leaf.
    const uint32_t inserted = count >= 2 ? count - 1 : count;

    auto* root = static_cast<ZELT_Octree*>(ZELT_AllocVec(sizeof(ZELT_Octree), ZELT_MEMF_CLEAR));
    if (!root) return nullptr;
    for (uint32_t p = 0; p < inserted; ++p) {
        const uint32_t r = table[1 + 3 * p] >> 24, g = table[2 + 3 * p] >> 24,
                       b = table[3 + 3 * p] >> 24;
        ZELT_Octree* node = root;
        for (int level = 0; level < 8; ++level) {
            const uint32_t slot = Slot(r, g, b, level);
            if (!node->Children[slot]) {
                auto* child =
                    static_cast<ZELT_Octree*>(ZELT_AllocVec(sizeof(ZELT_Octree), ZELT_MEMF_CLEAR));
                if (!child) {
                    ZELT_FreeOctree(root);
                    return nullptr;
                }
                node->Children[slot] = child;
                node->Flags = static_cast<uint16_t>(node->Flags | (1u << slot));
            }
            node = node->Children[slot];
        }
        // Identical colours share a leaf: the highest pen wins.
        node->Pen = static_cast<uint16_t>(p);
        node->Flags = static_cast<uint16_t>(node->Flags | ZELT_OCT_LEAF);
    }
    CompleteChildrens(root);
    return root;
}

void CompleteChildrens(ZELT_Octree* node) {
    if (!node || (node->Flags & ZELT_OCT_LEAF)) return;
    for (int i = 0; i < 8; ++i) {
        if (node->Children[i]) {
            CompleteChildrens(node->Children[i]);
            continue;
        }
        // A slot filled earlier in this pass may be borrowed again.
        for (int c = 1; c < 8 && !node->Children[i]; ++c)
            node->Children[i] = node->Children[BFOTable[i][c]];
    }
}

void ZELT_FreeOctree(ZELT_Octree* node) {
    if (!node) return;
    if (!(node->Flags & ZELT_OCT_LEAF))
        for (int i = 0; i < 8; ++i)
            if (node->Flags & (1u << i)) ZELT_FreeOctree(node->Children[i]);
    ZELT_FreeVec(node);
}

uint32_t ZELT_FFBPOctree(const ZELT_Octree* root, int32_t r, int32_t g, int32_t b) {
    if (!root) return 0;
    const auto ur = static_cast<uint32_t>(r), ug = static_cast<uint32_t>(g),
               ub = static_cast<uint32_t>(b);
    const ZELT_Octree* node = root;
    for (int level = 0; level < 8; ++level) {
        const ZELT_Octree* next = node->Children[Slot(ur, ug, ub, level)];
        if (!next) break; // only a tree that was never completed has holes
        node = next;
    }
    return node->Pen & 0xFFu;
}
