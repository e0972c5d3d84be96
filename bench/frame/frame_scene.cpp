// The benchmark frame's scene, maps, palette and render settings.
#include "frame_scene.h"

#include "datagen.h"
#include "showkit.h"

#include "zelt/animation.h"
#include "zelt/colour.h"
#include "zelt/raster.h"
#include "zelt/scenefile.h"
#include "zelt/transform.h"
#include "zelt/view.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace benchframe {
namespace {

// Also the index read from the perspective table in Open, so the table has to reach this depth.
constexpr int32_t kFar = 64000;
constexpr uint32_t kMoment = dg::kTicks * 5 / 2; // 2.5 s into the scene

// Made on first use and kept: the marble texture and the palette file both draw on it, so the
// texture's pens match the palette.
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
    // The caller gets a fresh block, not the static picture, and ServeMap keeps no pointer to it.
    // The size goes back through message, and a return of 0 stands for failure.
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
    // Both keys share a position, so the object turns in place from no rotation to the given turn.
    auto spin = [&sb](ZELT_Entity* e, V3 pos, V3 turn) {
        sb.Keys(e, {{0, pos, {0, 0, 0}, 0, 0, 0, ZELT_KF_LINEAR}, {10, pos, turn}});
    };

    // The wall at depth 3000, a little larger than the screen: 50 x 31 cells, 3100 triangles.
    dg::Mesh wall = dg::Grid(2400, 1500, 50, 31, [](float x, float z) {
        // Waves of at most 60 either way; once the -90 degree turn has stood the grid up they run
        // in depth, from about 2940 to 3060.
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
            // x runs from -1.5 to 1.5 and y from -1 to 1: spheres stand at x = -570, -190, 190 and
            // 570, tori at -315, -65, 185 and 435, so the two layers do not line up.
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
    // Two equal keys hold the camera still.
    sb.Keys(sb.Camera(), {{0, {0, 0, 0}, {0, 0, 0}}, {10, {0, 0, 0}, {0, 0, 0}}});
    return sb.Write();
}

} // namespace

// Expects an empty record, since its pointers are overwritten unreleased. The palette comes first
// because the scene and the shine table are made with it; each part goes into s at once, so that
// Close finds it after a failure.
bool Open(Setup& s, uint32_t width, uint32_t height) {
    ZELT_InitFFBPpower2();
    const dg::Bytes paletteFile = dg::PaletteFile(SceneRamps().pal);
    uint32_t* table = ZELT_ReadPaletteTable(paletteFile.data(), paletteFile.size());
    const ZELT_TagItem palTags[] = {
        {ZELT_PAL_TABLE, ZELT_TagPtr(table)}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    s.palette = table ? ZELT_AllocPalette(palTags) : nullptr;
    ZELT_FreeVec(table);
    if (!s.palette) return false;

    const dg::Bytes file = FrameScene();
    ZELT_Hook hook{ServeMap, nullptr};
    int32_t status = -1;
    const ZELT_TagItem loadTags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(file.data())},
                                     {ZELT_LS_LENGTH, file.size()},
                                     {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                                     {ZELT_LS_PALETTE, ZELT_TagPtr(s.palette)},
                                     {ZELT_LS_FILEHOOK, ZELT_TagPtr(&hook)},
                                     {ZELT_TAG_DONE, 0}};
    s.scene = ZELT_LoadScene(loadTags);
    s.shine = ZELT_PrecalcShineLUT(s.palette, dg::kShineOffset);

    // The programs' start-up tables and render settings for this width.
    s.tables = ZELT_PrecalcArcSineTable() && ZELT_PrecalcPerspectiveTable(40, width, kFar);
    ZELT_NearPlaneDistance = 1;
    ZELT_FarPlaneDistance = kFar;
    if (s.tables) {
        // Read only when the tables exist; entries 1 and kFar match the two plane distances set
        // above.
        ZELT_NearPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[1]);
        ZELT_FarPerspectiveParam = static_cast<int32_t>(ZELT_PerspectiveTable[kFar]);
    }
    const ZELT_TagItem viewTags[] = {
        {ZELT_XV_WIDTH, width}, {ZELT_XV_HEIGHT, height}, {ZELT_TAG_DONE, 0}};
    s.view = ZELT_AllocXView(viewTags);
    if (!s.scene || !s.shine || !s.tables || !s.view || !s.scene->DeepBuffer) return false;
    ZELT_ShineLUT = s.shine;
    return true;
}

void Close(Setup& s) {
    // Taken out before it is freed, so that the global is not left pointing at released memory; a
    // table installed by another record stays.
    if (ZELT_ShineLUT == s.shine) ZELT_ShineLUT = nullptr;
    ZELT_FreeXView(s.view);
    if (s.tables) {
        ZELT_FreePerspectiveTable();
        ZELT_FreeArcSineTable();
    }
    ZELT_FreeVec(s.shine);
    ZELT_FreeScene(s.scene);
    ZELT_FreePalette(s.palette);
    s = Setup{};
}

void Frame(Setup& s, uint32_t mode) {
    ZELT_SetSceneFrame(s.scene, kMoment);
    ZELT_TransformScene(s.scene, s.scene->Camera, s.view);
    // Cleared and drawn as the programs draw a frame.
    ZELT_ClearAndRenderScene(s.scene, s.scene->Camera, s.view, mode);
}

uint32_t Triangles(const ZELT_Scene* scene) {
    uint32_t n = 0;
    // 3100 for the wall and 24 x 288 for the spheres and tori make 10012, whether drawn or not.
    for (const ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) n += e->FaceCount;
    return n;
}

// Spheres and the wall never cover themselves; a torus seen at a slant hides a little of
// itself, so the figure is slightly low.
double Overdraw(Setup& s) {
    ZELT_Scene* scene = s.scene;
    ZELT_XView* view = s.view;
    const int32_t back = scene->BackColorIndex, fill = ZELT_FillColor, wire = ZELT_WireColor;
    // Background 0 against fill and wire pen 1: a pen other than 0 marks a covered pixel.
    scene->BackColorIndex = 0;
    ZELT_FillColor = ZELT_WireColor = 1;
    const size_t pixels = size_t{view->Width} * view->Height;
    uint64_t drawn = 0;
    ZELT_SetSceneFrame(scene, kMoment);
    std::vector<uint32_t> flags;
    // Saved in list order and put back by position, so the list must not change in between.
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) flags.push_back(e->EntityFlags);
    for (ZELT_Entity* only = scene->FirstEntity; only; only = only->Next) {
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next)
            if (e != only) e->EntityFlags &= ~ZELT_EF_ACTIVE;
        ZELT_TransformScene(scene, scene->Camera, view);
        ZELT_ClearXView(scene, view);
        ZELT_RenderScene(scene, scene->Camera, view, 0);
        for (size_t i = 0; i < pixels; ++i) drawn += view->ChunkyBuffer[i] != 0;
        size_t k = 0;
        // Put back before the next pass, whose object was made inactive by this one.
        for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) e->EntityFlags = flags[k++];
    }
    scene->BackColorIndex = back;
    ZELT_FillColor = fill;
    ZELT_WireColor = wire;
    // At 640 x 400, 768000 covered pixels over 256000 give 3.0. The view still holds the last
    // object alone, so draw a frame before using its picture.
    return double(drawn) / double(pixels);
}

} // namespace benchframe
