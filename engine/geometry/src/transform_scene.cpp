// The frame's geometry pass and the light pass.
#include "transform_private.h"
#include "zelt/depth.h"
#include "zelt/matrix.h"
#include "zelt/transform.h"
#include "zelt/workers.h"

#include <algorithm>

void ZELT_TransformLight(ZELT_Entity* light) {
    if (!light) return;
    const Projection p = CurrentProjection();
    const int32_t z = TruncSat<int32_t>(light->Matrix.m[14]);
    uint32_t code = 0;
    if (z <= p.nearZ) {
        code = ZELT_LF_NEAR;
    } else if (z >= p.farZ) {
        code = ZELT_LF_FAR;
    } else {
        const uint32_t factor = PerspectiveFactor(p, z);
        const int shift = z < p.precision ? 8 : 16;
        const int32_t px = Project(TruncSat<int32_t>(light->Matrix.m[12]), factor, shift);
        const int32_t py = Project(TruncSat<int32_t>(light->Matrix.m[13]), factor, shift);
        const int32_t sx = Add32(p.centreX, px);
        const int32_t sy = Add32(p.centreY, py);
        light->ScreenX = sx;
        light->ScreenY = sy;
        light->Depth = z;
        if (sx < 0) code |= ZELT_LF_LEFT;
        else if (sx >= p.width) code |= ZELT_LF_RIGHT;
        if (sy < 0) code |= ZELT_LF_TOP;
        else if (sy >= p.height) code |= ZELT_LF_BOTTOM;
    }
    light->LightFlags = (light->LightFlags & ~ZELT_LF_VISIBILITY) | code;
}

namespace {

bool Transformed(const ZELT_Entity* e) {
    return (e->EntityFlags & ZELT_EF_ACTIVE) &&
           (e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT) && e->VertexCount != 0;
}

// The vertex pass of the active objects shared among workers: worker k of n takes the k-th
// n-th of all their vertices, counted through the objects in list order. Every vertex is
// computed as by the object's own pass, so how it is shared changes nothing.
struct VertexJob {
    ZELT_Scene* scene;
    uint64_t total;
};

void TransformShare(void* data, int32_t k, int32_t n) {
    const auto& job = *static_cast<const VertexJob*>(data);
    const uint64_t first = job.total * static_cast<uint64_t>(k) / static_cast<uint64_t>(n);
    const uint64_t end = job.total * static_cast<uint64_t>(k + 1) / static_cast<uint64_t>(n);
    uint64_t at = 0; // vertices of the objects before e
    for (ZELT_Entity* e = job.scene->FirstEntity; e && at < end; e = e->Next) {
        if (!Transformed(e)) continue;
        const uint64_t from = std::max(first, at), to = std::min(end, at + e->VertexCount);
        if (from < to)
            TransformVertexRange(e, (e->RenderFlags & ZELT_RF_ENVIRONMENT) != 0,
                                 static_cast<uint32_t>(from - at), static_cast<uint32_t>(to - from));
        at += e->VertexCount;
    }
}

// Below this many vertices in all, one thread does the whole pass.
constexpr uint64_t kSharedVertices = 4096;

} // namespace

void ZELT_TransformScene(ZELT_Scene* scene, ZELT_Entity* camera, ZELT_XView* view) {
    if (!scene) return;
    // The frame's banded jobs follow this pass.
    ZELT_WakeWorkers();
    if (view) {
        ZELT_ChunkyWidth = static_cast<int32_t>(view->Width);
        ZELT_ChunkyHeight = static_cast<int32_t>(view->Height);
        ZELT_ChunkyWidth2 = static_cast<int32_t>(view->Width >> 1);
        ZELT_ChunkyHeight2 = static_cast<int32_t>(view->Height >> 1);
        ZELT_Chunky = view->ChunkyBuffer;
    }
    ZELT_CalcTransMatrices(scene, camera);
    uint64_t total = 0;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        if (Transformed(e)) total += e->VertexCount;
        else if ((e->EntityFlags & ZELT_EF_ACTIVE) && e->Type == ZELT_LIGHT) ZELT_TransformLight(e);
    }
    const int32_t workers = ZELT_RenderWorkers();
    if (workers > 1 && total >= kSharedVertices) {
        VertexJob job{scene, total};
        ZELT_RunWorkers(static_cast<int32_t>(std::min<uint64_t>(
                            static_cast<uint64_t>(workers), total / (kSharedVertices / 4))),
                        TransformShare, &job);
    } else {
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
            if (!Transformed(e)) continue;
            if (e->RenderFlags & ZELT_RF_ENVIRONMENT) ZELT_TransformObjectVN(e);
            else ZELT_TransformObjectV(e);
        }
    }
    // The workers that shared the vertices wait on through the sort for the frame's next job.
    if (workers > 1) ZELT_WakeWorkers();
    ZELT_UpdateDeepBuffer(scene);
    ZELT_SortDeepBuffer(scene);
}
