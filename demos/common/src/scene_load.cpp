// Loading a scene with the palette it is drawn against, and releasing both.
#include "zelt/demo.h"
#include "zelt/files.h"
#include "zelt/scenefile.h"

namespace {

// A palette file as a native table of exactly 256 colours (what the palette hook, the fades and
// the colour tables read), or null after the loader's message for a missing file; a file of
// another size or colour count gives null silently.
uint32_t* LoadTable256(const char* name) {
    uint8_t* image = static_cast<uint8_t*>(XPK_UnPackFile(name));
    if (!image) return nullptr;
    uint32_t* table = ZELT_ReadPaletteTable(image, FileSize);
    ZELT_FreeVec(image);
    if (table && ZELT_PaletteTableCount(table) != ZELT_PALETTE_MAXCOLORS) {
        ZELT_FreeVec(table);
        table = nullptr;
    }
    return table;
}

} // namespace

void DemoLoadPaletteTable(uint32_t*& dest, const char* name) {
    dest = LoadTable256(name);
    if (!dest) CleanUp();
    DemoCheckQuit();
}

LoadedScene* LoadAndRelocScene(const char* sceneName, const char* paletteName) {
    uint32_t* table = LoadTable256(paletteName);
    if (!table) return nullptr;
    PaletteTags[DEMO_PAL_TABLE].ti_Data = ZELT_TagPtr(table);
    PaletteTags[DEMO_PAL_OCTREE].ti_Data = 1;

    uint8_t* image = static_cast<uint8_t*>(XPK_UnPackFile(sceneName));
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

    int32_t error = 0;
    LoadSceneTagList[DEMO_LS_MEMORY].ti_Data = ZELT_TagPtr(image);
    LoadSceneTagList[DEMO_LS_STATUS].ti_Data = ZELT_TagPtr(&error);
    LoadSceneTagList[DEMO_LS_PALETTE].ti_Data = ZELT_TagPtr(loaded->palette);
    LoadSceneTagList[DEMO_LS_FILEHOOK].ti_Data = ZELT_TagPtr(&FileHook);
    LoadSceneTagList[DEMO_LS_LENGTH].ti_Data = imageSize;
    FileHook.h_Data = const_cast<char*>(sceneName); // names the scene in the loader's messages
    loaded->scene = ZELT_LoadScene(LoadSceneTagList);
    FileHook.h_Data = nullptr;
    LoadSceneTagList[DEMO_LS_MEMORY].ti_Data = 0;
    LoadSceneTagList[DEMO_LS_STATUS].ti_Data = 0;
    ZELT_FreeVec(image);

    // A scene file that does not read (the reader also fails when the scene's depth buffers
    // cannot be made) ends the show; what was built for it goes first, so nothing outlives the
    // program's clean-up.
    if (!loaded->scene) {
        FreeScene(loaded);
        CleanUp();
    }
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
    if (!dest) CleanUp();
    DemoCheckQuit();
}

void DemoFreeScene(LoadedScene*& loaded) {
    FreeScene(loaded);
    loaded = nullptr;
}
