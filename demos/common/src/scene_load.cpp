// Loading a scene with the palette it is drawn against, and releasing both.
#include <cstdio>

#include "demo_private.h"
#include "zelt/filecheck.h"
#include "zelt/files.h"
#include "zelt/scenefile.h"

namespace {

// A palette file as a native table of exactly 256 colours (what the palette hook, the fades and
// the colour tables read), or null after its fault is told.
uint32_t* LoadTable256(const char* name) {
    uint8_t* image = DemoReadFile(name);
    if (!image) return nullptr;
    char fault[ZELT_FAULT_BYTES];
    uint32_t* table = ZELT_CheckPaletteFile(name, image, FileSize, fault);
    ZELT_FreeVec(image);
    DemoReport(name, table ? nullptr : fault);
    return table;
}

// In a check run every map a scene names gets its line.
uintptr_t NoteMap(ZELT_Hook*, void* name, void* fault) {
    DemoReport(static_cast<const char*>(name), static_cast<const char*>(fault));
    return 0;
}
ZELT_Hook NoteHook = {NoteMap, nullptr};

// A scene that is not one: its fault is told; a show ends, a check run goes on.
LoadedScene* SceneFault(LoadedScene* loaded, const char* sceneName, const char* fault) {
    DemoReport(sceneName, fault);
    FreeScene(loaded);
    if (DemoRun == DEMO_PLAY) CleanUp();
    return nullptr;
}

} // namespace

void DemoLoadPaletteTable(uint32_t*& dest, const char* name) {
    dest = LoadTable256(name);
    if (!dest && DemoRun == DEMO_CHECK) dest = DryBlankTable();
    if (!dest) CleanUp();
    DemoCheckQuit();
}

LoadedScene* LoadAndRelocScene(const char* sceneName, const char* paletteName) {
    uint32_t* table = LoadTable256(paletteName);
    // A check run goes on to the scene file with a stand-in palette.
    if (!table && DemoRun == DEMO_CHECK) table = DryBlankTable();
    if (!table) return nullptr;
    PaletteTags[DEMO_PAL_TABLE].ti_Data = ZELT_TagPtr(table);
    PaletteTags[DEMO_PAL_OCTREE].ti_Data = 1;

    uint8_t* image = DemoReadFile(sceneName);
    const uint32_t imageSize = FileSize;
    LoadedScene* loaded = image ? static_cast<LoadedScene*>(
                                      ZELT_AllocVec(sizeof(LoadedScene), ZELT_MEMF_CLEAR))
                                : nullptr;
    if (loaded) loaded->palette = ZELT_AllocPalette(PaletteTags);
    ZELT_FreeVec(table);
    PaletteTags[DEMO_PAL_TABLE].ti_Data = 0;
    if (!loaded || !loaded->palette) {
        ZELT_FreeVec(image);
        FreeScene(loaded);
        return nullptr;
    }
    char fault[ZELT_FAULT_BYTES];
    if (!ZELT_CheckSceneFile(sceneName, image, imageSize, fault)) {
        ZELT_FreeVec(image);
        return SceneFault(loaded, sceneName, fault);
    }

    // The files the scene names load through the loader's hook, watched so that a failure can
    // say which of them it was.
    ZELT_SceneFiles files;
    ZELT_WatchSceneFiles(&files, &FileHook);
    files.LoadFault = ZELT_LoadFault;
    if (DemoRun == DEMO_CHECK) {
        files.Note = &NoteHook;
        files.CheckEach = 1;
    }
    int32_t error = 0;
    LoadSceneTagList[DEMO_LS_MEMORY].ti_Data = ZELT_TagPtr(image);
    LoadSceneTagList[DEMO_LS_STATUS].ti_Data = ZELT_TagPtr(&error);
    LoadSceneTagList[DEMO_LS_PALETTE].ti_Data = ZELT_TagPtr(loaded->palette);
    LoadSceneTagList[DEMO_LS_FILEHOOK].ti_Data = ZELT_TagPtr(&files.Hook);
    LoadSceneTagList[DEMO_LS_LENGTH].ti_Data = imageSize;
    loaded->scene = ZELT_LoadScene(LoadSceneTagList);
    LoadSceneTagList[DEMO_LS_MEMORY].ti_Data = 0;
    LoadSceneTagList[DEMO_LS_STATUS].ti_Data = 0;
    LoadSceneTagList[DEMO_LS_FILEHOOK].ti_Data = ZELT_TagPtr(&FileHook);
    ZELT_FreeVec(image);

    // A scene file that does not read (the reader also fails when the scene's depth buffers
    // cannot be made) ends the show; what was built for it goes first, so nothing outlives the
    // program's clean-up.
    if (!loaded->scene) {
        ZELT_SceneFault(&files, sceneName, fault);
        return SceneFault(loaded, sceneName, fault);
    }
    DemoReport(sceneName, nullptr);
    return loaded;
}

void FreeScene(LoadedScene* loaded) {
    if (!loaded) return;
    if (loaded->scene) ZELT_FreeScene(loaded->scene);
    if (loaded->palette) ZELT_FreePalette(loaded->palette);
    ZELT_FreeVec(loaded);
}

void DemoLoadScene(LoadedScene*& dest, const char* sceneName, const char* paletteName) {
    dest = LoadAndRelocScene(sceneName, paletteName);
    if (!dest && DemoRun == DEMO_CHECK) dest = DryBlankScene();
    if (!dest) CleanUp();
    DemoCheckQuit();
}

void DemoFreeScene(LoadedScene*& loaded) {
    FreeScene(loaded);
    loaded = nullptr;
}
