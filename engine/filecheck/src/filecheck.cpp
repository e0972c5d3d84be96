// The one-line faults of the data files.
#include "zelt/filecheck.h"

#include <cstdio>
#include <cstring>

#include "zelt/colour.h"
#include "zelt/scene.h"
#include "zelt/scenefile.h"
#include "zelt/texture.h"

namespace {

// The name as it is printed.
void Shown(const char* name, char* out, size_t size) {
    size_t n = 0;
    for (const char* c = name ? name : ""; *c && n + 1 < size; ++c, ++n) {
        auto u = static_cast<unsigned char>(*c);
        out[n] = u < 0x20 || u == 0x7F ? '?' : *c;
    }
    out[n] = 0;
}

void Fault(char* fault, const char* name, const char* format, unsigned long long a = 0,
           unsigned long long b = 0) {
    char shown[256], text[128];
    Shown(name, shown, sizeof shown);
    std::snprintf(text, sizeof text, format, a, b);
    // A name too long for the line is cut; the fault is still one line.
    if (std::snprintf(fault, ZELT_FAULT_BYTES, "%s%s", shown, text) < 0) fault[0] = 0;
}

void Copy(char* dest, size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text ? text : "");
}

uintptr_t WatchEntry(ZELT_Hook* hook, void* object, void* message) {
    auto* files = static_cast<ZELT_SceneFiles*>(hook->h_Data);
    const char* name = static_cast<const char*>(object);
    uint32_t length = 0;
    if (files->LoadFault) files->LoadFault[0] = 0;
    const uintptr_t data = ZELT_CallHook(files->Loader, object, &length);
    if (message) *static_cast<uint32_t*>(message) = data ? length : 0;
    char fault[ZELT_FAULT_BYTES] = {};
    if (!data) {
        Copy(fault, sizeof fault, files->LoadFault ? files->LoadFault : "");
        if (!files->Missing[0]) {
            Copy(files->Missing, sizeof files->Missing, name);
            Copy(files->MissingFault, sizeof files->MissingFault, fault);
        }
        if (!fault[0]) Fault(fault, name, " does not load");
    } else {
        Copy(files->Last, sizeof files->Last, name);
        if (files->CheckEach &&
            !ZELT_CheckMapFile(name, reinterpret_cast<const uint8_t*>(data), length, fault) &&
            !files->Bad[0]) {
            Copy(files->Bad, sizeof files->Bad, fault);
            Copy(files->BadName, sizeof files->BadName, name);
        }
    }
    if (files->Note) ZELT_CallHook(files->Note, object, fault[0] ? fault : nullptr);
    return data;
}

} // namespace

int32_t ZELT_CheckFileSize(const char* name, uint32_t size, uint32_t expected, int32_t longerOk,
                           char* fault) {
    if (size == expected || (longerOk && size > expected)) return 1;
    Fault(fault, name, size == 1 ? " has %llu byte, not %llu" : " has %llu bytes, not %llu", size,
          expected);
    return 0;
}

uint32_t* ZELT_CheckPaletteFile(const char* name, const uint8_t* image, uint32_t size,
                                char* fault) {
    const uint32_t bytes = ZELT_PaletteTableBytes(ZELT_PALETTE_MAXCOLORS);
    if (!ZELT_CheckFileSize(name, size, bytes, 1, fault)) return nullptr;
    uint32_t* table = ZELT_ReadPaletteTable(image, size);
    // The reader answers null for a table it does not take and for a lack of memory; a table
    // of the right size whose count is not 256 is read but not one the shows can use.
    if (table && ZELT_PaletteTableCount(table) == ZELT_PALETTE_MAXCOLORS) return table;
    ZELT_FreeVec(table);
    Fault(fault, name, " is not a table of 256 colours");
    return nullptr;
}

int32_t ZELT_CheckSceneFile(const char* name, const uint8_t* image, uint32_t size, char* fault) {
    // Loaded images carry zeroed spare bytes, so the 12-byte header can be looked at.
    const ZELT_TagItem tags[] = {{ZELT_ISZ_MEMORY, ZELT_TagPtr(image)}, {ZELT_TAG_DONE, 0}};
    if (image && size >= 12 && ZELT_IsZELT(tags)) return 1;
    Fault(fault, name, " is not a scene file");
    return 0;
}

int32_t ZELT_CheckMapFile(const char* name, const uint8_t* image, uint32_t size, char* fault) {
    if (image && size >= ZELT_RAWMAP_BYTES) return 1; // the map loader takes it, as ILBM or raw
    int32_t w = 0, h = 0;
    if (uint8_t* pens = image ? ZELT_LoadMapIFF(nullptr, image, &w, &h, size) : nullptr) {
        ZELT_FreeVec(pens);
        return 1;
    }
    Fault(fault, name, " is neither an ILBM picture nor the %llu bytes of a raw map (it has %llu)",
          ZELT_RAWMAP_BYTES, size);
    return 0;
}

void ZELT_WatchSceneFiles(ZELT_SceneFiles* files, ZELT_Hook* loader) {
    *files = ZELT_SceneFiles{};
    files->Hook = {WatchEntry, files};
    files->Loader = loader;
}

void ZELT_SceneFault(ZELT_SceneFiles* files, const char* sceneName, char* fault) {
    char shown[256];
    Shown(sceneName, shown, sizeof shown);
    if (files->Missing[0]) {
        char missing[256];
        Shown(files->Missing, missing, sizeof missing);
        // A name the loader refused (one that leads out of the data folder) says why.
        const char* refused = std::strstr(files->MissingFault, " is refused: ");
        const int n = refused ? std::snprintf(fault, ZELT_FAULT_BYTES, "%s needs %s, which%s", shown,
                                              missing, refused)
                              : std::snprintf(fault, ZELT_FAULT_BYTES, "%s needs %s, which does not load",
                                              shown, missing);
        if (n < 0) fault[0] = 0;
        return;
    }
    // The reader stops at the first map it cannot make, right after loading it.
    char mapFault[ZELT_FAULT_BYTES] = {};
    Copy(mapFault, sizeof mapFault, files->Bad);
    if (!mapFault[0] && files->Last[0]) {
        uint32_t length = 0;
        const uintptr_t data = ZELT_CallHook(files->Loader, files->Last, &length);
        if (data) {
            ZELT_CheckMapFile(files->Last, reinterpret_cast<const uint8_t*>(data), length,
                              mapFault);
            ZELT_FreeVec(reinterpret_cast<void*>(data));
        }
    }
    // "<scene> needs <map>, which is neither ...": the map's fault after its name.
    char map[256];
    Shown(files->Bad[0] ? files->BadName : files->Last, map, sizeof map);
    const size_t mapLength = std::strlen(map);
    const char* what = std::strncmp(mapFault, map, mapLength) == 0 ? mapFault + mapLength : "";
    const int n = mapFault[0]
                      ? std::snprintf(fault, ZELT_FAULT_BYTES, "%s needs %s, which%s", shown, map,
                                      what)
                      : std::snprintf(fault, ZELT_FAULT_BYTES,
                                      "%s is damaged: the scene reader rejects it", shown);
    if (n < 0) fault[0] = 0;
}
