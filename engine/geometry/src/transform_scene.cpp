// The frame's geometry pass and the light pass.
#include "transform_private.h"
#include "zelt/depth.h"
#include "zelt/matrix.h"
#include "zelt/transform.h"
#include "zelt/workers.h"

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
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        if (!(e->EntityFlags & ZELT_EF_ACTIVE)) continue;
        if (e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT) {
            if (e->VertexCount == 0) continue;
            if (e->RenderFlags & ZELT_RF_ENVIRONMENT) ZELT_TransformObjectVN(e);
            else ZELT_TransformObjectV(e);
        } else if (e->Type == ZELT_LIGHT) {
            ZELT_TransformLight(e);
        }
    }
    ZELT_UpdateDeepBuffer(scene);
    ZELT_SortDeepBuffer(scene);
}
