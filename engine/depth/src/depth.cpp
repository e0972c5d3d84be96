// The deep buffer: sizing and filling with visible faces and lights (the sort: deep_sort.cpp).
#include "zelt/depth.h"

#include "deep_sort.h"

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

// Both buffers hold their capacity plus two entries; with `order` the block holds the sort's
// scratch after the entries.
ZELT_DeepEntry* AllocEntries(int64_t capacity, bool order) {
    const size_t entries = static_cast<size_t>(capacity + 2) * sizeof(ZELT_DeepEntry);
    const size_t scratch = order ? ZELT_DeepSortScratchBytes(capacity) : 0;
    return static_cast<ZELT_DeepEntry*>(ZELT_AllocVec(entries + scratch, ZELT_MEMF_CLEAR));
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
    scene->DeepArea = 0;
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
    int64_t area = 0;
    for (ZELT_Entity* e = scene->FirstEntity; e && n < cap; e = e->Next) {
        if (!(e->EntityFlags & ZELT_EF_ACTIVE)) continue;
        if (IsObject(e)) {
            if (!e->Faces) continue;
            const uint32_t rf = e->RenderFlags;
            const bool twoSided = rf & ZELT_RF_TWOSIDED;
            for (uint32_t f = 0; f < e->FaceCount && n < cap; ++f) {
                ZELT_Face* face = &e->Faces[f];
                const ZELT_Vertex* c0 = face->Corner[0];
                const ZELT_Vertex* c1 = face->Corner[1];
                const ZELT_Vertex* c2 = face->Corner[2];
                const uint8_t o0 = c0->Outcode, o1 = c1->Outcode, o2 = c2->Outcode;
                const bool inView = (o0 | o1 | o2) == 0;
                if (!inView) {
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

                // The cross product of two edges: the culling test, and the area of a face in
                // view.
                if (!twoSided || inView) {
                    // Clockwise on the screen (x right, y down) is a back face; zero area stays.
                    const uint32_t x0 = static_cast<uint32_t>(c0->ScreenX);
                    const uint32_t y0 = static_cast<uint32_t>(c0->ScreenY);
                    const uint32_t x1 = static_cast<uint32_t>(c1->ScreenX);
                    const uint32_t y1 = static_cast<uint32_t>(c1->ScreenY);
                    const uint32_t x2 = static_cast<uint32_t>(c2->ScreenX);
                    const uint32_t y2 = static_cast<uint32_t>(c2->ScreenY);
                    const int32_t lhs = static_cast<int32_t>((x2 - x1) * (y0 - y1));
                    const int32_t rhs = static_cast<int32_t>((x0 - x1) * (y2 - y1));
                    if (lhs > rhs && !twoSided) continue;
                    // Corners in view lie within the frame, where the products do not wrap.
                    if (inView) area += lhs > rhs ? int64_t{lhs} - rhs : int64_t{rhs} - lhs;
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
    scene->DeepArea = area;
    return n;
}
