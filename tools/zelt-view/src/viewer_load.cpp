// Loading what a frame is made of: palettes, shine tables and scenes, with one-line reasons
// for everything that does not load.
#include "zelt/viewer.h"

#include "zelt/animation.h"
#include "zelt/files.h"
#include "zelt/scenefile.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace zview {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPaletteFileBytes = ZELT_PaletteTableBytes(ZELT_PALETTE_MAXCOLORS);
constexpr int32_t kShineOffset = 64; // the shows' shine tables keep row 64 unchanged

// The runtime's loader, opened once; it installs the file hook.
void OpenFiles() {
    if (!FileHook.h_Entry) (void)XPK_Init();
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A whole file through the runtime's loader (packed files are unpacked). The file is checked
// first so that a missing one gets our message instead of the loader's.
TablePtr ReadWhole(const std::string& path, const char* what, uint32_t* size, std::string* error) {
    if (!IsRegularFile(path)) {
        *error = std::string("cannot open ") + what + " '" + path + "'";
        return nullptr;
    }
    OpenFiles();
    TablePtr data(static_cast<uint8_t*>(XPK_UnPackFile(path.c_str())));
    if (!data) {
        *error = std::string("cannot read ") + what + " '" + path + "'";
        return nullptr;
    }
    *size = FileSize;
    return data;
}

// The scene reader's file hook: names are looked up under the data root and must lead into its
// data folder, as the programs' loader wants them. The first name that does not load is kept
// for the message, with the reason when it is refused.
struct MapLookup {
    ZELT_Hook hook;
    std::string root;
    std::string missing;
    std::string refusal;
};

uintptr_t LookupMapHook(ZELT_Hook* hook, void* object, void* message) {
    auto* lookup = static_cast<MapLookup*>(hook->h_Data);
    if (message) *static_cast<uint32_t*>(message) = 0;
    const char* name = static_cast<const char*>(object);
    if (!name) return 0;
    const char* root = lookup->root.empty() ? nullptr : lookup->root.c_str();
    const char* why = XPK_DataNameRefusal(root, name);
    // Checked first so that a missing file gets our message instead of the loader's.
    const fs::path path = lookup->root.empty() ? fs::path(name) : fs::path(lookup->root) / name;
    void* data = nullptr;
    if (!why && IsRegularFile(path)) data = XPK_UnPackDataFile(root, name, nullptr);
    if (data && message) *static_cast<uint32_t*>(message) = FileSize;
    if (!data && lookup->missing.empty()) {
        lookup->missing = name;
        if (why) lookup->refusal = why;
    }
    return ZELT_TagPtr(data);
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
    TablePtr image = ReadWhole(path, "palette", &size, error);
    if (!image) return nullptr;
    if (size != kPaletteFileBytes) {
        *error = "palette '" + path + "' has " + std::to_string(size) + " bytes, not " +
                 std::to_string(kPaletteFileBytes);
        return nullptr;
    }
    uint32_t* table = ZELT_ReadPaletteTable(image.get(), size);
    if (!table || ZELT_PaletteTableCount(table) != ZELT_PALETTE_MAXCOLORS) {
        ZELT_FreeVec(table);
        *error = "palette '" + path + "' is not a table of 256 colours";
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
    TablePtr table = ReadWhole(path, "shine table", &size, error);
    if (table && size != ZELT_LUT_BYTES) {
        *error = "shine table '" + path + "' has " + std::to_string(size) + " bytes, not " +
                 std::to_string(ZELT_LUT_BYTES);
        return nullptr;
    }
    return table;
}

std::optional<ViewScene> LoadViewScene(const std::string& scenePath, const std::string& palettePath,
                                       const std::string& dataRoot, std::string* error) {
    static uint64_t serials = 0;
    ViewScene vs;
    vs.name = scenePath;
    vs.serial = ++serials;
    vs.palette = LoadPalette(palettePath, error);
    if (!vs.palette) return std::nullopt;

    uint32_t size = 0;
    TablePtr image = ReadWhole(scenePath, "scene", &size, error);
    if (!image) return std::nullopt;
    // The loader's buffers carry zeroed spare bytes, so the 12-byte header can be read.
    const ZELT_TagItem isTags[] = {{ZELT_ISZ_MEMORY, ZELT_TagPtr(image.get())}, {ZELT_TAG_DONE, 0}};
    if (size < 12 || !ZELT_IsZELT(isTags)) {
        *error = "'" + scenePath + "' is not a scene file";
        return std::nullopt;
    }

    MapLookup lookup{{LookupMapHook, nullptr}, dataRoot, {}, {}};
    lookup.hook.h_Data = &lookup;
    int32_t status = 0;
    const ZELT_TagItem tags[] = {{ZELT_LS_MEMORY, ZELT_TagPtr(image.get())},
                                 {ZELT_LS_LENGTH, size},
                                 {ZELT_LS_STATUS, ZELT_TagPtr(&status)},
                                 {ZELT_LS_PALETTE, ZELT_TagPtr(vs.palette.get())},
                                 {ZELT_LS_FILEHOOK, ZELT_TagPtr(&lookup.hook)},
                                 {ZELT_TAG_DONE, 0}};
    vs.scene.reset(ZELT_LoadScene(tags));
    if (!vs.scene) {
        if (!lookup.refusal.empty()) {
            *error = "scene '" + scenePath + "' names '" + lookup.missing + "', which is refused (" +
                     lookup.refusal + "; maps must lie in the data folder Data/ of " +
                     (dataRoot.empty() ? "the current directory" : "'" + dataRoot + "'") + ")";
        } else if (!lookup.missing.empty()) {
            const std::string root =
                dataRoot.empty() ? "the current directory" : "'" + dataRoot + "'";
            *error = "scene '" + scenePath + "' needs '" + lookup.missing +
                     "', which does not load (maps are looked up under " + root + ")";
        } else {
            *error = "scene '" + scenePath + "' is damaged: the scene reader rejects it";
        }
        return std::nullopt;
    }
    if (!vs.scene->DeepBuffer) {
        *error = "out of memory for the depth buffer of scene '" + scenePath + "'";
        return std::nullopt;
    }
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
