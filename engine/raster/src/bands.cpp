// Banded frames: the worker count.
#include "zelt/raster.h"

namespace {
int32_t g_workers = 1;
}

int32_t ZELT_SetRenderWorkers(int32_t workers) {
    // Zero and negative counts become 1; the caller gets back the count actually stored.
    g_workers = workers < 1 ? 1 : workers > ZELT_MAX_WORKERS ? ZELT_MAX_WORKERS : workers;
    return g_workers;
}

int32_t ZELT_RenderWorkers() { return g_workers; }
