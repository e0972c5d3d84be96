// The deep buffer: sizing, filling with visible faces and lights, and the back-to-front sort.
#include "zelt/depth.h"

#include <cstdint>

namespace {

constexpr uint32_t kLightOffScreen = 0xFC000000u; // the six visibility bits of LightFlags

bool IsObject(const ZELT_Entity* e) { return e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT; }

// The 16-bit sort key of a computed 32-bit key. Keys beyond the 16-bit range are held at its
// ends instead of wrapping: a far face (mean depth above about 43690) or one straddling the far
// plane would otherwise sort as the nearest and be painted over everything. The top is 0x7FFE,
// so that 0x7FFF stays the key of the always-farthest faces alone.
constexpr int32_t kKeyFarthestComputed = 0x7FFE;
int16_t Key16(int32_t key) {
    if (key > kKeyFarthestComputed) return kKeyFarthestComputed;
    if (key < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(key);
}

// Both buffers hold their capacity plus two entries; with `order` the block holds as many
// words of the sort's scratch after the entries.
ZELT_DeepEntry* AllocEntries(int64_t capacity, bool order) {
    const size_t entry = sizeof(ZELT_DeepEntry) + (order ? sizeof(int64_t) : 0);
    return static_cast<ZELT_DeepEntry*>(
        ZELT_AllocVec(static_cast<size_t>(capacity + 2) * entry, ZELT_MEMF_CLEAR));
}

} // namespace

void ZELT_FreeDeepBuffer(ZELT_Scene* scene) {
    if (!scene) return;
    ZELT_FreeVec(scene->DeepBuffer);
    ZELT_FreeVec(scene->FlareBuffer);
    scene->DeepBuffer = nullptr;
    scene->FlareBuffer = nullptr;
    scene->DeepOrder = nullptr;
    ZELT_FreeVec(scene->BandScratch);
    scene->BandScratch = nullptr;
    scene->DeepCapacity = 0;
    scene->FlareCapacity = 0;
    scene->DeepCount = 0;
}

int32_t ZELT_AllocDeepBuffer(ZELT_Scene* scene) {
    if (!scene) return 0;
    ZELT_FreeDeepBuffer(scene);

    // Counted in 64 bits: a scene whose totals do not fit the 32-bit capacities is refused.
    int64_t deep = 0, flare = 0;
    for (const ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        if (IsObject(e)) {
            deep += e->FaceCount;
            if (e->RenderFlags & ZELT_RF_SPARKLES) flare += e->VertexCount;
        } else if (e->Type == ZELT_LIGHT) {
            deep += 1;
            flare += 1;
        }
    }
    constexpr int64_t kMax = INT32_MAX - 2;
    if (deep > kMax) return 0;
    scene->DeepBuffer = AllocEntries(deep, true);
    if (!scene->DeepBuffer) return 0;
    scene->DeepCapacity = static_cast<int32_t>(deep);
    scene->DeepOrder = reinterpret_cast<int64_t*>(scene->DeepBuffer + deep + 2);
    if (flare > kMax) return 0;
    scene->FlareBuffer = AllocEntries(flare, false);
    if (!scene->FlareBuffer) return 0;
    scene->FlareCapacity = static_cast<int32_t>(flare);
    return 1;
}

int32_t ZELT_UpdateDeepBuffer(ZELT_Scene* scene) {
    if (!scene) return 0;
    ZELT_DeepEntry* out = scene->DeepBuffer;
    const int32_t cap = out ? scene->DeepCapacity : 0;
    int32_t n = 0;
    for (ZELT_Entity* e = scene->FirstEntity; e && n < cap; e = e->Next) {
        if (!(e->EntityFlags & ZELT_EF_ACTIVE)) continue;
        if (IsObject(e)) {
            if (!e->Faces) continue;
            const uint32_t rf = e->RenderFlags;
            for (uint32_t f = 0; f < e->FaceCount && n < cap; ++f) {
                ZELT_Face* face = &e->Faces[f];
                const ZELT_Vertex* c0 = face->Corner[0];
                const ZELT_Vertex* c1 = face->Corner[1];
                const ZELT_Vertex* c2 = face->Corner[2];
                const uint8_t o0 = c0->Outcode, o1 = c1->Outcode, o2 = c2->Outcode;
                if (o0 | o1 | o2) {
                    if (o0 & o1 & o2) continue; // wholly beyond one edge or plane
                    face->FaceFlags |= ZELT_FF_CLIP;
                } else {
                    face->FaceFlags &= ~ZELT_FF_CLIP;
                }

                // Three quarters of the mean depth; sums and products wrap in 32 bits.
                uint32_t key = 0x7FFF;
                if (!(rf & ZELT_RF_FARTHEST)) {
                    const uint32_t sum = static_cast<uint32_t>(c0->ViewZ) +
                                         static_cast<uint32_t>(c1->ViewZ) +
                                         static_cast<uint32_t>(c2->ViewZ);
                    key = static_cast<uint32_t>(static_cast<int32_t>(sum) >> 2);
                }
                face->DepthKey = static_cast<int32_t>(key);

                if (!(rf & ZELT_RF_TWOSIDED)) {
                    // Clockwise on the screen (x right, y down) is a back face; zero area stays.
                    const uint32_t x0 = static_cast<uint32_t>(c0->ScreenX);
                    const uint32_t y0 = static_cast<uint32_t>(c0->ScreenY);
                    const uint32_t x1 = static_cast<uint32_t>(c1->ScreenX);
                    const uint32_t y1 = static_cast<uint32_t>(c1->ScreenY);
                    const uint32_t x2 = static_cast<uint32_t>(c2->ScreenX);
                    const uint32_t y2 = static_cast<uint32_t>(c2->ScreenY);
                    const int32_t lhs = static_cast<int32_t>((x2 - x1) * (y0 - y1));
                    const int32_t rhs = static_cast<int32_t>((x0 - x1) * (y2 - y1));
                    if (lhs > rhs) continue;
                }
                const int16_t sortKey =
                    (rf & ZELT_RF_FARTHEST) ? int16_t{0x7FFF} : Key16(static_cast<int32_t>(key));
                out[n++] = ZELT_DeepEntry{ZELT_DE_FACE, sortKey, face};
            }
        } else if (e->Type == ZELT_LIGHT) {
            if (e->LightFlags & kLightOffScreen) continue;
            const uint32_t key = static_cast<uint32_t>(
                static_cast<int32_t>(3u * static_cast<uint32_t>(e->Depth)) >> 2);
            out[n++] = ZELT_DeepEntry{ZELT_DE_FLARE, Key16(static_cast<int32_t>(key)), e};
        }
    }
    scene->DeepCount = n;
    return n;
}

namespace {

// The sort of the deep buffer is a Shell sort with halving gaps that compares keys with <=, so
// that equal keys are exchanged whenever they meet; their final order is that procedure's and
// no other sort's. Both forms below run that procedure exactly: inserting an entry by shifting
// its larger-or-equal predecessors up one gap at a time visits and moves the same entries as
// exchanging it with each of them in turn.

// On the entries themselves, for a buffer that came without the scratch.
void SortEntries(ZELT_DeepEntry* d, int32_t n) {
    for (int32_t gap = n >> 1; gap > 0; gap >>= 1) {
        for (int32_t i = gap; i < n; ++i) {
            const ZELT_DeepEntry x = d[i];
            int32_t j = i;
            for (; j >= gap && d[j - gap].Key <= x.Key; j -= gap) d[j] = d[j - gap];
            d[j] = x;
        }
    }
}

// On 64-bit words: the key in the high half, the entry's index in the low half. A word w holds
// a key no larger than x's exactly when w <= (x | 0xFFFFFFFF), so one compare of whole words
// does the key compare. Then the entries are moved once into the order found, following each
// cycle of the permutation (the scratch marks the places already filled).
void SortByOrder(ZELT_DeepEntry* d, int64_t* order, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        order[i] = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(d[i].Key))
                                            << 32 |
                                        static_cast<uint32_t>(i));
    for (int32_t gap = n >> 1; gap > 0; gap >>= 1) {
        for (int32_t i = gap; i < n; ++i) {
            const int64_t x = order[i];
            const int64_t limit = x | 0xFFFFFFFFll;
            int32_t j = i;
            for (; j >= gap && order[j - gap] <= limit; j -= gap) order[j] = order[j - gap];
            order[j] = x;
        }
    }
    const auto source = [order](int32_t k) { return static_cast<int32_t>(order[k] & 0xFFFFFFFF); };
    for (int32_t i = 0; i < n; ++i) {
        if (source(i) == i) continue;
        const ZELT_DeepEntry first = d[i];
        int32_t j = i;
        for (;;) {
            const int32_t from = source(j);
            order[j] = j;
            if (from == i) {
                d[j] = first;
                break;
            }
            d[j] = d[from];
            j = from;
        }
    }
}

} // namespace

void ZELT_SortDeepBuffer(ZELT_Scene* scene) {
    if (!scene || !scene->DeepBuffer) return;
    const int32_t n = scene->DeepCount < scene->DeepCapacity ? scene->DeepCount : scene->DeepCapacity;
    if (n < 2) return;
    // The scratch is trusted only where ZELT_AllocDeepBuffer put it, after the entries of this
    // buffer; otherwise (a buffer the caller made) the sort works on the entries themselves.
    ZELT_DeepEntry* end = scene->DeepBuffer + scene->DeepCapacity + 2;
    if (scene->DeepOrder && scene->DeepOrder == reinterpret_cast<int64_t*>(end))
        SortByOrder(scene->DeepBuffer, scene->DeepOrder, n);
    else
        SortEntries(scene->DeepBuffer, n);
}
