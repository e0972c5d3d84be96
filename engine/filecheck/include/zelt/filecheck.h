// What is wrong with a data file, in one line that starts with the file's name: the checks that
// every program loading the shows' files makes (the shows, their check run, the scene viewer),
// so that a fault reads the same wherever it is found. Each check takes the file's plain image
// as XPK_UnPackFile returns it; `fault` has room for ZELT_FAULT_BYTES and is left alone when the
// file is fine. Control characters in names are shown as '?'.
#pragma once

#include <cstdint>

#include <cstddef>

#include "zelt/base.h"

// Room for a fault, a long file name included.
constexpr size_t ZELT_FAULT_BYTES = 320;

// "<name> has <size> bytes, not <expected>" unless the size is `expected` (or more, when
// longerOk is non-zero). 1 when the size is right.
int32_t ZELT_CheckFileSize(const char* name, uint32_t size, uint32_t expected, int32_t longerOk,
                           char* fault);

// A palette file: a table of 256 colours (3080 bytes; later bytes are ignored). Returns a new
// native table (release with ZELT_FreeVec), or null with "<name> has <n> bytes, not 3080",
// "<name> is not a table of 256 colours" or "<name>: out of memory".
[[nodiscard]] uint32_t* ZELT_CheckPaletteFile(const char* name, const uint8_t* image,
                                              uint32_t size, char* fault);

// A scene file: 1 when the image is an IFF FORM of type ZELT, else "<name> is not a scene file".
int32_t ZELT_CheckSceneFile(const char* name, const uint8_t* image, uint32_t size, char* fault);

// A map file: 1 when the ILBM reader takes it, or it holds the 65536 pens of a raw map; else
// "<name> is neither an ILBM picture nor the 65536 bytes of a raw map (it has <n>)".
int32_t ZELT_CheckMapFile(const char* name, const uint8_t* image, uint32_t size, char* fault);

// The files a scene names, watched while it loads so that a failed load can say which one was
// at fault. Give &Hook to ZELT_LoadScene as its file hook; each name goes on to Loader.
struct ZELT_SceneFiles {
    ZELT_Hook Hook;             // set by ZELT_WatchSceneFiles
    ZELT_Hook* Loader;          // loads the files (the run-time's FileHook, or the caller's)
    char* LoadFault;            // null, or where Loader leaves why a file did not load (it is
                                // cleared before each file); "<name> does not load" without
    ZELT_Hook* Note;            // null, or told of each file as entry(note, name, fault or null)
    int32_t CheckEach;          // non-zero: each file is checked as a map when it arrives
    char Missing[256];          // the first file that did not load ("" when none)
    char MissingFault[ZELT_FAULT_BYTES]; // why, as Loader left it ("" when it did not say)
    char Bad[ZELT_FAULT_BYTES]; // the first fault of a file that loaded ("" when none)
    char BadName[256];          // the file it is about
    char Last[256];             // the file loaded last
};
void ZELT_WatchSceneFiles(ZELT_SceneFiles* files, ZELT_Hook* loader);
// After ZELT_LoadScene failed on `sceneName` with the watch as its file hook: "<scene> needs
// <file>, which does not load" ("which is refused: <why>" for a name the loader refuses), "<scene> needs <map>, which is neither an ILBM picture nor ...",
// or "<scene> is damaged: the scene reader rejects it". The file loaded last is loaded again and checked as a map first.
void ZELT_SceneFault(ZELT_SceneFiles* files, const char* sceneName, char* fault);
