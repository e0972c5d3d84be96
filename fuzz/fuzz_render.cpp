// The whole render path on fuzzed scene files: a scene that loads (with a palette and maps from
// the file hook) is posed, transformed and drawn at time 0, its last key and a moment between
// its first and last keys, by render type and once as wire, into a small render view with the
// programs' render settings, the last frame in two bands; morph objects step through their
// frames. Nothing may be read or written outside what the engine owns, and every block the
// engine allocates for the scene must be released with it.
#include "fuzz_common.h"

#include "zelt/animation.h"
#include "zelt/raster.h"
#include "zelt/scenefile.h"
#include "zelt/transform.h"
#include "zelt/view.h"
#include "zelt/workers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

namespace {

constexpr uint32_t kWidth = 160, kHeight = 100;
constexpr int32_t kFar = 64000;

// The programs' start-up: tables for 40 degrees and the render width, near plane 1, far plane
// 64000, and a shine table of the palette. Built once and kept for the whole run, like the
// palette, so that they do not count as blocks of an input.
struct Renderer {
    ZELT_XView* view = nullptr;
    uint8_t* shine = nullptr;

    Renderer() {
        ZELT_InitFFBPpower2();
        if (!ZELT_PrecalcArcSineTable() || !ZELT_PrecalcPerspectiveTable(40, kWidth, kFar))
            std::abort();
        ZELT_NearPlaneDistance = 1;
        ZELT_FarPlaneDistance = kFar;
        ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
        ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[kFar]);
        const ZELT_TagItem tags[] = {
            {ZELT_XV_WIDTH, kWidth}, {ZELT_XV_HEIGHT, kHeight}, {ZELT_TAG_DONE, 0}};
        view = ZELT_AllocXView(tags);
        shine = ZELT_PrecalcShineLUT(fuzz::Palette(), 64);
        if (!view || !shine) std::abort();
    }
};

Renderer& TheRenderer() {
    static Renderer r;
    return r;
}

void DrawAt(ZELT_Scene* scene, ZELT_XView* view, uint32_t t, uint32_t mode) {
    // Drawn every face back to front, then as the programs draw (front part first, the clear
    // with it): the two frames must be the same.
    const size_t pixels = size_t{view->Width} * view->Height;
    static std::vector<uint8_t> before, plain;
    // Both start from the same frame (background modes that keep the last frame show it).
    before.assign(view->ChunkyBuffer, view->ChunkyBuffer + pixels);
    ZELT_SetFrontToBack(ZELT_FTB_NEVER);
    ZELT_SetSceneFrame(scene, t);
    ZELT_TransformScene(scene, scene->Camera, view);
    ZELT_ClearXView(scene, view);
    ZELT_RenderScene(scene, scene->Camera, view, mode);
    plain.assign(view->ChunkyBuffer, view->ChunkyBuffer + pixels);
    std::memcpy(view->ChunkyBuffer, before.data(), pixels);
    ZELT_SetFrontToBack(ZELT_FTB_ALWAYS);
    ZELT_SetSceneFrame(scene, t);
    ZELT_TransformScene(scene, scene->Camera, view);
    ZELT_ClearAndRenderScene(scene, scene->Camera, view, mode);
    if (std::memcmp(plain.data(), view->ChunkyBuffer, pixels) != 0) {
        std::fprintf(stderr, "fuzz_render: the frame drawn front to back differs\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Renderer& r = TheRenderer();
    const uint64_t live = ZELT_AllocLiveBlocks();
    int32_t status = 0;
    ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(data)},
                           {ZELT_LS_LENGTH, size},
                           {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_LS_FILEHOOK, ZELT_TagPtr(fuzz::FileHook())},
                           {ZELT_LS_PALETTE, ZELT_TagPtr(fuzz::Palette())},
                           {ZELT_TAG_DONE, 0}};
    ZELT_Scene* scene = ZELT_LoadScene(tags);
    if ((scene != nullptr) != (status == 0)) std::abort();
    if (scene) {
        // The wire pens come from the palette, set by the reader.
        ZELT_ShineLUT = r.shine;
        tmpSeqTime = 0;
        const ZELT_KeyFrame* first = ZELT_GetFirstSceneKeyFrame(scene);
        const ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(scene);
        const uint32_t t0 = first ? first->Time : 0;
        const uint32_t t1 = last ? last->Time : 0;
        const uint32_t mid = t0 + (t1 - t0) / 2;
        // Morph objects play their frames as the programs have them do, spread over the
        // scene; the last entry names a frame past the object's count.
        std::list<std::vector<uint32_t>> sequences;
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
            if (e->Type != ZELT_MORPHOBJECT) continue;
            std::vector<uint32_t>& seq = sequences.emplace_back();
            for (uint32_t i = 0; i < e->MorphFrameCount && i < 16; ++i) seq.push_back(i);
            seq.push_back(e->MorphFrameCount);
            e->SeqTable = seq.data();
            e->SeqLength = static_cast<uint32_t>(seq.size());
            e->SeqStep = t1 / e->SeqLength + 1;
        }
        // Three frames on one thread, where a fault is reported once with its input; the last
        // one in two bands, as on a machine with processors to spare (two threads that meet the
        // same fault at once may leave an empty input file behind).
        ZELT_SetRenderWorkers(1);
        DrawAt(scene, r.view, 0, 1);
        DrawAt(scene, r.view, mid, 1);
        DrawAt(scene, r.view, mid, 0);
        ZELT_SetRenderWorkers(2);
        DrawAt(scene, r.view, t1, 1);
        ZELT_ShineLUT = nullptr;
    }
    ZELT_FreeScene(scene);
    if (ZELT_AllocLiveBlocks() != live) std::abort(); // a leak through the engine allocator
    return 0;
}
