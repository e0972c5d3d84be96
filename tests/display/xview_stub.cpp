// Stand-in render view for a tree without the geometry subsystem's view.cpp: allocation by
// size tags only, as the display needs it. Built only while that file is missing.
#include "zelt/view.h"

ZELT_XView* ZELT_AllocXView(const ZELT_TagItem* tags) {
    uint32_t w = static_cast<uint32_t>(ZELT_GetTagData(ZELT_XV_WIDTH, 0, tags));
    uint32_t h = static_cast<uint32_t>(ZELT_GetTagData(ZELT_XV_HEIGHT, 0, tags));
    if (w == 0 || h == 0) return nullptr;
    auto* v = static_cast<ZELT_XView*>(ZELT_AllocVec(sizeof(ZELT_XView), ZELT_MEMF_CLEAR));
    if (!v) return nullptr;
    v->ChunkyBuffer = static_cast<uint8_t*>(ZELT_AllocVec(size_t(w) * h, ZELT_MEMF_CLEAR));
    if (!v->ChunkyBuffer) {
        ZELT_FreeVec(v);
        return nullptr;
    }
    v->Width = w;
    v->Height = h;
    return v;
}

void ZELT_FreeXView(ZELT_XView* view) {
    if (!view) return;
    ZELT_FreeVec(view->ChunkyBuffer);
    ZELT_FreeVec(view);
}
