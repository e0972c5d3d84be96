// A whole frame as the programs make it: pose, transform and sort, clear, render. The scene has
// 10000 triangles, all textured and environment-mapped (render type 6), with maps loaded from
// raw 256 x 256 pictures through a file hook: a wavy wall behind two layers of spheres and tori
// that turn, about three times the screen drawn over in all. Measured for screens of 640 x 400,
// 1920 x 1080, 1920 x 1200 and 3840 x 2160, each at the render area the display gives it (the
// 16:10 area between the side bars on 16:9 screens: 1728 x 1080, 3456 x 2160); the scene is the
// same at every size, so the overdraw is too.
#include "datagen.h"
#include "showkit.h"

#include "zelt/animation.h"
#include "zelt/colour.h"
#include "zelt/display.h"
#include "zelt/raster.h"
#include "zelt/scenefile.h"
#include "zelt/transform.h"
#include "zelt/view.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFar = 64000;
constexpr uint32_t kMoment = dg::kTicks * 5 / 2; // 2.5 s into the scene

const dg::Ramps& SceneRamps() {
    static const dg::Ramps r({{200, 120, 60}, {60, 120, 200}, {120, 200, 80}, {220, 220, 220}});
    return r;
}

// Serves "tex" and "env" as raw pictures; any other name fails.
uintptr_t ServeMap(ZELT_Hook*, void* object, void* message) {
    static const dg::Bytes tex = dg::RawMapFile(dg::MarbleTexture(7, SceneRamps().Of(1)));
    static const dg::Bytes env = dg::RawMapFile(dg::LightLevels(1.5f));
    const char* name = static_cast<const char*>(object);
    const dg::Bytes* file = !name                           ? nullptr
                            : std::strcmp(name, "tex") == 0 ? &tex
                            : std::strcmp(name, "env") == 0 ? &env
                                                            : nullptr;
    if (!file) return 0;
    auto* data = static_cast<uint8_t*>(ZELT_AllocVec(file->size(), 0));
    if (!data) return 0;
    std::memcpy(data, file->data(), file->size());
    *static_cast<uint32_t*>(message) = static_cast<uint32_t>(file->size());
    return reinterpret_cast<uintptr_t>(data);
}

// The scene file. The camera looks along +z from the origin; with 40 degrees across, the
// screen is 0.73 z wide and 0.45 z high at depth z.
dg::Bytes FrameScene() {
    using dg::V3;
    dg::SceneBuilder sb;
    sb.Background(0, 0x000000, 0);
    auto spin = [&sb](ZELT_Entity* e, V3 pos, V3 turn) {
        sb.Keys(e, {{0, pos, {0, 0, 0}, 0, 0, 0, ZELT_KF_LINEAR}, {10, pos, turn}});
    };

    // The wall at depth 3000, a little larger than the screen: 50 x 31 cells, 3100 triangles.
    dg::Mesh wall = dg::Grid(2400, 1500, 50, 31, [](float x, float z) {
        return 60.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f);
    });
    wall.Transform([](V3 p) { return dg::RotX(p, -90); });
    ZELT_Entity* w = sb.Object("wall", wall, 6);
    sb.Maps(w, "tex", "env");
    sb.MapUV(w, 0, 2, {4, 4, 4});
    sb.Place(w, {0, 0, 3000});

    // 12 spheres of 288 triangles at depth 2000 and 12 tori of 288 at depth 1300: 6912.
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col, ++n) {
            const float x = (float(col) - 1.5f), y = (float(row) - 1.0f);
            ZELT_Entity* s = sb.Object("ball" + std::to_string(n), dg::Sphere(215, 24, 7), 6);
            sb.Maps(s, "tex", "env");
            sb.MapUV(s, 2, 1, {2, 2, 2});
            spin(s, {x * 380, y * 310, 2000}, {90, 45, 0});
            ZELT_Entity* t = sb.Object("ring" + std::to_string(n), dg::Torus(90, 45, 24, 6), 6);
            sb.Maps(t, "tex", "env");
            sb.MapUV(t, 1, 1, {2, 2, 2});
            spin(t, {x * 250 + 60, y * 200 - 40, 1300}, {120, 200, 30});
        }
    sb.Keys(sb.Camera(), {{0, {0, 0, 0}, {0, 0, 0}}, {10, {0, 0, 0}, {0, 0, 0}}});
    return sb.Write();
}

uint32_t Triangles(const ZELT_Scene* scene) {
    uint32_t n = 0;
    for (const ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) n += e->FaceCount;
    return n;
}

void Frame(ZELT_Scene* scene, ZELT_XView* view, uint32_t mode) {
    ZELT_SetSceneFrame(scene, kMoment);
    ZELT_TransformScene(scene, scene->Camera, view);
    ZELT_ClearXView(scene, view);
    ZELT_RenderScene(scene, scene->Camera, view, mode);
}

// Pixels drawn per screen pixel, from the pixels each object covers when drawn alone in one pen
// over pen 0. Spheres and the wall never cover themselves; a torus seen at a slant hides a
// little of itself, so the figure is slightly low.
double Overdraw(ZELT_Scene* scene, ZELT_XView* view) {
    const int32_t back = scene->BackColorIndex, fill = ZELT_FillColor, wire = ZELT_WireColor;
    scene->BackColorIndex = 0;
    ZELT_FillColor = ZELT_WireColor = 1;
    const size_t pixels = size_t{view->Width} * view->Height;
    uint64_t drawn = 0;
    ZELT_SetSceneFrame(scene, kMoment);
    std::vector<uint32_t> flags;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) flags.push_back(e->EntityFlags);
    for (ZELT_Entity* only = scene->FirstEntity; only; only = only->Next) {
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next)
            if (e != only) e->EntityFlags &= ~ZELT_EF_ACTIVE;
        ZELT_TransformScene(scene, scene->Camera, view);
        ZELT_ClearXView(scene, view);
        ZELT_RenderScene(scene, scene->Camera, view, 0);
        for (size_t i = 0; i < pixels; ++i) drawn += view->ChunkyBuffer[i] != 0;
        size_t k = 0;
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) e->EntityFlags = flags[k++];
    }
    scene->BackColorIndex = back;
    ZELT_FillColor = fill;
    ZELT_WireColor = wire;
    return double(drawn) / double(pixels);
}

void BM_Frame(benchmark::State& state) {
    const ZELT_RenderRect area =
        ZELT_RenderArea(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 0);
    const auto width = static_cast<uint32_t>(area.Width);
    const auto height = static_cast<uint32_t>(area.Height);
    ZELT_InitFFBPpower2();

    const dg::Bytes paletteFile = dg::PaletteFile(SceneRamps().pal);
    uint32_t* table = ZELT_ReadPaletteTable(paletteFile.data(), paletteFile.size());
    const ZELT_TagItem palTags[] = {
        {ZELT_PAL_TABLE, ZELT_TagPtr(table)}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    ZELT_Palette* palette = table ? ZELT_AllocPalette(palTags) : nullptr;
    ZELT_FreeVec(table);

    const dg::Bytes file = FrameScene();
    ZELT_Hook hook{ServeMap, nullptr};
    int32_t status = -1;
    const ZELT_TagItem loadTags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(file.data())},
                                     {ZELT_LS_LENGTH, file.size()},
                                     {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                                     {ZELT_LS_PALETTE, ZELT_TagPtr(palette)},
                                     {ZELT_LS_FILEHOOK, ZELT_TagPtr(&hook)},
                                     {ZELT_TAG_DONE, 0}};
    ZELT_Scene* scene = palette ? ZELT_LoadScene(loadTags) : nullptr;
    uint8_t* shine = palette ? ZELT_PrecalcShineLUT(palette, dg::kShineOffset) : nullptr;

    // The programs' start-up tables and render settings for this width.
    const bool tables =
        ZELT_PrecalcArcSineTable() && ZELT_PrecalcPerspectiveTable(40, width, kFar);
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = kFar;
    if (tables) {
        ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
        ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[kFar]);
    }
    const ZELT_TagItem viewTags[] = {
        {ZELT_XV_WIDTH, width}, {ZELT_XV_HEIGHT, height}, {ZELT_TAG_DONE, 0}};
    ZELT_XView* view = ZELT_AllocXView(viewTags);

    if (!scene || !shine || !tables || !view || !scene->DeepBuffer) {
        state.SkipWithError("the scene, its tables or the view could not be made");
    } else {
        ZELT_ShineLUT = shine;
        const double overdraw = Overdraw(scene, view);
        Frame(scene, view, 1);
        const int32_t drawn = scene->DeepCount;
        for (auto _ : state) {
            Frame(scene, view, 1);
            benchmark::DoNotOptimize(view->ChunkyBuffer[0]);
            benchmark::ClobberMemory();
        }
        state.counters["triangles"] = Triangles(scene);
        state.counters["faces_drawn"] = drawn;
        state.counters["overdraw"] = overdraw;
        state.counters["Mpixels_drawn/s"] = benchmark::Counter(
            overdraw * width * height * 1e-6 * double(state.iterations()),
            benchmark::Counter::kIsRate);
        // Frame pixels per second: the render area's pixels, each frame.
        state.counters["Mpixels/s"] = benchmark::Counter(
            double(width) * height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel("render area " + std::to_string(width) + "x" + std::to_string(height));
        ZELT_ShineLUT = nullptr;
    }
    ZELT_FreeXView(view);
    ZELT_FreePerspectiveTable();
    ZELT_FreeArcSineTable();
    ZELT_FreeVec(shine);
    ZELT_FreeScene(scene);
    ZELT_FreePalette(palette);
}
// screen width, height
BENCHMARK(BM_Frame)
    ->Args({640, 400})
    ->Args({1920, 1080})
    ->Args({1920, 1200})
    ->Args({3840, 2160})
    ->ArgNames({"screen_w", "screen_h"})
    ->Unit(benchmark::kMillisecond);

} // namespace
