// Loading what a frame is made of: palettes, shine tables and scenes, with one-line reasons
// for everything that does not load.
#include "zelt/viewer.h"

#include "zelt/animation.h"
#include "zelt/filecheck.h"
#include "zelt/files.h"
#include "zelt/scenefile.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace zview {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kShineOffset = 64; // the shows' shine tables keep row 64 unchanged

// The runtime's loader, opened once; it installs the file hook.
void OpenFiles() {
    if (!FileHook.h_Entry) (void)XPK_Init();
}

// A whole file through the runtime's loader (packed files are unpacked), quietly: the fault
// comes back in one line.
TablePtr ReadWhole(const std::string& path, uint32_t* size, std::string* error) {
    OpenFiles();
    const int32_t quiet = XPK_Quiet;
    XPK_Quiet = 1;
    TablePtr data(static_cast<uint8_t*>(XPK_UnPackFile(path.c_str())));
    XPK_Quiet = quiet;
    if (!data) {
        *error = ZELT_LoadFault;
        return nullptr;
    }
    *size = FileSize;
    return data;
}

// The scene reader's file hook: names are looked up under the data root and must lead into its
// data folder, as the programs' loader wants them; the loader stays quiet, the watch of the
// scene's files says what was wrong.
struct MapLookup {
    ZELT_Hook hook;
    std::string root;
};

uintptr_t LookupMapHook(ZELT_Hook* hook, void* object, void* message) {
    auto* lookup = static_cast<MapLookup*>(hook->h_Data);
    if (message) *static_cast<uint32_t*>(message) = 0;
    const char* name = static_cast<const char*>(object);
    if (!name) return 0;
    const char* root = lookup->root.empty() ? nullptr : lookup->root.c_str();
    const int32_t quiet = XPK_Quiet;
    XPK_Quiet = 1;
    void* data = XPK_UnPackDataFile(root, name, nullptr);
    XPK_Quiet = quiet;
    if (data && message) *static_cast<uint32_t*>(message) = FileSize;
    return ZELT_TagPtr(data);
}

// A map's line when the files are listed.
uintptr_t NoteFile(ZELT_Hook* hook, void* name, void* fault) {
    auto* files = static_cast<std::vector<std::string>*>(hook->h_Data);
    files->push_back(fault ? std::string(static_cast<const char*>(fault))
                           : std::string(static_cast<const char*>(name)) + ": ok");
    return 0;
}

} // namespace

void SceneFree::operator()(ZELT_Scene* s) const {
    ZELT_FreeScene(s);
}

std::optional<uint32_t> SecondsToTicks(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    const double ticks = std::round(seconds * kTicksPerSecond);
    if (ticks > 4294967295.0) return std::nullopt;
    return static_cast<uint32_t>(ticks);
}

PalettePtr LoadPalette(const std::string& path, std::string* error) {
    uint32_t size = 0;
    TablePtr image = ReadWhole(path, &size, error);
    if (!image) return nullptr;
    char fault[ZELT_FAULT_BYTES];
    uint32_t* table = ZELT_CheckPaletteFile(path.c_str(), image.get(), size, fault);
    if (!table) {
        *error = fault;
        return nullptr;
    }
    const ZELT_TagItem tags[] = {
        {ZELT_PAL_TABLE, ZELT_TagPtr(table)}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
    PalettePtr palette(ZELT_AllocPalette(tags));
    ZELT_FreeVec(table);
    if (!palette) *error = "out of memory for palette '" + path + "'";
    return palette;
}

TablePtr LoadShineTable(const std::string& path, std::string* error) {
    uint32_t size = 0;
    TablePtr table = ReadWhole(path, &size, error);
    char fault[ZELT_FAULT_BYTES];
    if (table && !ZELT_CheckFileSize(path.c_str(), size, ZELT_LUT_BYTES, 0, fault)) {
        *error = fault;
        return nullptr;
    }
    return table;
}

std::optional<ViewScene> LoadViewScene(const std::string& scenePath, const std::string& palettePath,
                                       const std::string& dataRoot, std::string* error,
                                       std::vector<std::string>* files) {
    static uint64_t serials = 0;
    ViewScene vs;
    vs.name = scenePath;
    vs.serial = ++serials;
    // Each file's line, when they are listed.
    auto note = [files](const std::string& name, const std::string* fault) {
        if (files) files->push_back(fault ? *fault : name + ": ok");
    };
    vs.palette = LoadPalette(palettePath, error);
    note(palettePath, vs.palette ? nullptr : error);
    if (!vs.palette) return std::nullopt;

    uint32_t size = 0;
    TablePtr image = ReadWhole(scenePath, &size, error);
    char fault[ZELT_FAULT_BYTES];
    if (image && !ZELT_CheckSceneFile(scenePath.c_str(), image.get(), size, fault)) {
        *error = fault;
        image.reset();
    }
    if (!image) {
        note(scenePath, error);
        return std::nullopt;
    }

    MapLookup lookup{{LookupMapHook, nullptr}, dataRoot};
    lookup.hook.h_Data = &lookup;
    ZELT_SceneFiles watch;
    ZELT_WatchSceneFiles(&watch, &lookup.hook);
    watch.LoadFault = ZELT_LoadFault;
    ZELT_Hook noteHook = {NoteFile, files};
    if (files) {
        watch.Note = &noteHook;
        watch.CheckEach = 1;
    }
    int32_t status = 0;
    const ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image.get())},
                                 {ZELT_LS_LENGTH, size},
                                 {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                                 {ZELT_LS_PALETTE, ZELT_TagPtr(vs.palette.get())},
                                 {ZELT_LS_FILEHOOK, ZELT_TagPtr(&watch.Hook)},
                                 {ZELT_TAG_DONE, 0}};
    vs.scene.reset(ZELT_LoadScene(tags));
    if (!vs.scene) {
        ZELT_SceneFault(&watch, scenePath.c_str(), fault);
        *error = fault;
        note(scenePath, error);
        if (watch.Missing[0])
            *error += " (maps are looked up under " +
                      (dataRoot.empty() ? std::string("the current directory") : "'" + dataRoot + "'") +
                      ")";
        return std::nullopt;
    }
    if (!vs.scene->DeepBuffer) {
        *error = "out of memory for the depth buffer of scene '" + scenePath + "'";
        return std::nullopt;
    }
    note(scenePath, nullptr);
    vs.shine.reset(ZELT_PrecalcShineLUT(vs.palette.get(), kShineOffset));
    if (!vs.shine) {
        *error = "out of memory for the shine table of scene '" + scenePath + "'";
        return std::nullopt;
    }
    // The reader leaves the wire pens of the last scene loaded in the globals; each scene
    // keeps its own so that several scenes can be drawn in turn.
    vs.fillPen = static_cast<int32_t>(ZELT_FastFitBestPen(vs.palette.get(), 255, 0, 0) & 0xFF);
    vs.wirePen = static_cast<int32_t>(ZELT_FastFitBestPen(vs.palette.get(), 255, 255, 255) & 0xFF);
    if (const ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(vs.scene.get()))
        vs.endTicks = last->Time;
    return vs;
}

void PlayMorphs(ViewScene& vs, uint32_t stepTicks) {
    if (!vs.scene) return;
    for (ZELT_Entity* e = vs.scene->FirstEntity; e; e = e->Next) {
        if (e->Type != ZELT_MORPHOBJECT || e->MorphFrameCount == 0) continue;
        std::vector<uint32_t>& seq = vs.morphSeq.emplace_back(e->MorphFrameCount);
        for (uint32_t i = 0; i < e->MorphFrameCount; ++i) seq[i] = i;
        e->SeqTable = seq.data();
        e->SeqLength = e->MorphFrameCount;
        e->SeqStep = stepTicks ? stepTicks : 1;
        e->MorphFrame = 0;
    }
}

} // namespace zview
